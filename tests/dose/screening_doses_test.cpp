#include "dose/screening_doses.h"

#include <gtest/gtest.h>

#include <cmath>

#include "console/console.h"
#include "data/nuclide_lookup.h"
#include "data/scratch_files.h"
#include "data/table_layouts.h"
#include "report/debug_reports.h"
#include "report/report_file.h"
#include "run/text_format.h"
#include "tests/harness/run_fixture.h"

namespace talven {
namespace {

// Whole-body factors of the fixture tables [mrem/yr per Ci/m3]:
// TABLE2.tbl, TABLE3.tbl and TABLE7.tbl (vegetables, milk/meat).
struct Factors {
  const char* name;
  float level2, level3, vegetable, milkMeat;
};
constexpr Factors kCs137 = {"CS-137", 1.0E+13f, 2.0E+12f, 4.0E+12f, 3.0E+12f};
constexpr Factors kI131 = {"I-131", 5.0E+12f, 3.0E+11f, 1.0E+12f, 3.0E+12f};
constexpr Factors kIn111 = {"IN-111", 1.5E+10f, 9.0E+09f, 3.0E+09f, 1.0E+09f};

// The plume of a ground-level release written out: sigma_z = 0.06 x /
// sqrt(1 + 0.0015 x), no wake, plume height 0 so exp(-t) = 1, P = 2.032 /
// (x sigma_z); C = f Q P / U.
double GroundLevelConcentration(double q, double x, double f, double u) {
  const double sigma = 0.06 * x / std::sqrt(1.0 + 0.0015 * x);
  return f * q * (2.032 / (x * sigma)) / u;
}

struct Nuclide {
  Factors factors;
  float releaseRate;  // [Ci/s]
};

struct DosesFixture : ::testing::Test, testing::RunFixture {
  DosesFixture()
      : RunFixture({.tables = testing::FixtureTables(), .report = testing::ReportStart::kDialoguePage}) {
    run.problem.meanWindSpeed = 2.0f;
  }
  // The problem data: the nuclides of each stack and each stack's record.
  void WriteProblem(const std::vector<std::vector<Nuclide>>& nuclides,
                    const std::vector<StackRecord>& stacks) {
    run.problem.stackCount = static_cast<int>(stacks.size());
    std::vector<std::vector<NuclideRecord>> records;
    for (const auto& list : nuclides) {
      records.emplace_back();
      for (const Nuclide& n : list) {
        NuclideRecord r;
        r.name = PadName(n.factors.name);
        ASSERT_TRUE(LookUpNuclide(run, &r.name, &r.index)) << n.factors.name;
        r.index[kIdxForm] = r.index[kIdxFormHeader] + 1;
        r.releaseRate = n.releaseRate;
        records.back().push_back(r);
      }
    }
    WriteNuclides(records);
    for (size_t s = 0; s < stacks.size(); ++s) PutStack(static_cast<int>(s + 1), stacks[s]);
  }
  std::vector<float> Concentrations() {
    NuclidesFile file(run);
    std::vector<float> c;
    for (const StackNuclides& s : ListStackNuclides(file)) {
      for (int r = s.header + 1; r <= s.header + s.count; ++r) c.push_back(ReadNuclide(file, r).secondReal);
    }
    return c;
  }
};

StackRecord GroundLevelStack(float distance) {
  StackRecord s;
  s.releaseHeight = 0.0f;
  s.receptorDistance = distance;
  return s;
}

TEST_F(DosesFixture, LevelTwoIsConcentrationTimesFactorWithTheIodinePart) {
  const std::vector<Nuclide> list = {{kCs137, 1.0E-6f}, {kI131, 2.0E-7f}, {kIn111, 3.0E-6f}};
  WriteProblem({list}, {GroundLevelStack(100.0f)});
  run.problem.currentLevel = 2;
  const DoseResult result = ComputeLevelTwoThreeDoses(run);

  // Concentrations in single precision as stored, doses summed in single
  // precision: the program's arithmetic, so the match is to float rounding.
  float total = 0.0f, iodine = 0.0f;
  std::vector<float> c = Concentrations();
  ASSERT_EQ(c.size(), 3u);
  for (size_t i = 0; i < list.size(); ++i) {
    const double expected = GroundLevelConcentration(list[i].releaseRate, 100.0, 0.25, 2.0);
    EXPECT_NEAR(c[i], expected, 1e-6 * expected) << list[i].factors.name;
    const float dose = static_cast<float>(expected) * list[i].factors.level2;
    total += dose;
    if (i == 1) iodine += dose;  // I-131; IN-111 is indium, not an iodine
  }
  EXPECT_NEAR(result.r, total, 1e-5 * total);
  EXPECT_NEAR(result.s, iodine, 1e-5 * iodine);
  // With the fixture's factors: C(CS-137) = 0.25 x 1E-6 x 2.032 / (100 x
  // 5.5950...) / 2 = 4.5397E-10 Ci/m3, times 1E13 = 4540 mrem/yr.
  EXPECT_NEAR(c[0] * 1.0E13f, 4539.7, 0.1);
  EXPECT_TRUE(ReportBody().empty());  // nothing to report
}

TEST_F(DosesFixture, LevelThreeAddsTheFoodFromBothFarms) {
  struct Case {
    const char* what;
    float vegetableFarm, milkMeatFarm;  // [m], 0 = at home
  };
  const Case cases[] = {
      {"both at home", 0.0f, 0.0f}, {"farms away", 400.0f, 1500.0f}, {"one each", 0.0f, 800.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::vector<Nuclide> list = {{kCs137, 1.0E-6f}, {kI131, 2.0E-7f}};
    StackRecord stack = GroundLevelStack(150.0f);
    stack.vegetableFarmDistance = k.vegetableFarm;
    stack.milkMeatFarmDistance = k.milkMeatFarm;
    WriteProblem({list}, {stack});
    run.problem.currentLevel = 3;
    const DoseResult result = ComputeLevelTwoThreeDoses(run);
    double total = 0.0, iodine = 0.0;
    for (size_t i = 0; i < list.size(); ++i) {
      const double q = list[i].releaseRate;
      const double c = GroundLevelConcentration(q, 150.0, 0.25, 2.0);
      const double cv = k.vegetableFarm == 0.0f ? c : GroundLevelConcentration(q, k.vegetableFarm, 0.25, 2.0);
      const double cm = k.milkMeatFarm == 0.0f ? c : GroundLevelConcentration(q, k.milkMeatFarm, 0.25, 2.0);
      const double dose =
          c * list[i].factors.level3 + cv * list[i].factors.vegetable + cm * list[i].factors.milkMeat;
      total += dose;
      if (i == 1) iodine += dose;
    }
    EXPECT_NEAR(result.r, total, 1e-5 * total);
    EXPECT_NEAR(result.s, iodine, 1e-5 * iodine);
  }
}

TEST_F(DosesFixture, SameBuildingZeroFlowIsReplacedAndReportedOncePerStack) {
  // Two stacks on the receptor's building (release height 10 in the wake of
  // a 20 m building); stack 2 has no flow rate.
  StackRecord stack;
  stack.releaseHeight = 10.0f;
  stack.buildingHeight = 20.0f;
  stack.stackDiameter = 1.0f;
  stack.sameBuilding = 1;
  stack.flowRate = 2.0f;
  stack.receptorDistance = 2.0f;  // within 3 D: C = Q / V
  stack.smallerBuildingDimension = 10.0f;
  stack.vegetableFarmDistance = 300.0f;
  stack.milkMeatFarmDistance = 0.0f;
  StackRecord second = stack;
  second.flowRate = 0.0f;
  second.receptorDistance = 50.0f;  // beyond 3 D: C = 30 Q / (x^2 U)
  WriteProblem({{{kCs137, 1.0E-6f}}, {{kCs137, 2.0E-6f}, {kI131, 1.0E-6f}}}, {stack, second});
  run.problem.currentLevel = 3;
  const DoseResult result = ComputeLevelTwoThreeDoses(run);

  std::vector<float> c = Concentrations();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_FLOAT_EQ(c[0], 1.0E-6f / 2.0f);
  EXPECT_FLOAT_EQ(c[1], 30.0f * 2.0E-6f / (50.0f * 50.0f * 2.0f));
  EXPECT_FLOAT_EQ(c[2], 30.0f * 1.0E-6f / (50.0f * 50.0f * 2.0f));
  EXPECT_EQ(Stack(1).flowRate, 2.0f);
  EXPECT_EQ(Stack(2).flowRate, 0.3f);

  // Farms: at 300 m from a same-building release the rule is still 30 Q /
  // (x^2 U); the milk-and-meat farm is at home.
  auto farm = [](double q) { return 30.0 * q / (300.0 * 300.0 * 2.0); };
  double expected = 0.5E-6 * kCs137.level3 + farm(1.0E-6) * kCs137.vegetable + 0.5E-6 * kCs137.milkMeat;
  const double c2 = 30.0 * 2.0E-6 / (50.0 * 50.0 * 2.0), c3 = 30.0 * 1.0E-6 / (50.0 * 50.0 * 2.0);
  expected += c2 * kCs137.level3 + farm(2.0E-6) * kCs137.vegetable + c2 * kCs137.milkMeat;
  const double iodine = c3 * kI131.level3 + farm(1.0E-6) * kI131.vegetable + c3 * kI131.milkMeat;
  expected += iodine;
  EXPECT_NEAR(result.r, expected, 1e-5 * expected);
  EXPECT_NEAR(result.s, iodine, 1e-5 * iodine);

  // Reported once, in the concentration step, with the stack's number.
  EXPECT_EQ(ReportBody(), (std::vector<std::string>{
                              " ",
                              Fit("    The stack flow rate is zero or negative.  Stack number 2.", 78),
                              "    It has been set to 0.3 cubic meters/sec.",
                              " ",
                          }));
}

TEST_F(DosesFixture, AStackWithoutNuclidesContributesNothing) {
  WriteProblem({{}, {{kCs137, 1.0E-6f}}}, {GroundLevelStack(100.0f), GroundLevelStack(200.0f)});
  run.problem.currentLevel = 2;
  const DoseResult result = ComputeLevelTwoThreeDoses(run);
  const float c = static_cast<float>(GroundLevelConcentration(1.0E-6, 200.0, 0.25, 2.0));
  EXPECT_NEAR(result.r, c * kCs137.level2, 1e-5 * c * kCs137.level2);
  EXPECT_EQ(result.s, 0.0f);
}

TEST_F(DosesFixture, ReceptorAtZeroDistanceGetsTheLowerClamp) {
  WriteProblem({{{kI131, 1.0E-3f}}}, {GroundLevelStack(0.0f)});
  run.problem.currentLevel = 2;
  const DoseResult result = ComputeLevelTwoThreeDoses(run);
  EXPECT_FLOAT_EQ(Concentrations()[0], 1.0E-32f);
  EXPECT_FLOAT_EQ(result.r, 1.0E-32f * kI131.level2);
}

TEST_F(DosesFixture, DiagnosticLinesOfTheTableAndPathReports) {
  run.problem.privilegedUser = true;
  run.problem.pathReport = true;
  run.problem.tableReport = true;
  WriteDebugLine(run, 0, kPathReport, "OpenReportFile");
  StackRecord stack = GroundLevelStack(100.0f);
  stack.vegetableFarmDistance = 0.0f;
  stack.milkMeatFarmDistance = 0.0f;
  WriteProblem({{}, {{kCs137, 1.0E-6f}}}, {stack, stack});
  run.problem.currentLevel = 3;
  const DoseResult result = ComputeLevelTwoThreeDoses(run);
  const float c = Concentrations()[0];
  const float external = c * kCs137.level3;
  const float food = static_cast<float>(static_cast<double>(kCs137.vegetable) * c +
                                        static_cast<double>(kCs137.milkMeat) * c);
  EXPECT_FLOAT_EQ(result.r, food + external);
  auto line = [](int keep, const std::string& text) { return Printf("%2d", keep) + Fit(text, 78); };
  EXPECT_EQ(
      run.debug.lines[kTableReport - 1],
      (std::vector<std::string>{
          "21 ", line(1, "    TABLE3: Nuclide CS-137  "), line(1, "       Whole-body factor   2.00E+12  "),
          "21 ", line(1, "    TABLE7: Nuclide CS-137  "), line(1, "       Vegetable factor   4.00E+12  "),
          line(1, "       Milk/meat factor   3.00E+12  ")}));
  EXPECT_EQ(run.debug.lines[kPathReport - 1],
            (std::vector<std::string>{"21 ", line(1, "    External doses for nuclide CS-137    Stack  2"),
                                      line(1, "       WHOLE BODY " + Printf("%10.3E", external) + "  "),
                                      "21 ", line(1, "    L3 Ingestion dose for nuclide CS-137    Stack  2"),
                                      line(1, "       WHOLE BODY " + Printf("%10.3E", food) + "  ")}));
  // Level 2 names its own table and dose lines.
  run.debug.lines = {};
  run.problem.currentLevel = 2;
  ComputeLevelTwoThreeDoses(run);
  EXPECT_EQ(run.debug.lines[kTableReport - 1][1], line(1, "    TABLE2: Nuclide CS-137  "));
  EXPECT_EQ(run.debug.lines[kPathReport - 1][1], line(1, "    Doses for nuclide CS-137    Stack  2"));
}

TEST_F(DosesFixture, NoDiagnosticLinesWithTheSwitchesOff) {
  WriteDebugLine(run, 0, kPathReport, "OpenReportFile");
  WriteProblem({{{kCs137, 1.0E-6f}}}, {GroundLevelStack(100.0f)});
  run.problem.currentLevel = 2;
  ComputeLevelTwoThreeDoses(run);
  for (const auto& lines : run.debug.lines) EXPECT_TRUE(lines.empty());
}

TEST_F(DosesFixture, AMissingFactorRecordIsADamagedTable) {
  WriteProblem({{{kCs137, 1.0E-6f}}}, {GroundLevelStack(100.0f)});
  {
    // CS-137 with no Level 2 record, as a nuclide that only Level 4 can
    // screen would have.
    NuclidesFile file(run);
    NuclideRecord n = ReadNuclide(file, 3);
    n.index[kIdxTable2] = 0;
    WriteNuclide(file, 3, n);
  }
  run.problem.currentLevel = 2;
  EXPECT_NE(testing::ExitStatusOf(run, [&] { ComputeLevelTwoThreeDoses(run); }), -1) << "the run must stop";
  EXPECT_EQ(std::string(TrimRight(screen.Row(5).substr(9))), "*** File INDX.DAT is damaged.");
  EXPECT_EQ(std::string(TrimRight(screen.Row(6).substr(9))),
            "*** Index 3 of CS-137 is 0: no record of TABLE2.DAT.");
  auto lines = Report();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "*** Abnormal Termination *** "), lines.end());
}

TEST_F(DosesFixture, AMissingFoodTableStopsTheRun) {
  WriteProblem({{{kCs137, 1.0E-6f}}}, {GroundLevelStack(100.0f)});
  std::filesystem::remove(dir.path() / "TABLE7.DAT");
  run.problem.currentLevel = 3;
  EXPECT_THROW(ComputeLevelTwoThreeDoses(run), RunStopped);
  EXPECT_EQ(std::string(TrimRight(screen.Row(5).substr(9))), "*** File TABLE7.DAT not found.");
}

// The doses of the Level 2 and 3 golden scenarios against hand
// calculations of their inputs. The scenarios' answers are run as they
// stand; every Level 2 or 3 result the program computes is caught.
std::vector<DoseResult> gCaught;

DoseResult CatchDoses(talven::Run& run) {
  gCaught.push_back(ComputeLevelTwoThreeDoses(run));
  return gCaught.back();
}

// The plume factor written out: sigma_z = 0.06 x / sqrt(1 + 0.0015 x),
// t = 0.5 (h / sigma_z)^2, P = 2.032 exp(-t) / (x sigma_z) [1/m2].
double Plume(double x, double h) {
  const double sigma = 0.06 * x / std::sqrt(1.0 + 0.0015 * x);
  const double t = 0.5 * (h / sigma) * (h / sigma);
  return 2.032 * (t > 0.001 ? std::exp(-t) : 1.0) / (x * sigma);
}

constexpr double kSecondsPerYear = 3.15E7;
// A 20 m plume is at its maximum at the midpoint of the table distances of
// 19 and 20 m: receptors nearer than that get the maximum.
const double kMaximumDistance20 = (242.863 + 260.33) / 2.0;

TEST(GoldenScenarioDoses, MatchHandCalculations) {
  const double tallStack = 0.25 * Plume(kMaximumDistance20, 20.0) / 2.0;  // C / Q at 100 m [s/m3]
  const double farm3000 = 0.25 * Plume(3000.0, 20.0) / 2.0;               // C / Q at 3000 m
  const double ground50 = 0.25 * Plume(50.0, 0.0) / 2.0;                  // ground level at 50 m
  const double sameBuilding = 1.0 / 0.3;                                  // Q / V within 3 D
  struct Pass {
    double total, iodine;  // [mrem/yr]
  };
  struct Case {
    const char* scenario;
    std::vector<Pass> passes;
  };
  const double q01 = 0.1 / kSecondsPerYear, q1 = 1.0 / kSecondsPerYear, qTiny = 1E-6 / kSecondsPerYear;
  const Case cases[] = {
      {"level2_complies",
       {{tallStack * q01 * (kCs137.level2 + kI131.level2), tallStack * q01 * kI131.level2}}},
      {"level2_fails_then_level3_complies",
       {{tallStack * q1 * (kCs137.level2 + kI131.level2), tallStack * q1 * kI131.level2},
        {q1 * (tallStack * kCs137.level3 + farm3000 * (kCs137.vegetable + kCs137.milkMeat)) +
             q1 * (tallStack * kI131.level3 + farm3000 * (kI131.vegetable + kI131.milkMeat)),
         q1 * (tallStack * kI131.level3 + farm3000 * (kI131.vegetable + kI131.milkMeat))}}},
      {"level2_same_building_wake",
       {{sameBuilding * qTiny * (kCs137.level2 + kI131.level2), sameBuilding * qTiny * kI131.level2}}},
      {"level2_two_stacks",
       {{tallStack * q01 * kCs137.level2 +
             ground50 * (0.001 / kSecondsPerYear * kI131.level2 + q01 * kIn111.level2),
         ground50 * 0.001 / kSecondsPerYear * kI131.level2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    gCaught.clear();
    testing::RunOptions options;
    options.computations.screeningDoses = CatchDoses;
    testing::RunOutcome outcome = testing::RunScripted(
        testing::ReadAnswerFile(testing::GoldenDir() / c.scenario / "answers.txt"), options);
    EXPECT_EQ(outcome.exitStatus, 0);
    ASSERT_EQ(gCaught.size(), c.passes.size());
    for (size_t i = 0; i < c.passes.size(); ++i) {
      // Single-precision inputs and sums: a relative 1E-5 is far below the
      // three digits the verdict keeps.
      EXPECT_NEAR(gCaught[i].r, c.passes[i].total, 1e-5 * c.passes[i].total) << "pass " << i + 1;
      EXPECT_NEAR(gCaught[i].s, c.passes[i].iodine, 1e-5 * c.passes[i].iodine) << "pass " << i + 1;
    }
  }
}
}  // namespace
}  // namespace talven
