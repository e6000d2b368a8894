/*
 * Checks the possession screening, where a year's quantity of a nuclide is divided by a limit that
 * depends on its physical form. Tests write nuclides and a table of three limits per record,
 * script the answers and call Screen; sums, screen texts, report lines and nuclide records are
 * then compared. The answers begin with two refusal questions, on near receptors and on food. A
 * nuclide then takes a quantity and a form letter, and a liquid or solid also a question on high
 * temperature that can turn it into a gas. A stack ends with the acceptance of its review.
 */
#include "level1/possession_screening.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "console/console.h"
#include "console/virtual_screen.h"
#include "data/scratch_files.h"
#include "data/table_layouts.h"
#include "level1/concentration_screening.h"
#include "report/debug_reports.h"
#include "run/text_format.h"
#include "tests/harness/run_fixture.h"

namespace talven {
namespace {

// A possession screening in a temporary directory: a scratch file and an
// XMPTPOS.DAT written by the test, an open report file, scripted answers.
struct PossessionFixture : ::testing::Test, testing::RunFixture {
  PossessionFixture() : RunFixture({.date = {}, .report = testing::ReportStart::kOpen}) {}

  // XMPTPOS.DAT holding the G, L, S limits as records 1, 2, ...
  void WriteLimits(const std::vector<std::array<float, 3>>& limits) {
    std::vector<uint8_t> bytes;
    for (const auto& limit : limits) EncodePossessionRecord({PadName("LIMIT"), limit}, &bytes);
    WriteFile("XMPTPOS.DAT", bytes);
  }

  // Gives -1 for a screening that returned and the program's exit status for one that stopped;
  // tests assert -1 before they use the sums.
  int Screen(float* r, float* s) {
    // The results as 4-byte reals, the form every ordinary result has.
    ResultSum rSum, sSum;
    const int status = testing::ExitStatusOf(run, [&] { ScreenByPossession(run, &rSum, &sSum); });
    *r = static_cast<float>(rSum.Value());
    *s = static_cast<float>(sSum.Value());
    return status;
  }
};

NuclideRecord Nuclide(const std::string& name, int limitRecord) {
  NuclideRecord nuclide;
  nuclide.name = PadName(name);
  nuclide.index.fill(1);
  nuclide.index[kIdxPossessionLimit] = limitRecord;
  return nuclide;
}

// Matches a whole line, with its blanks, and not a part of one as SawText does.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The quantity 2 is divided by the limit of the effective form: 2/4 for a gas, 2/10 for a liquid,
// 2/100 for a solid, without the quarter factor of the concentration method. A solid that becomes
// a gas gives 2/4 again. I-131 is an iodine, so s equals r.
TEST_F(PossessionFixture, TheEffectiveFormChoosesTheLimitAndNothingIsScaled) {
  struct Case {
    const char* what;
    std::vector<std::string> answers;  // after the two refusal questions
    float r, s;
    float declared;  // release rate field afterwards
    int effective;   // index number 1 afterwards
  } cases[] = {
      {"2 Ci/yr of a gas with limit 4", {"2", "G", "Y"}, 0.5f, 0.5f, 71.0f, 'G'},
      {"liquid, lower case", {"2", "l", "N", "Y"}, 0.2f, 0.2f, 76.0f, 'L'},
      {"solid", {"2", "S", "N", "Y"}, 0.02f, 0.02f, 83.0f, 'S'},
      {"solid changed to a gas", {"2", "S", "Y", "", "Y"}, 0.5f, 0.5f, 83.0f, 'G'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteNuclides({{Nuclide("I-131", 1)}});
    WriteLimits({{4.0f, 10.0f, 100.0f}});
    std::vector<std::string> answers = {"N", "N"};
    answers.insert(answers.end(), c.answers.begin(), c.answers.end());
    NewScreen(answers);
    float r = 0, s = 0;
    ASSERT_EQ(Screen(&r, &s), -1);
    EXPECT_FLOAT_EQ(r, c.r);
    EXPECT_FLOAT_EQ(s, c.s);
    EXPECT_EQ(screen.answersLeft(), 0u);
    NuclidesFile file(run);
    NuclideRecord nuclide = ReadNuclide(file, 3);
    // The release rate field holds the declared letter's character code, upper case even for an l:
    // 71 is G, 76 is L, 83 is S. A change to gas leaves it alone and shows only in the index
    // number.
    EXPECT_EQ(nuclide.releaseRate, c.declared);
    EXPECT_EQ(nuclide.index[kIdxAvailable], c.effective);
    EXPECT_EQ(nuclide.secondReal, 2.0f);
  }
}

TEST_F(PossessionFixture, RefusalsWriteTheirLinesAndKeepMinusOne) {
  WriteNuclides({{Nuclide("I-131", 1)}});
  WriteLimits({{4.0f, 10.0f, 100.0f}});
  // A receptor within 10 meters: the food question is never asked.
  NewScreen({"Y", ""});
  float r = 0, s = 0;
  ASSERT_EQ(Screen(&r, &s), -1);
  EXPECT_EQ(r, -1.0f);
  EXPECT_EQ(s, -1.0f);
  EXPECT_FALSE(SawText("Are vegetables, milk, or meat produced within"));
  EXPECT_EQ(screen.RowText(9), "             USE OF THIS METHOD IS NOT ALLOWED WITH THE");
  EXPECT_EQ(screen.RowText(10), "             RECEPTOR WITHIN 10 METERS OF A RELEASE POINT.");
  std::vector<std::string> report = Report();
  ASSERT_GE(report.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(report.end() - 4, report.end()),
            (std::vector<std::string>{" ", "    USE OF THIS METHOD IS NOT ALLOWED WITH THE ",
                                      "    RECEPTOR WITHIN 10 METERS OF A RELEASE POINT.", " "}));

  // Food within 100 meters.
  NewScreen({"N", "Y", ""});
  ASSERT_EQ(Screen(&r, &s), -1);
  EXPECT_EQ(r, -1.0f);
  EXPECT_EQ(screen.RowText(10), "             USE OF THIS METHOD IS NOT ALLOWED WHEN FOOD IS");
  EXPECT_EQ(screen.RowText(11), "             PRODUCED WITHIN 100 METERS OF A RELEASE POINT.");
  // The first refusal's lines are still in the same report, so the last four are the ones to
  // compare.
  report = Report();
  EXPECT_EQ(std::vector<std::string>(report.end() - 4, report.end()),
            (std::vector<std::string>{" ", "    USE OF THIS METHOD IS NOT ALLOWED WHEN FOOD IS",
                                      "    PRODUCED WITHIN 100 METERS OF A RELEASE POINT.", " "}));
  NuclidesFile file(run);
  EXPECT_EQ(ReadNuclide(file, 3).secondReal, 0.0f);  // nothing written
}

// The note ends in a pause, which takes an empty answer. Changing a solid to a gas has a pause of
// its own, so that case needs two, and the solid that stays solid none.
TEST_F(PossessionFixture, MolybdenumNoteUnlessTheNuclideStaysSolid) {
  struct Case {
    const char* what;
    std::vector<std::string> form;  // answers after the quantity
    bool note;
  } cases[] = {
      {"liquid", {"L", "N", ""}, true},
      {"gas", {"G", ""}, true},
      {"solid", {"S", "N"}, false},
      {"solid changed to a gas", {"S", "Y", "", ""}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteNuclides({{Nuclide("MO-99", 1)}});
    WriteLimits({{5.0f, 5.0E3f, 5.0E6f}});
    std::vector<std::string> answers = {"N", "N", "1"};
    answers.insert(answers.end(), c.form.begin(), c.form.end());
    answers.push_back("Y");
    NewScreen(answers);
    float r = 0, s = 0;
    ASSERT_EQ(Screen(&r, &s), -1);
    EXPECT_EQ(screen.answersLeft(), 0u);
    EXPECT_EQ(SawText("*** Molybdemum may be S if it is used as generator for TC-99."), c.note);
  }
}

TEST_F(PossessionFixture, ReportMarksTheChangedFormWithTheFootnote) {
  WriteNuclides({{Nuclide("CS-137", 1), Nuclide("H-3", 2)}, {Nuclide("I-131", 3)}});
  WriteLimits({{6.0E-2f, 6.0E1f, 6.0E4f}, {1.0E2f, 1.0E5f, 1.0E8f}, {4.0f, 4.0E3f, 4.0E6f}});
  NewScreen({"N", "N", "6E-3", "S", "Y", "",  // CS-137 solid, exposed above 212 deg F: a gas
             "1E3", "L", "N",                 // H-3 liquid
             "Y",                             // stack 1 accepted
             "2", "G", "Y"});                 // stack 2: I-131 gas
  float r = 0, s = 0;
  ASSERT_EQ(Screen(&r, &s), -1);
  // CS-137 counts as a gas, 6E-3/6E-2 = 0.1; by its solid limit it would add just 1E-7. H-3 gives
  // 1E3/1E5 = 0.01 and I-131 2/4 = 0.5, the one iodine and so the whole of s.
  EXPECT_FLOAT_EQ(r, 0.1f + 0.01f + 0.5f);
  EXPECT_FLOAT_EQ(s, 0.5f);
  std::vector<std::string> report = Report();
  auto at = std::find(report.begin(), report.end(), Fit("        DATA ENTERED FOR STACK 1.", 78));
  ASSERT_NE(at, report.end());
  // Stack 1 has a footnote with a blank line on either side; stack 2 has no changed form and ends
  // with its table.
  const std::vector<std::string> expected = {
      Fit("        DATA ENTERED FOR STACK 1.", 78),
      " ",
      " ",
      Fit("                      Annual Amount  Physical", 78),
      Fit("            Nuclide     (ci/year)      Form  ", 78),
      Fit("            --------  -------------  --------", 78),
      Fit("            CS-137         6.00E-03   Gaseous *", 78),
      Fit("            H-3            1.00E+03   Liquid ", 78),
      " ",
      Fit("            * Changed to gaseous due to exposure to high temperature.", 78),
      " ",
      Fit("        DATA ENTERED FOR STACK 2.", 78),
      " ",
      " ",
      Fit("                      Annual Amount  Physical", 78),
      Fit("            Nuclide     (ci/year)      Form  ", 78),
      Fit("            --------  -------------  --------", 78),
      Fit("            I-131          2.00E+00   Gaseous", 78),
  };
  ASSERT_LE(static_cast<size_t>(report.end() - at), report.size());
  // The range taken below must not run past the end of the report.
  ASSERT_GE(static_cast<size_t>(report.end() - at), expected.size());
  EXPECT_EQ(std::vector<std::string>(at, at + static_cast<long>(expected.size())), expected);
  EXPECT_EQ(at + static_cast<long>(expected.size()), report.end());  // no footnote under stack 2
  // The review screen of stack 1 marked the changed form.
  EXPECT_TRUE(SawText("    1    CS-137      6.00E-03      G *"));
  EXPECT_TRUE(SawText("    2    H-3         1.00E+03      L"));
}

TEST_F(PossessionFixture, FourNuclidesKeepTheTwoLatestAboveTheQuestion) {
  WriteNuclides({{Nuclide("H-3", 1), Nuclide("C-14", 1), Nuclide("CO-60", 1), Nuclide("SR-90", 1)}});
  WriteLimits({{1.0f, 1.0f, 1.0f}});
  NewScreen({"N", "N", "1", "G", "2", "G", "3", "G", "4", "G", "Y"});
  float r = 0, s = 0;
  ASSERT_EQ(Screen(&r, &s), -1);
  // The four share a limit of 1, so r is 1 + 2 + 3 + 4.
  EXPECT_FLOAT_EQ(r, 10.0f);
  // Snapshots 0 and 1 are the refusal questions; a gas then takes two, quantity and form, so the
  // fourth quantity is 2 + 3 * 2 = 8.
  const VirtualScreen::Snapshot& fourth = screen.snapshots()[8];  // the fourth quantity
  EXPECT_EQ(TrimRight(fourth.rows[12]), "         Quantity of C-14    :   2.00E+00");
  EXPECT_EQ(TrimRight(fourth.rows[13]), "         Quantity of CO-60   :   3.00E+00");
  EXPECT_EQ(TrimRight(fourth.rows[14]), "         Type in QUANTITY  for SR-90    (curies/year):");
  EXPECT_EQ(TrimRight(fourth.rows[15]), "");
}

// A correction asks for quantity, form and temperature again. The selector 1.5 is cut to 1, which
// picks H-3; 9 is out of range for two nuclides.
TEST_F(PossessionFixture, WrongAnswersAreAskedAgainAndCorrectionsRewriteTheForm) {
  WriteNuclides({{Nuclide("H-3", 1), Nuclide("C-14", 2)}});
  WriteLimits({{1.0E2f, 1.0E5f, 1.0E8f}, {2.0E1f, 2.0E4f, 2.0E7f}});
  NewScreen({"N", "N", "-1", "10", "X", "g",  // H-3: a negative quantity, a wrong form letter
             "20", "S", "N",                  // C-14 solid
             "N", "9", "1.5",                 // correct nuclide 1 (9 is refused)
             "100", "L", "N",                 // H-3 now 100 Ci/yr liquid
             "Y"});
  float r = 0, s = 0;
  ASSERT_EQ(Screen(&r, &s), -1);
  EXPECT_TRUE(SawText("*** The QUANTITY must be >= 0."));
  EXPECT_TRUE(SawText("*** That's NOT a G, L, OR S."));
  EXPECT_TRUE(SawText("*** Value must be between 1 and   2."));
  // H-3 counts as a liquid now, 100/1E5 = 0.001, and C-14 as a solid, 20/2E7 = 1E-6. Had the form
  // stayed gaseous, H-3 alone would give 100/100 = 1.
  EXPECT_FLOAT_EQ(r, 100.0f / 1.0E5f + 20.0f / 2.0E7f);
  NuclidesFile file(run);
  NuclideRecord h3 = ReadNuclide(file, 3);
  EXPECT_EQ(h3.releaseRate, 76.0f);
  EXPECT_EQ(h3.index[kIdxAvailable], 'L');
  EXPECT_EQ(h3.secondReal, 100.0f);
}

// In the first two cases the damaged limit is the one for the form chosen, and the message names
// that form. In the last the limits are good, but the table has one record and the nuclide asks
// for record 2, so the index file is blamed.
TEST_F(PossessionFixture, DamagedLimitsStopTheRunNamingTheNuclide) {
  struct Case {
    std::array<float, 3> limits;
    int record;
    const char* form;
    const char* file;
    const char* detail;
  } cases[] = {
      {{0.0f, 10.0f, 100.0f},
       1,
       "G",
       "XMPTPOS.DAT",
       "*** The gaseous possession limit of CS-137 (record 1) is not positive."},
      {{4.0f, -1.0f, 100.0f},
       1,
       "L",
       "XMPTPOS.DAT",
       "*** The liquid possession limit of CS-137 (record 1) is not positive."},
      {{4.0f, 10.0f, 100.0f},
       2,
       "G",
       "INDX.DAT",
       "*** Index 15 of CS-137 is 2: no record of XMPTPOS.DAT."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail);
    // Closed by the stop in the case before, so it is opened anew for this one.
    if (run.report.file == nullptr) run.report.file = std::fopen((dir.path() / "REPORT.LIS").c_str(), "w");
    WriteNuclides({{Nuclide("CS-137", c.record)}});
    WriteLimits({c.limits});
    std::vector<std::string> answers = {"N", "N", "1", c.form};
    // A gas isn't asked about high temperature; another form is, and N keeps it as it is.
    if (std::string(c.form) != "G") answers.push_back("N");
    answers.push_back("Y");
    NewScreen(answers);
    float r = 0, s = 0;
    EXPECT_EQ(Screen(&r, &s), kExitAbnormal);
    EXPECT_TRUE(SawText(std::string("*** File ") + c.file + " is damaged."));
    EXPECT_TRUE(SawText(c.detail));
  }
}

// Both nuclides use record 1, so the two limits differ by form alone: the G limit is 4 and the S
// limit 4E6.
TEST_F(PossessionFixture, TableReportNamesTheForm) {
  run.problem.tableReport = true;
  WriteDebugLine(run, 0, kTableReport, "OpenReportFile");
  WriteNuclides({{Nuclide("I-131", 1), Nuclide("H-3", 1)}});
  WriteLimits({{4.0f, 4.0E3f, 4.0E6f}});
  NewScreen({"N", "N", "2", "G", "3", "S", "N", "Y"});
  float r = 0, s = 0;
  ASSERT_EQ(Screen(&r, &s), -1);
  const std::vector<std::string>& lines = run.debug.lines[kTableReport - 1];
  EXPECT_EQ(lines, (std::vector<std::string>{
                       " 1 ",
                       " 1    XMPTPOS: Max possn amount for GASEOUS nuclide I-131    is  4.000E+00  ",
                       " 1 ",
                       " 1    XMPTPOS: Max possn amount for SOLID   nuclide H-3      is  4.000E+06  ",
                   }));
}

// The method letter comes before the two refusal questions and may be lower case. The quantity 2
// over the gas limit 4 gives r = 0.5.
TEST_F(PossessionFixture, EntryPointRunsPossessionOnP) {
  WriteNuclides({{Nuclide("I-131", 1)}});
  WriteLimits({{4.0f, 4.0E3f, 4.0E6f}});
  NewScreen({"p", "N", "N", "2", "G", "Y"});
  LevelOneResult result = ScreenLevelOne(run);
  EXPECT_FALSE(result.concentrationMethod);
  EXPECT_FLOAT_EQ(result.r, 0.5f);
  EXPECT_TRUE(Contains(Report(), "        Annual possession limits used."));
}

}  // namespace
}  // namespace talven
