// The run-state plume operations: the flow-rate check and its report lines,
// and what they hand to the pure model.
#include <gtest/gtest.h>

#include "dialogs/temperatures.h"
#include "dose/plume_operations.h"
#include "run/text_format.h"
#include "tests/harness/run_fixture.h"

namespace talven {
namespace {

// A working directory, a screen and an open report, at Level 2 with a mean
// wind speed of 2 m/s.
struct Workplace : testing::RunFixture {
  Workplace() : RunFixture({.report = testing::ReportStart::kDialoguePage}) {
    run.problem.meanWindSpeed = 2.0f;
    run.problem.currentLevel = 2;
  }
};

struct WrapperFixture : ::testing::Test, Workplace {};

// A release from the receptor's own building, in its wake.
StackRecord SameBuildingStack(float flowRate) {
  StackRecord s;
  s.releaseHeight = 5.0f;
  s.buildingHeight = 10.0f;
  s.stackDiameter = 0.5f;
  s.smallerBuildingDimension = 20.0f;
  s.sameBuilding = 1;
  s.flowRate = flowRate;
  return s;
}

const std::vector<std::string> kOneStackLines = {" ", "    The stack flow rate is zero or negative.",
                                                 "    It has been set to 0.3 cubic meters/sec.", " "};

std::vector<std::string> SeveralStacksLines(const std::string& number) {
  return {" ", Fit("    The stack flow rate is zero or negative.  Stack number " + number + ".", 78),
          "    It has been set to 0.3 cubic meters/sec.", " "};
}

TEST(PlumeWrappers, FlowRateCheckOfTheScreeningConcentration) {
  struct Case {
    const char* what;
    int stackCount, stackNumber;
    float flowRate;
    int sameBuilding;
    float x;
    std::vector<std::string> report;
    float flowAfter;
  };
  const std::vector<Case> cases = {
      {"one stack, zero flow", 1, 1, 0.0f, 1, 1.0f, kOneStackLines, 0.3f},
      {"one stack, not entered", 1, 1, -1.0f, 1, 1.0f, kOneStackLines, 0.3f},
      {"stack 2 of 3", 3, 2, 0.0f, 1, 1.0f, SeveralStacksLines("2"), 0.3f},
      {"stack 10 of 12", 12, 10, -0.5f, 1, 1.0f, SeveralStacksLines("10"), 0.3f},
      {"stack 100 of 120", 120, 100, 0.0f, 1, 1.0f, SeveralStacksLines("100"), 0.3f},
      {"a flow rate given", 3, 2, 0.2f, 1, 1.0f, {}, 0.2f},
      {"not the same building", 1, 1, 0.0f, 0, 1.0f, {}, 0.0f},
      {"receptor at 0 m", 1, 1, 0.0f, 1, 0.0f, {}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workplace f;
    f.run.problem.stack = SameBuildingStack(c.flowRate);
    f.run.problem.stack.sameBuilding = c.sameBuilding;
    const double concentration = ScreeningConcentration(f.run, nullptr, c.stackCount, c.stackNumber, 3.0E-6f, c.x);
    EXPECT_EQ(f.run.problem.stack.flowRate, c.flowAfter);
    // A second nuclide of the same stack: nothing more is reported.
    ScreeningConcentration(f.run, nullptr, c.stackCount, c.stackNumber, 1.0E-6f, c.x);
    EXPECT_EQ(f.ReportBody(), c.report);
    if (c.x <= 0.0f) {
      EXPECT_EQ(concentration, 1.0E-32);
    } else if (c.sameBuilding == 1) {
      // Within 3 D = 1.5 m of a same-building release: C = Q / V.
      const double expected = 3.0E-6 / static_cast<double>(c.flowAfter);
      EXPECT_NEAR(concentration, expected, 1e-6 * expected);
    } else {
      // In the near wake (x <= 2.5 sqrt(hb Lmin)): C = f Q / (3.14 U min(hb, Lmin)).
      EXPECT_NEAR(concentration, 0.25 * 3.0E-6 / (3.14 * 2.0 * 10.0), 1e-15);
    }
  }
}

TEST_F(WrapperFixture, DispersionFactorChecksTheFlowRateWithTheOneStackWording) {
  run.problem.currentLevel = 4;
  run.problem.stack = SameBuildingStack(0.0f);
  // x = 1 is within 3 D: chi/Q = 1 / V.
  EXPECT_FLOAT_EQ(DispersionFactor(run, 1, 1.0f, 0.25f, 2.0f), 1.0f / 0.3f);
  EXPECT_EQ(run.problem.stack.flowRate, 0.3f);
  DispersionFactor(run, 1, 1.0f, 0.25f, 2.0f);
  // The farms (same-building value 0) need no flow rate.
  StackRecord noFlow = SameBuildingStack(-1.0f);
  run.problem.stack = noFlow;
  const float farm = DispersionFactor(run, 0, 200.0f, 0.25f, 2.0f);
  EXPECT_EQ(run.problem.stack.flowRate, -1.0f);
  EXPECT_FLOAT_EQ(farm, DispersionFactorAt(PlumeSourceOf(noFlow), 0, 200.0f, 0.25f, 2.0f));
  EXPECT_EQ(ReportBody(), kOneStackLines);
}

TEST_F(WrapperFixture, ScreeningConcentrationUsesTheProblemsWindAndFraction) {
  StackRecord tall;
  tall.releaseHeight = 30.0f;
  tall.buildingHeight = 5.0f;
  tall.stackDiameter = 1.0f;
  tall.flowRate = 1.0f;
  run.problem.stack = tall;
  run.problem.meanWindSpeed = 4.0f;
  run.problem.downwindFraction = 0.25f;
  // Levels 2 and 3 use the release height itself; nothing is asked.
  const double c = ScreeningConcentration(run, nullptr, 1, 1, 1.0E-6f, 1000.0f);
  EXPECT_DOUBLE_EQ(c, ScreeningConcentrationAt(PlumeSourceOf(tall), 1.0E-6f, 1000.0f, 0.25f, 4.0f, PlumeRise::kNone));
  EXPECT_EQ(screen.snapshots().size(), 1u);  // only the report name was asked
  EXPECT_TRUE(ReportBody().empty());
}

TEST_F(WrapperFixture, LevelFourTallStackGetsItsTemperaturesAndPlumeRise) {
  StackRecord tall;
  tall.releaseHeight = 30.0f;
  tall.buildingHeight = 5.0f;
  tall.stackDiameter = 1.0f;
  tall.flowRate = 1.0f;
  tall.sameBuilding = 0;
  tall.airTemperature = 55.0f;  // given: nothing is asked, the densities are computed
  tall.stackTemperature = 100.0f;
  run.problem.stack = tall;
  run.problem.currentLevel = 4;
  const double c = ScreeningConcentration(run, GetTemperatures, 1, 1, 1.0E-6f, 500.0f);
  const StackRecord& after = run.problem.stack;
  // Densities from the temperatures: 39.69 / (T + 460) x 454 / 0.028316848.
  const float air = 39.69f / 515.0f * 454.0f / 0.028316848f;
  EXPECT_FLOAT_EQ(after.airDensity, air);
  EXPECT_FLOAT_EQ(after.stackGasDensity, air * 515.0f / 560.0f);
  EXPECT_DOUBLE_EQ(c, ScreeningConcentrationAt(PlumeSourceOf(after), 1.0E-6f, 500.0f, 0.25f, 2.0f, PlumeRise::kAdded));
  EXPECT_NE(c, ScreeningConcentrationAt(PlumeSourceOf(after), 1.0E-6f, 500.0f, 0.25f, 2.0f, PlumeRise::kNone));
  EXPECT_EQ(screen.snapshots().size(), 1u);
}

}  // namespace
}  // namespace talven
