// The introductory screen, the run setup and the title page, through whole
// runs that stop at the nuclide stage.
#include "driver/run_setup.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "report/report_file.h"
#include "run/text_format.h"
#include "tests/harness/scripted_run.h"

namespace talven {
namespace {

using testing::ReportLines;
using testing::RunOptions;
using testing::RunScripted;

// Shared by the tests below. Each run that reaches StopAtNuclides overwrites the whole state, and
// no test clears it, so read it only after a run that got as far as the nuclide stage; a run
// stopped earlier leaves the previous values here.
ProblemState seen;  // the problem state as the nuclide stage found it

// Stands in for the nuclide entry: remembers the state and then reads from
// the keyboard, so a run whose answers end here stops through the end of
// input.
void StopAtNuclides(Run& run) {
  // The copy has to come first, since the read ends the run once no answer is left.
  seen = run.problem;
  ReadKeyboardLine(run);
}

RunOptions AtNuclides() {
  RunOptions options;
  options.computations.enterNuclides = StopAtNuclides;
  return options;
}

// In the order of the prompts: Enter for the introductory screen, title, company, facility,
// address, contact, telephone, report name. The title must stay at index 1, where the long-title
// test replaces it.
const std::vector<std::string> kOrdinary = {"", "MY PROBLEM", "ACME LABS", "ACME FACILITY",
                                            "1 MAIN ST",    "J. DOE",    "555-0100",  "REPORT.LIS"};

// Trailing blanks do not count, while leading blanks and case do. "ZIR MOL" fails because padding
// puts a blank where the "T" stands.
TEST(PrivilegedCompanyTest, ComparedBlankPadded) {
  struct Case {
    const char* typed;
    bool privileged;
  } cases[] = {
      {"ZIR MOLT", true},  {"ZIR MOLT      ", true}, {"zir molt", false},
      {" ZIR MOLT", false}, {"ZIR MOL", false},      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPrivilegedCompany(c.typed, "ZIR MOLT"), c.privileged) << c.typed;
}

TEST(RunSetupTest, OrdinaryUserTitlePage) {
  auto outcome = RunScripted(kOrdinary, AtNuclides());
  EXPECT_EQ(outcome.exitStatus, kExitAbnormal);  // the answers end at the nuclide stage
  EXPECT_FALSE(seen.privilegedUser);
  // The state holds its texts at full field width: the 10 characters of the title are followed by
  // 70 blanks, so a comparison with the bare text would fail.
  EXPECT_EQ(seen.title, Fit("MY PROBLEM", 80));
  EXPECT_EQ(seen.contactTelephone, Fit("555-0100", 48));
  testing::ExpectMatchesGolden(std::filesystem::path(TALVEN_SOURCE_DIR) / "tests/driver/golden/title_page.txt",
                               outcome.report);
  // The introductory screen as the first answer was asked.
  const auto& intro = outcome.screen->snapshots()[0].rows;
  EXPECT_EQ(intro[1].substr(1, 37), "   A PROGRAM DEVELOPED FOR THE ZUL TO");
  EXPECT_EQ(intro[15].substr(6, 66), "This model is intended to be used ONLY for determining compliance.");
  EXPECT_EQ(intro[23].substr(1, 36), "Press the \"Enter\" key to continue...");
}

// The number typed is a sum: 1 for the sector report, 2 for the path report, 4 for the table
// report. So 5 is 4 + 1, sector and table, and 6 is 4 + 2, path and table. A fraction is cut off,
// so 7.9 counts as 7 and selects all three.
TEST(RunSetupTest, PrivilegedUserChoosesDiagnosticReports) {
  struct Case {
    std::vector<std::string> answers;  // after the company name
    bool sector, path, table;
  } cases[] = {
      {{"5"}, true, false, true},
      {{"6"}, false, true, true},
      {{"0"}, false, false, false},
      {{"7.9"}, true, true, true},
      {{"8", "-1", "x", "1"}, true, false, false},
  };
  for (const Case& c : cases) {
    // A privileged user is asked for the report choice right after the company, and then for the
    // report name; the facility, address, contact and telephone questions do not come up.
    std::vector<std::string> answers = {"", "PRIVILEGED", "ZIR MOLT"};
    answers.insert(answers.end(), c.answers.begin(), c.answers.end());
    answers.push_back("REPORT.LIS");
    auto outcome = RunScripted(answers, AtNuclides());
    SCOPED_TRACE(c.answers.front());
    EXPECT_TRUE(seen.privilegedUser);
    EXPECT_EQ(seen.sectorReport, c.sector);
    EXPECT_EQ(seen.pathReport, c.path);
    EXPECT_EQ(seen.tableReport, c.table);
    auto lines = ReportLines(outcome.report);
    for (const std::string& line : lines) EXPECT_EQ(line.find("Prepared by:"), std::string::npos);
  }
  // 8 and -1 are refused with the alarm and the message; x brings the number help.
  auto outcome = RunScripted({"", "T", "ZIR MOLT", "8", "1", "REPORT.LIS"}, AtNuclides());
  // Snapshot 4 was taken as the fifth answer, "1", was asked for, so it shows the refusal of the
  // "8" before it. Snapshot 3 shows the same question before any refusal.
  EXPECT_EQ(outcome.screen->snapshots()[4].rows[23].substr(1, 28), "*** Enter a 0, 1, ..., or 7.");
  EXPECT_EQ(outcome.screen->snapshots()[3].rows[17].substr(9, 11), "Report(s): ");
}

// The setting takes the place of the built-in name and is not added to it. In the first run "ZIR
// MOLT" has to answer the four ordinary questions; in the second "OTHER CO" goes straight to the
// report choice.
TEST(RunSetupTest, CompanySettingReplacesTheDefault) {
  RunOptions options = AtNuclides();
  options.settings.privilegedCompany = "OTHER CO";
  RunScripted({"", "T", "ZIR MOLT", "F", "A", "C", "P", "REPORT.LIS"}, options);
  EXPECT_FALSE(seen.privilegedUser);
  RunScripted({"", "T", "OTHER CO", "0", "REPORT.LIS"}, options);
  EXPECT_TRUE(seen.privilegedUser);
}

TEST(RunSetupTest, OrdinaryUserIsRefusedOnModifiedTables) {
  RunOptions options = AtNuclides();
  options.tables = testing::ModifiedFixtureTables();
  auto outcome = RunScripted({"", "T", "ACME", "F", "A", "C", "P"}, options);
  EXPECT_EQ(outcome.exitStatus, kExitRefused);
  EXPECT_EQ(outcome.screen->RowText(22), " *** Data tables contain modified data.");
  EXPECT_EQ(outcome.screen->RowText(23), " *** You must be an authorized user to run TALVEN.");
  // With every answer used, the refusal is known to come after the telephone question, the last
  // one given here.
  EXPECT_EQ(outcome.screen->answersLeft(), 0u);
  // No report file was asked for or created.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(outcome.dir->path())) {
    files += entry.path().extension() == ".DAT" ? 0 : 1;
  }
  EXPECT_EQ(files, 0u);
}

TEST(RunSetupTest, PrivilegedUserOnModifiedTablesGetsTheParameterList) {
  RunOptions options = AtNuclides();
  options.tables = testing::ModifiedFixtureTables();
  auto outcome = RunScripted({"", "T", "ZIR MOLT", "0", "REPORT.LIS"}, options);
  auto lines = ReportLines(outcome.report);
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(0, 51), "   TALVEN: V1.7.  *** DATA TABLES WERE MODIFIED ***");
  auto at = std::find(lines.begin(), lines.end(), "   *** Modified TABLEL4.DAT data:");
  // The lines below are read at offsets from the heading, so the test must stop here if it was not
  // found.
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at + 2), Fit("   TEST NOTE: RMCONR CHANGED", 78));
  // "Original value." and the description start at character 29.
  EXPECT_EQ(*(at + 4), Fit(Fit("   RMCONR ==> .05", 29) + "Original value.", 78));
  EXPECT_EQ(*(at + 5), Fit(Fit("   RMCONR ==> .10", 29) + "Removal constant, 1/year.", 78));
}

// The single answer is the Enter of the introductory screen, so the table is missed before the
// title is asked for.
TEST(RunSetupTest, MissingLevelFourTableStopsBeforeTheReport) {
  testing::TempDir empty;
  RunOptions options = AtNuclides();
  options.tables = empty.path();
  auto outcome = RunScripted({""}, options);
  EXPECT_EQ(outcome.exitStatus, kExitAbnormal);
  EXPECT_EQ(outcome.screen->RowText(23), " *** File TABLEL4.DAT not found.");
  EXPECT_GE(outcome.screen->bellCount(), 1);
}

// 79 T's and "XYZ" make 82 characters; the first 80 are kept, which leaves the X and drops Y and
// Z.
TEST(RunSetupTest, LongTitleIsCutAtEightyCharacters) {
  std::vector<std::string> answers = kOrdinary;
  const std::string t79(79, 'T');
  answers[1] = t79;
  answers[1].append("XYZ");
  RunScripted(answers, AtNuclides());
  std::string expected = t79;
  expected.push_back('X');
  EXPECT_EQ(seen.title, expected);
}

// Hours after 12 lose 12, so 15 gives 3 and 23 gives 11. Noon stays 12 and midnight stays 0, which
// keeps those two apart.
TEST(ClockDateTest, TwelveHourClockWithoutAmPm) {
  EXPECT_EQ(ClockDate(2024, 5, 7, 15, 4).hour, 3);
  EXPECT_EQ(ClockDate(2024, 5, 7, 12, 0).hour, 12);
  EXPECT_EQ(ClockDate(2024, 5, 7, 0, 0).hour, 0);
  EXPECT_EQ(ClockDate(2024, 5, 7, 23, 59).hour, 11);
}

}  // namespace
}  // namespace talven
