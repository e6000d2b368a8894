// Results beyond the range of a 4-byte real: a huge concentration at Level
// 1, a huge dose factor at Level 2, a huge release rate at Level 4. Each
// result is still a number on the screen and in the report (never INF or
// NaN), and the verdict is a failure.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/table_layouts.h"
#include "report/number_text.h"
#include "tests/harness/scripted_run.h"

namespace talven {
namespace {

// Whether any blank-separated word of the text is what printf writes for an
// infinity or a NaN.
bool HasNonNumber(const std::string& text) {
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    std::string lower;
    for (char c : word) {
      if (c != '-' && c != '+') lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lower == "inf" || lower == "nan" || lower == "infinity") return true;
  }
  return false;
}

std::vector<std::string> Opening(const std::string& title) {
  return {"", title, "ACME LABS", "ACME FACILITY", "1 MAIN ST", "J. DOE", "555-0100", "REPORT.LIS"};
}

void ExpectNumbersOnly(const testing::RunOutcome& outcome) {
  ASSERT_TRUE(outcome.reportExists);
  EXPECT_FALSE(HasNonNumber(outcome.report)) << outcome.report;
  for (const std::string& line : outcome.screen->transcript()) EXPECT_FALSE(HasNonNumber(line)) << line;
  EXPECT_NE(outcome.report.find("This facility is NOT in COMPLIANCE"), std::string::npos);
}

TEST(ExtremeResults, LevelOneConcentrationBeyondTheRange) {
  std::vector<std::string> answers = Opening("HUGE CONCENTRATION");
  // One stack, CS-137 and I-131; Level 1 by concentration, nobody within 3
  // stack diameters; CS-137 at the largest 4-byte real.
  answers.insert(answers.end(),
                 {"N", "K", "CS-137", "I-131", "", "Y", "N", "Y", "C", "N", "3.4E38", "1E-7", "Y", "", "N"});
  const testing::RunOutcome outcome = testing::RunScripted(answers);
  EXPECT_EQ(outcome.exitStatus, 0);
  ExpectNumbersOnly(outcome);
  // 0.25 x 3.4E38 / 2E-8 (CS-137's limit in the test tables) = 4.25E45,
  // rounded to three digits and printed with one decimal.
  EXPECT_TRUE(
      outcome.report.find("You are emitting    4.2E+45 times the allowable amount") != std::string::npos ||
      outcome.report.find("You are emitting    4.3E+45 times the allowable amount") != std::string::npos)
      << outcome.report;
}

TEST(ExtremeResults, LevelTwoDoseBeyondTheRange) {
  testing::RunOutcome outcome;
  outcome.dir = std::make_unique<testing::TempDir>();
  testing::CopyTables(testing::FixtureTables(), outcome.dir->path());
  {
    // CS-137's whole-body factor (TABLE2.DAT record 12) at 3E38: a finite,
    // positive factor that no 4-byte product with a large concentration
    // can hold.
    std::string bytes = testing::ReadFile(outcome.dir->path() / "TABLE2.DAT");
    std::vector<uint8_t> record;
    EncodeFactorRecord({PadName("CS-137"), 3.0E+38f}, &record);
    bytes.replace(11 * 12, 12, std::string(record.begin(), record.end()));
    std::ofstream(outcome.dir->path() / "TABLE2.DAT", std::ios::binary) << bytes;
  }
  std::vector<std::string> answers = Opening("HUGE FACTOR");
  answers.insert(answers.end(), {"N", "K", "CS-137", "", "Y", "N", "N", "2", "Y", "1E6", "Y", "20", "5",
                                 "100", "Y", "", "N"});
  testing::RunScriptedIn(&outcome, answers);
  EXPECT_EQ(outcome.exitStatus, 0);
  ExpectNumbersOnly(outcome);
  EXPECT_NE(outcome.report.find("Effective dose equivalent: "), std::string::npos);
  EXPECT_NE(outcome.report.find("E+"), std::string::npos);
}

TEST(ExtremeResults, LevelFourReleaseRateBeyondTheRange) {
  std::vector<std::string> answers = Opening("HUGE RELEASE");
  // KR-88 at the largest 4-byte release rate in curies per second, from the
  // ground at 50 m; farms at 2000 m; default wind and temperatures.
  answers.insert(answers.end(),
                 {"N", "K", "KR-88", "",   "Y", "N",    "N",    "4",    "S", "3.4E38", "Y", "0",
                  "N", "N", "N",     "50", "Y", "2000", "2000", "2000", "Y", "Y",      "",  "N"});
  const testing::RunOutcome outcome = testing::RunScripted(answers);
  EXPECT_EQ(outcome.exitStatus, 0) << outcome.screen->Dump();
  ExpectNumbersOnly(outcome);
}

// A release height of 1E6 m with the receptor 1E-30 m away: the air
// concentration sits at the floor of the plume model while the washout
// factor is huge, so the washout term lies far beyond the 4-byte range. It
// used to end the run with "File TABLEC6.DAT is damaged"; the dose is a
// number (in 8-byte reals) and the facility fails.
TEST(ExtremeResults, LevelFourWashoutBeyondTheRange) {
  std::vector<std::string> answers = Opening("WASHOUT BEYOND THE RANGE");
  // One stack of CS-137 at Level 4, 1 Ci/yr; a release height of 1E6 m
  // (kept), building 10 m, stack diameter 1 m, building width 10 m; no
  // wind rose; the receptor at 1E-30 m (kept); the default flow rate and
  // wind speed; every farm at home; the default temperatures.
  answers.insert(answers.end(),
                 {"N",  "K", "CS-137", "",      "Y", "N", "N", "4", "Y", "1", "Y", "1E6", "N", "10", "1",
                  "10", "N", "N",      "1E-30", "N", "Y", "Y", "H", "H", "H", "Y", "Y",   "",  "N"});
  const testing::RunOutcome outcome = testing::RunScripted(answers);
  EXPECT_EQ(outcome.exitStatus, 0) << outcome.screen->Dump();
  EXPECT_EQ(outcome.report.find("is damaged"), std::string::npos) << outcome.report;
  ExpectNumbersOnly(outcome);
  EXPECT_NE(outcome.report.find("Effective dose equivalent: "), std::string::npos);
}

TEST(ExtremeResults, ResultsOutsideTheSingleRangeStayNumbers) {
  struct Case {
    double value;
    const char* formatted;  // FormatResult with 1 decimal
  } cases[] = {
      {12.5, "      12.5"},     // an ordinary result is FormatNumber's
      {4.25E45, "   4.2E+45"},  // beyond the 4-byte range: the exponent form
      {-3.0E50, "  -3.0E+50"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatResult(c.value, 1), c.formatted) << c.value;
  EXPECT_DOUBLE_EQ(RoundResult(4.256E45), 4.26E45);
  EXPECT_EQ(RoundResult(1.2345), static_cast<double>(RoundToThreeDigits(1.2345f)));
  EXPECT_DOUBLE_EQ(ScaleIodineRatio(3.0E38), 1.0E39);
  EXPECT_EQ(ScaleIodineRatio(0.3), static_cast<double>(0.3f * 10.0f / 3.0f));
}

}  // namespace
}  // namespace talven
