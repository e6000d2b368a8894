// Whole scripted runs on the shipped reference tables (the run directory's
// tables, built from tables/): Level 1 by each method, with the ratio sums
// that the screening hands to the main program checked against the
// regulation's limits by hand (40 CFR 61 Appendix E, Tables 1 and 2, as
// printed; the row of tables/ sources' comments cite the same figures).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/table_layouts.h"
#include "dose/screening_doses.h"
#include "driver/screening_loop.h"
#include "level1/concentration_screening.h"
#include "tests/harness/scripted_run.h"
#include "tools/tables/table_set.h"

namespace talven {
namespace {

// The Level 1 result of the run, captured on its way to the main program.
LevelOneResult capturedLevelOne;
int levelOneCalls = 0;

LevelOneResult CaptureLevelOne(Run& run) {
  capturedLevelOne = ScreenLevelOne(run);
  ++levelOneCalls;
  return capturedLevelOne;
}

testing::RunOptions ShippedRun() {
  testing::RunOptions options;
  options.tables = TALVEN_SHIPPED_TABLES;
  options.computations = DefaultComputations();
  options.computations.levelOne = CaptureLevelOne;
  capturedLevelOne = LevelOneResult();
  levelOneCalls = 0;
  return options;
}

// The introductory screen, the title and identity, the report file name,
// one stack typed at the keyboard.
std::vector<std::string> Opening(const std::string& title, const std::vector<std::string>& names) {
  std::vector<std::string> answers = {"",          title,      "ACME LABS", "ACME FACILITY",
                                      "1 MAIN ST", "J. DOE",   "555-0100",  "REPORT.LIS",
                                      "N",         "K"};
  answers.insert(answers.end(), names.begin(), names.end());
  answers.insert(answers.end(), {"", "Y", "N"});  // end of list, list accepted, not saved
  return answers;
}

bool ReportHasLine(const std::string& report, const std::string& text) {
  for (const std::string& line : testing::ReportLines(report)) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(ShippedTablesRun, LevelOneByConcentration) {
  // Concentration / Table 2 limit, each chosen to give a round ratio:
  //   CS-137 3.8E-14 / 1.9E-14 = 2     (Table 2, Cs-137)
  //   I-131  1.05E-13 / 2.1E-13 = 0.5  (Table 2, I-131)
  //   KR-85  4E-6 / 1.0E-6 = 4         (Table 2, Kr-85)
  //   CO-60  1.7E-14 / 1.7E-14 = 1     (Table 2, Co-60)
  // r = 0.25 x 7.5 = 1.875, s = 0.25 x 0.5 = 0.125: fails on r.
  std::vector<std::string> answers =
      Opening("SHIPPED TABLES BY CONCENTRATION", {"CS-137", "I-131", "KR-85", "CO-60"});
  answers.insert(answers.end(),
                 {"Y", "c", "N", "3.8E-14", "1.05E-13", "4E-6", "1.7E-14", "Y", "", "N"});
  const testing::RunOutcome outcome = testing::RunScripted(answers, ShippedRun());
  EXPECT_EQ(outcome.exitStatus, 0);
  ASSERT_EQ(levelOneCalls, 1);
  EXPECT_TRUE(capturedLevelOne.concentrationMethod);
  EXPECT_NEAR(capturedLevelOne.r, 1.875, 1.875 * 1e-5);
  EXPECT_NEAR(capturedLevelOne.s, 0.125, 0.125 * 1e-5);
  EXPECT_TRUE(ReportHasLine(outcome.report, "You are emitting        1.9 times the allowable amount"))
      << outcome.report;
  EXPECT_TRUE(ReportHasLine(outcome.report, "*** Failed at level 1."));
}

TEST(ShippedTablesRun, LevelOneByPossession) {
  // Quantity / Table 1 limit of the effective form:
  //   H-3    1.5 Ci/yr, G: 1.5 / 1.5E+01 = 0.1
  //   C-14   29, L: 29 / 2.9E+02 = 0.1
  //   PU-239 0.25, S: 0.25 / 2.5E+00 = 0.1
  //   I-131  6.7E-4, G: 6.7E-4 / 6.7E-03 = 0.1
  //   KR-85  84, declared S: a noble gas counts as a gas, 84 / 8.4E+02 = 0.1
  //   CS-137 2.3E-6, declared S but hot, so G: 2.3E-6 / 2.3E-05 = 0.1
  // r = 0.6, s = 0.1 (x 10 / 3 = 0.333): complies.
  std::vector<std::string> answers = Opening(
      "SHIPPED TABLES BY POSSESSION", {"H-3", "C-14", "PU-239", "I-131", "KR-85", "CS-137"});
  answers.insert(answers.end(), {"Y", "P", "N", "N",
                                 "1.5", "G",
                                 "29", "L", "N",
                                 "0.25", "S", "N",
                                 "6.7E-4", "G",
                                 "84", "S", "N",
                                 "2.3E-6", "S", "Y", "",
                                 "Y", "", "N"});
  const testing::RunOutcome outcome = testing::RunScripted(answers, ShippedRun());
  EXPECT_EQ(outcome.exitStatus, 0);
  ASSERT_EQ(levelOneCalls, 1);
  EXPECT_FALSE(capturedLevelOne.concentrationMethod);
  EXPECT_NEAR(capturedLevelOne.r, 0.6, 0.6 * 1e-5);
  EXPECT_NEAR(capturedLevelOne.s, 0.1, 0.1 * 1e-5);
  EXPECT_TRUE(ReportHasLine(outcome.report, "*** Comply at level 1.")) << outcome.report;
  EXPECT_TRUE(ReportHasLine(outcome.report, "CS-137         2.30E-06   Gaseous *"));
}

// The Level 2 doses the run computes, caught on their way.
std::vector<DoseResult> caughtDoses;

DoseResult CatchDoses(Run& run) {
  caughtDoses.push_back(ComputeLevelTwoThreeDoses(run));
  return caughtDoses.back();
}

// The plume factor written out: sigma_z = 0.06 x / sqrt(1 + 0.0015 x),
// t = 0.5 (h / sigma_z)^2, P = 2.032 exp(-t) / (x sigma_z) [1/m2].
double Plume(double x, double h) {
  const double sigma = 0.06 * x / std::sqrt(1.0 + 0.0015 * x);
  const double t = 0.5 * (h / sigma) * (h / sigma);
  return 2.032 * (t > 0.001 ? std::exp(-t) : 1.0) / (x * sigma);
}

// The TABLE2 factor of a name in the shipped tables.
float Level2Factor(const std::string& name) {
  TableSet set;
  std::string err;
  EXPECT_TRUE(LoadTableSet(TALVEN_SHIPPED_TABLES, &set, &err)) << err;
  const int position = FindName(ReadNameList(set), name);
  const IndexNumbers x = DecodeIndexRecord(RecordAt(set, Table::kIndx, position)).index;
  return DecodeFactorRecord(RecordAt(set, Table::kTable2, x[kIdxTable2])).value;
}

TEST(ShippedTablesRun, LevelTwoDoseByHand) {
  // One 20 m stack on a 5 m building, receptor at 100 m, 2.0 m/s, wind
  // toward the receptor a quarter of the time. A 20 m plume is at its
  // maximum between the table distances of 19 and 20 m plume heights
  // (242.863 and 260.33 m): a nearer receptor gets the maximum.
  // C = Q x 0.25 x P(x_max, 20) / 2.0; dose = C x TABLE2 per nuclide.
  std::vector<std::string> answers = Opening("SHIPPED TABLES LEVEL 2", {"CS-137", "I-131"});
  answers.insert(answers.end(), {"N", "2", "Y", "0.01", "0.002", "Y", "20", "5", "100", "Y", "",
                                 "N"});
  testing::RunOptions options = ShippedRun();
  options.computations.screeningDoses = CatchDoses;
  caughtDoses.clear();
  const testing::RunOutcome outcome = testing::RunScripted(answers, options);
  EXPECT_EQ(outcome.exitStatus, 0);
  ASSERT_EQ(caughtDoses.size(), 1u);
  const double perQ = 0.25 * Plume((242.863 + 260.33) / 2.0, 20.0) / 2.0;  // [s/m3]
  const double secondsPerYear = 3.15E7;
  const double cesium = perQ * 0.01 / secondsPerYear * Level2Factor("CS-137");
  const double iodine = perQ * 0.002 / secondsPerYear * Level2Factor("I-131");
  EXPECT_GT(cesium, 0.0);
  EXPECT_GT(iodine, 0.0);
  EXPECT_NEAR(caughtDoses[0].r, cesium + iodine, 1e-5 * (cesium + iodine));
  EXPECT_NEAR(caughtDoses[0].s, iodine, 1e-5 * iodine);
}

TEST(ShippedTablesRun, LevelThreeWithBothFarmsAtHomeEqualsLevelTwo) {
  // CS-137, I-131, H-3 and C-14 at Level 2, then at Level 3 with the
  // vegetables and the milk and meat produced at home. Every factor of
  // TABLE2 is TABLE3 + the two TABLE7 factors, and the farm concentrations
  // at home are the receptor's, so the two levels give the same doses (to
  // the rounding of single-precision sums in another order).
  std::vector<std::string> answers =
      Opening("SHIPPED TABLES LEVEL 2 AND 3", {"CS-137", "I-131", "H-3", "C-14"});
  answers.insert(answers.end(), {"N", "2",                            // Level 2
                                 "Y", "0.01", "0.002", "100", "1", "Y",  // release rates [Ci/yr]
                                 "20", "5", "100", "Y", "",            // site, default wind, results
                                 "Y", "3",                             // on to Level 3
                                 "H", "H", "",                         // both farms at home, results
                                 "N"});
  testing::RunOptions options = ShippedRun();
  options.computations.screeningDoses = CatchDoses;
  caughtDoses.clear();
  const testing::RunOutcome outcome = testing::RunScripted(answers, options);
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.screen->answersLeft(), 0u);
  ASSERT_EQ(caughtDoses.size(), 2u);
  EXPECT_GT(caughtDoses[0].r, 0.0f);
  EXPECT_GT(caughtDoses[0].s, 0.0f);
  EXPECT_NEAR(caughtDoses[1].r, caughtDoses[0].r, 1e-5 * caughtDoses[0].r);
  EXPECT_NEAR(caughtDoses[1].s, caughtDoses[0].s, 1e-5 * caughtDoses[0].s);
  EXPECT_TRUE(ReportHasLine(outcome.report, "He produces his own VEGETABLES at home."));
}

}  // namespace
}  // namespace talven
