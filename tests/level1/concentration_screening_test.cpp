/*
 * Drives the concentration screening with scripted answers and checks the two sums, the screen,
 * the report and the scratch file. A test writes its nuclides and a limit table, loads the answers
 * with NewScreen, then calls Screen, which turns a stopped run into an exit status. A nuclide is
 * tied to its limit by a record number in its index. The answers run in a fixed order: the
 * receptor question, the concentrations of a stack's nuclides, the acceptance of that stack's
 * review, then the next stack. The last test enters through ScreenLevelOne, which asks for the
 * method first.
 */
#include "level1/concentration_screening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "console/console.h"
#include "console/virtual_screen.h"
#include "data/scratch_files.h"
#include "data/table_layouts.h"
#include "report/debug_reports.h"
#include "run/text_format.h"
#include "tests/harness/run_fixture.h"

namespace talven {
namespace {

// A Level 1 run in a temporary directory: a scratch file and an XMPTCON.DAT
// written by the test, an open report file, scripted answers.
struct ConcentrationFixture : ::testing::Test, testing::RunFixture {
  // The date is left unset; the report is opened without the dialogue, so no answer or snapshot is
  // spent on it.
  ConcentrationFixture() : RunFixture({.date = {}, .report = testing::ReportStart::kOpen}) {}

  // XMPTCON.DAT holding the limits as records 1, 2, ...
  void WriteLimits(const std::vector<float>& limits) {
    std::vector<uint8_t> bytes;
    for (float limit : limits) EncodeFactorRecord({PadName("LIMIT"), limit}, &bytes);
    // Replaces the whole file, so a later case in a table sees only its own limits.
    WriteFile("XMPTCON.DAT", bytes);
  }

  // Runs the concentration screening; returns the exit status when the run
  // was stopped, -1 otherwise.
  int Screen(float* r, float* s) {
    // The results as 4-byte reals, the form every ordinary result has.
    ResultSum rSum, sSum;
    // The sums live outside the lambda so that they can still be read after a stop has been
    // caught.
    const int status = testing::ExitStatusOf(run, [&] { ScreenByConcentration(run, &rSum, &sSum); });
    *r = static_cast<float>(rSum.Value());
    *s = static_cast<float>(sSum.Value());
    return status;
  }
};

// A nuclide whose concentration limit is XMPTCON.DAT record `limitRecord`.
NuclideRecord Nuclide(const std::string& name, int limitRecord) {
  NuclideRecord nuclide;
  nuclide.name = PadName(name);
  // The other index numbers get 1; only the limit's is the test's choice.
  nuclide.index.fill(1);
  nuclide.index[kIdxConcentrationLimit] = limitRecord;
  return nuclide;
}

// Each ratio is concentration over limit; r is a quarter of their sum and s a quarter of the
// iodine ratios' sum. Two stacks: 2E-6/2E-6, 1E-5/1E-5 and 4E-8/2E-8 give 1 + 1 + 2 = 4, so r is
// 1; the two iodines give 2, so s is 0.5.
TEST_F(ConcentrationFixture, RatioSumsCarryTheQuarterFactorAndTheIodinePart) {
  struct Case {
    const char* what;
    std::vector<std::vector<NuclideRecord>> stacks;
    std::vector<float> limits;
    std::vector<std::string> concentrations;  // in stack and nuclide order
    float r, s;
  } cases[] = {
      {"I-131 at 1E-6 with limit 2E-6", {{Nuclide("I-131", 1)}}, {2.0E-6f}, {"1E-6"}, 0.125f, 0.125f},
      {"no iodine", {{Nuclide("CS-137", 1)}}, {2.0E-8f}, {"1E-8"}, 0.125f, 0.0f},
      {"IN-111 begins with I but is no iodine", {{Nuclide("IN-111", 1)}}, {1.0E-6f}, {"4E-6"}, 1.0f, 0.0f},
      {"zero concentration",
       {{Nuclide("I-131", 1), Nuclide("CS-137", 2)}},
       {2.0E-6f, 2.0E-8f},
       {"0", "8E-8"},
       1.0f,
       0.0f},
      {"two stacks add up",
       {{Nuclide("I-131", 1)}, {Nuclide("I-133", 2), Nuclide("CS-137", 3)}},
       {2.0E-6f, 1.0E-5f, 2.0E-8f},
       {"2E-6", "1E-5", "4E-8"},
       1.0f,
       0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteNuclides(c.stacks);
    WriteLimits(c.limits);
    std::vector<std::string> answers = {"N"};  // nobody within 3 stack diameters
    // Runs on across stacks, since concentrations is one flat list.
    size_t next = 0;
    for (const auto& stack : c.stacks) {
      for (size_t k = 0; k < stack.size(); ++k) answers.push_back(c.concentrations[next++]);
      answers.push_back("Y");  // the review is accepted
    }
    NewScreen(answers);
    float r = 0, s = 0;
    ASSERT_EQ(Screen(&r, &s), -1);
    EXPECT_FLOAT_EQ(r, c.r);
    EXPECT_FLOAT_EQ(s, c.s);
    // No answer left over means that no expected question was skipped.
    EXPECT_EQ(screen.answersLeft(), 0u);
  }
}

TEST_F(ConcentrationFixture, RefusalWritesFourReportLinesAndKeepsMinusOne) {
  WriteNuclides({{Nuclide("CS-137", 1)}});
  WriteLimits({2.0E-8f});
  // Y admits a receptor that is too near; the empty answer ends the pause.
  NewScreen({"Y", ""});
  // The report may already hold lines, so the new ones are counted from here.
  const size_t before = Report().size();
  float r = 0, s = 0;
  ASSERT_EQ(Screen(&r, &s), -1);
  EXPECT_EQ(r, -1.0f);
  EXPECT_EQ(s, -1.0f);
  std::vector<std::string> report = Report();
  ASSERT_EQ(report.size(), before + 4);
  // ReportLines has taken one blank off, so the file holds two blanks here.
  EXPECT_EQ(report[before], " ");
  EXPECT_EQ(report[before + 1], "    USE OF THIS METHOD IS NOT ALLOWED WITH ANY RECEPTOR");
  EXPECT_EQ(report[before + 2], "    WITHIN 3 STACK DIAMETERS OF A RELEASE POINT.");
  EXPECT_EQ(report[before + 3], " ");
  EXPECT_EQ(screen.RowText(9), "             USE OF THIS METHOD IS NOT ALLOWED WITH ANY RECEPTOR");
  EXPECT_EQ(screen.RowText(10), "             WITHIN 3 STACK DIAMETERS OF A RELEASE POINT.");
  EXPECT_EQ(screen.snapshots().back().cursorRow, 23);  // the pause at (23, 0)
  EXPECT_EQ(screen.answersLeft(), 0u);
}

TEST_F(ConcentrationFixture, NoStacksGiveZeroAfterTheRefusalQuestion) {
  {
    NuclidesFile file(run);
    WriteCount(file, 1, 0);
  }
  WriteLimits({1.0f});
  NewScreen({"N"});
  float r = -1, s = -1;
  ASSERT_EQ(Screen(&r, &s), -1);
  EXPECT_EQ(r, 0.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(screen.snapshots().size(), 1u);  // only the refusal question was asked
}

// NaN counts as not positive, while infinity is positive and falls to the finite test. With two
// limits written, record 3 is one past the end and record 0 one before the start. The first
// nuclide is good throughout, so the message has to name the second.
TEST_F(ConcentrationFixture, DamagedLimitsStopTheRunNamingTheNuclide) {
  // A bad limit blames the limit table; a record number outside it comes
  // from the nuclide's index numbers, so the index is the damaged file.
  struct Case {
    float limit;
    int record;
    const char* file;
    const char* detail;
  } cases[] = {
      {0.0f, 2, "XMPTCON.DAT", "*** The concentration limit of CS-137 (record 2) is not positive."},
      {-3.0E-8f, 2, "XMPTCON.DAT", "*** The concentration limit of CS-137 (record 2) is not positive."},
      {std::numeric_limits<float>::quiet_NaN(), 2, "XMPTCON.DAT",
       "*** The concentration limit of CS-137 (record 2) is not positive."},
      {std::numeric_limits<float>::infinity(), 2, "XMPTCON.DAT",
       "*** The concentration limit of CS-137 (record 2) is not finite."},
      {2.0E-8f, 3, "INDX.DAT", "*** Index 14 of CS-137 is 3: no record of XMPTCON.DAT."},
      {2.0E-8f, 0, "INDX.DAT", "*** Index 14 of CS-137 is 0: no record of XMPTCON.DAT."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail);
    // A stopped run closes the report, so the next case opens it again; mode w empties it, and the
    // searches below see this case's lines only.
    if (run.report.file == nullptr) run.report.file = std::fopen((dir.path() / "REPORT.LIS").c_str(), "w");
    WriteNuclides({{Nuclide("I-131", 1), Nuclide("CS-137", c.record)}});
    WriteLimits({2.0E-6f, c.limit});
    NewScreen({"N", "1E-6", "1E-8", "Y"});
    float r = 0, s = 0;
    EXPECT_EQ(Screen(&r, &s), kExitAbnormal);
    EXPECT_TRUE(SawText(std::string("*** File ") + c.file + " is damaged."));
    EXPECT_TRUE(SawText(c.detail));
    std::vector<std::string> report = Report();
    EXPECT_NE(std::find(report.begin(), report.end(), Fit(c.detail, 78)), report.end());
    EXPECT_NE(std::find(report.begin(), report.end(), "*** Abnormal Termination *** "), report.end());
  }
}

TEST_F(ConcentrationFixture, NegativeConcentrationIsRefusedAndZeroAccepted) {
  WriteNuclides({{Nuclide("CS-137", 1)}});
  WriteLimits({2.0E-8f});
  NewScreen({"N", "-1E-6", "x", "0", "Y"});
  float r = -1, s = -1;
  ASSERT_EQ(Screen(&r, &s), -1);
  EXPECT_EQ(r, 0.0f);
  EXPECT_TRUE(SawText("*** The CONCENTRATION must be >= 0."));
  EXPECT_TRUE(SawText("*** Please try typing your input value in again."));
  // One bell for the negative number and one for the x.
  EXPECT_EQ(screen.bellCount(), 2);
  NuclidesFile file(run);
  // Record 1 is the stack count and record 2 the nuclide count, so the first nuclide is record 3.
  EXPECT_EQ(ReadNuclide(file, 3).secondReal, 0.0f);
}

TEST_F(ConcentrationFixture, TwelveNuclidesScrollTheHistoryAndPageTheReview) {
  std::vector<NuclideRecord> stack;
  std::vector<std::string> answers = {"N"};
  // The nuclides share limit record 1 and get distinct values, 1E-9 to 12E-9, so a row shows which
  // one it holds.
  for (int k = 1; k <= 12; ++k) {
    stack.push_back(Nuclide("CS-" + std::to_string(100 + k), 1));
    answers.push_back(std::to_string(k) + "E-9");
  }
  WriteNuclides({stack});
  WriteLimits({1.0E-6f});
  answers.insert(answers.end(), {"", "Y"});  // first review page, then accepted
  NewScreen(answers);
  float r = 0, s = 0;
  ASSERT_EQ(Screen(&r, &s), -1);
  // Snapshot 0 is the receptor question, 1 to 12 are the concentrations, 13 and 14 the two review
  // pages.
  const auto& snapshots = screen.snapshots();
  // The twelfth question: the nine latest history lines (nuclides 3 to 11)
  // on rows 8 to 16, the question on row 17.
  const VirtualScreen::Snapshot& twelfth = snapshots[12];
  for (int row = 8; row <= 16; ++row) {
    const int k = row - 5;
    // Three decimals hide a last-bit difference between the product and the typed number.
    EXPECT_EQ(TrimRight(twelfth.rows[row]),
              "         Concentration for CS-" + std::to_string(100 + k) + "  : " +
                  Printf("%10.3E", static_cast<double>(static_cast<float>(k) * 1.0E-9f)))
        << "row " << row;
  }
  EXPECT_EQ(twelfth.rows[17].substr(9, 27), "Type in CONCENTRATION  for ");
  // The review: 7 lines and the continue prompt, then the last 5.
  const VirtualScreen::Snapshot& firstPage = snapshots[13];
  EXPECT_EQ(TrimRight(firstPage.rows[9]), "             1    CS-101      1.00E-09");
  EXPECT_EQ(TrimRight(firstPage.rows[15]), "             7    CS-107      7.00E-09");
  EXPECT_EQ(TrimRight(firstPage.rows[17]), "         Press \"Enter\" to continue...");
  const VirtualScreen::Snapshot& secondPage = snapshots[14];
  EXPECT_EQ(TrimRight(secondPage.rows[9]), "             8    CS-108      8.00E-09");
  EXPECT_EQ(TrimRight(secondPage.rows[13]), "            12    CS-112      1.20E-08");
  // Row 14 held the sixth line of the first page and must have been cleared.
  EXPECT_EQ(TrimRight(secondPage.rows[14]), "");
  EXPECT_EQ(TrimRight(secondPage.rows[17]), "         Is this OK?");
}

TEST_F(ConcentrationFixture, CorrectionsTakeTruncatedSequentialNumbers) {
  WriteNuclides({{Nuclide("I-131", 1), Nuclide("CS-137", 2), Nuclide("H-3", 3)}});
  WriteLimits({2.0E-6f, 2.0E-8f, 1.0E-4f});
  // 2.9 selects nuclide 2; 0 and 4 are refused.
  NewScreen({"N", "1E-6", "1E-6", "0", "N", "0", "4", "2.9", "4E-8", "Y"});
  float r = 0, s = 0;
  ASSERT_EQ(Screen(&r, &s), -1);
  EXPECT_TRUE(SawText("*** Value must be between 1 and   3."));
  // I-131 gives 1E-6/2E-6 = 0.5 and the corrected CS-137 4E-8/2E-8 = 2; H-3 at 0 adds nothing. The
  // first entry for CS-137 would have given 50 instead of 2.
  EXPECT_FLOAT_EQ(r, 0.25f * (0.5f + 2.0f));
  EXPECT_FLOAT_EQ(s, 0.125f);
  NuclidesFile file(run);
  // Nuclide 2 is record 4, after the two count records and nuclide 1.
  EXPECT_FLOAT_EQ(ReadNuclide(file, 4).secondReal, 4.0E-8f);
  // The report holds the corrected value only.
  std::vector<std::string> report = Report();
  EXPECT_NE(std::find(report.begin(), report.end(), Fit("        CS-137        4.00E-08", 78)), report.end());
}

TEST_F(ConcentrationFixture, ReportTableIsIndentedByStackCount) {
  // Ten stacks: the tenth heading carries two digits; the table at column 13.
  std::vector<std::vector<NuclideRecord>> stacks(10, {Nuclide("H-3", 1)});
  WriteNuclides(stacks);
  WriteLimits({1.0E-4f});
  std::vector<std::string> answers = {"N"};
  for (int k = 0; k < 10; ++k) answers.insert(answers.end(), {"1E-6", "Y"});
  NewScreen(answers);
  float r = 0, s = 0;
  ASSERT_EQ(Screen(&r, &s), -1);
  std::vector<std::string> report = Report();
  auto heading = std::find(report.begin(), report.end(), Fit("        DATA ENTERED FOR STACK 10:", 78));
  // The lines below are read relative to the heading, so it must be found first.
  ASSERT_NE(heading, report.end());
  EXPECT_EQ(*(heading + 1), " ");
  EXPECT_EQ(*(heading + 2), Fit("                       CONCENTRATION", 78));
  EXPECT_EQ(*(heading + 3), Fit("            Nuclide    (curies/cu m)", 78));
  EXPECT_EQ(*(heading + 4), Fit("            --------  --------------", 78));
  EXPECT_EQ(*(heading + 5), Fit("            H-3           1.00E-06", 78));
  EXPECT_TRUE(SawText("ENTER DATA FOR STACK  10."));
  EXPECT_TRUE(SawText("Data entered for STACK number  10."));
  // Ten stacks at 1E-6/1E-4 = 0.01, times the quarter factor.
  EXPECT_FLOAT_EQ(r, 0.25f * 10 * 0.01f);
}

TEST_F(ConcentrationFixture, TableReportListsEachLimit) {
  run.problem.tableReport = true;
  WriteDebugLine(run, 0, kTableReport, "OpenReportFile");
  WriteNuclides({{Nuclide("I-131", 1)}});
  WriteLimits({2.0E-6f});
  NewScreen({"N", "1E-6", "Y"});
  float r = 0, s = 0;
  ASSERT_EQ(Screen(&r, &s), -1);
  // Report numbers count from 1, the vector from 0.
  const std::vector<std::string>& lines = run.debug.lines[kTableReport - 1];
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " 1 ");
  EXPECT_EQ(lines[1], " 1    XMPTCON: Max allowable concentration for I-131    is  2.000E-06  ");
  EXPECT_EQ(lines[2], " 1 ");
}

// The x and the empty answer are refused with a bell apiece; then the lower-case word counts by
// its first letter. The call isn't wrapped in ExitStatusOf, so a stopped run would surface as an
// exception.
TEST_F(ConcentrationFixture, MethodQuestionTakesTheFirstLetterInEitherCase) {
  WriteNuclides({{Nuclide("I-131", 1)}});
  WriteLimits({2.0E-6f});
  NewScreen({"x", "", "concentration", "N", "1E-6", "Y"});
  LevelOneResult result = ScreenLevelOne(run);
  EXPECT_TRUE(result.concentrationMethod);
  EXPECT_FLOAT_EQ(result.r, 0.125f);
  EXPECT_TRUE(SawText("*** Enter a C or a P."));
  EXPECT_EQ(screen.bellCount(), 2);
  std::vector<std::string> report = Report();
  EXPECT_NE(std::find(report.begin(), report.end(), "        Effluent concentration limits used."),
            report.end());
}

}  // namespace
}  // namespace talven
