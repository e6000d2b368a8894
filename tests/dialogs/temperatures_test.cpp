/*
 * Feeds scripted keyboard answers to GetTemperatures through a virtual screen, then checks the
 * temperatures stored in the StackRecord, the two densities derived from them, the report lines
 * and the screens shown. The fixture's Get queues the answers, makes the call and requires each
 * answer to be consumed, so one question too few fails the test. Densities are compared with exact
 * float equality, which is why the expected values repeat the order of the arithmetic. The last
 * tests cover the calls that ask nothing.
 */
#include "dialogs/temperatures.h"

#include <gtest/gtest.h>

#include "console/virtual_screen.h"
#include "run/text_format.h"
#include "tests/harness/run_fixture.h"

namespace talven {
namespace {

struct TemperaturesTest : ::testing::Test, testing::RunFixture {
  StackRecord stack;
  TemperaturesTest() : RunFixture({.report = testing::ReportStart::kOpen}) {
    run.problem.stackCount = 1;
    // Level 4 is needed for the questions to appear; at level 3 the same call asks nothing, as the
    // last test shows.
    run.problem.currentLevel = 4;
  }
  void Get(const std::vector<std::string>& answers, int stackNumber = 1) {
    screen.AddAnswers(answers);
    GetTemperatures(run, stackNumber, &stack);
    EXPECT_EQ(screen.answersLeft(), 0u);
  }
};

// The densities by hand, in single precision as the program computes them:
// 39.69 lb/ft3 x deg R over the absolute temperature, 454 g/lb, 0.028316848
// m3/ft3.
float HandAirDensity(float airF) {
  // One operation per statement keeps the rounding steps in a fixed order. Combining the factors
  // differently could change the last bit and fail the exact comparisons.
  float rankine = airF + 460.0f;
  float density = 39.69f / rankine;
  density = density * 454.0f;
  return density / 0.028316848f;
}

TEST_F(TemperaturesTest, DefaultsForBothAreReportedAndGiveTheDensities) {
  Get({"Y", "Y"});
  EXPECT_EQ(stack.airTemperature, 55.0f);
  EXPECT_EQ(stack.stackTemperature, 55.0f);
  // 55 + 460 = 515 degrees R, so 39.69 / 515 = 0.07707 lb/ft3, which becomes about 1235.6 g/m3.
  const float air = 39.69f / 515.0f * 454.0f / 0.028316848f;
  EXPECT_EQ(stack.airDensity, air);
  EXPECT_EQ(stack.airDensity, HandAirDensity(55.0f));
  EXPECT_NEAR(stack.airDensity, 1235.6f, 0.1f);  // about 1.24E3 g/m3
  // The gas density is the air density times the air's absolute temperature over the stack's. The
  // factor stays written out even when it is 1, to round as the program does.
  EXPECT_EQ(stack.stackGasDensity, air * 515.0f / 515.0f);
  const std::vector<std::string> expected = {
      " ",
      "        Default air temperature used (55.0 degrees F).",
      " ",
      "        Default stack temperature used (55.0 degrees F).",
  };
  const auto lines = Report();
  // A fatal check, because the loop below indexes expected by the report's line count.
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(TrimRight(lines[i]), TrimRight(expected[i])) << i;
  // The two screens: the air screen has no stack heading.
  EXPECT_EQ(Shown(0, 5), "The default value for the average AIR TEMPERATURE is 55 degrees F.");
  EXPECT_EQ(Shown(0, 7), "Do you want to use the DEFAULT value?");
  EXPECT_EQ(screen.snapshots()[0].cursorRow, 9);
  EXPECT_EQ(Shown(1, 5), "The default value for the average STACK TEMPERATURE is 55 degrees F.");
}

TEST_F(TemperaturesTest, WarmAirMakesTheDefaultStackTemperatureTooCold) {
  // Air 70 (HIGH, kept); the stack default 55 is colder: the user must type
  // one; 60 is still colder, 75 is accepted.
  Get({"N", "70", "N", "Y", "60", "75"});
  EXPECT_EQ(stack.airTemperature, 70.0f);
  EXPECT_EQ(stack.stackTemperature, 75.0f);
  EXPECT_EQ(run.problem.unusual[kUnusualAirTemperature][kHigh], 1);
  // The refused 55 and 60 leave no mark, and 75 is within the usual range.
  EXPECT_EQ(run.problem.unusual[kUnusualStackTemperature], (std::array<int32_t, 2>{0, 0}));
  const auto& shots = screen.snapshots();
  ASSERT_EQ(shots.size(), 6u);
  EXPECT_EQ(Shown(2, 13), "That is a very HIGH air temperature.");
  EXPECT_EQ(Shown(2, 15), "Do you want to CHANGE it?");
  // After the default was accepted: the message, and the prompt.
  const std::string airLine = Fit("*** The AIR temperature is:       70.0", 71);
  EXPECT_EQ(shots[4].rows[22].substr(9), airLine);
  EXPECT_EQ(Shown(4, 23), "*** The STACK temperature must not be less than the AIR temperature.");
  EXPECT_EQ(Shown(4, 11), "Please type in a value for the STACK TEMPERATURE degrees F:");
  // After 60: the same message again.
  EXPECT_EQ(shots[5].rows[22].substr(9), airLine);
  // The total matches the two refused stack values, 55 and 60.
  EXPECT_EQ(screen.bellCount(), 2);
  const std::vector<std::string> expected = {
      " ", "        Default air temperature not used.",   "        Air temperature  70.0 (degrees F).",
      " ", "        Default stack temperature not used.", "        Stack temperature  75.0 (degrees F).",
  };
  const auto lines = Report();
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(TrimRight(lines[i]), TrimRight(expected[i])) << i;
  EXPECT_EQ(stack.airDensity, HandAirDensity(70.0f));
  // 70 + 460 = 530 and 75 + 460 = 535, so the warmer gas is slightly lighter than the air.
  EXPECT_EQ(stack.stackGasDensity, HandAirDensity(70.0f) * 530.0f / 535.0f);
}

// The lower bound is inclusive: only a stack colder than the air is refused.
TEST_F(TemperaturesTest, StackAsWarmAsTheAirIsAccepted) {
  Get({"N", "60", "N", "60"});
  EXPECT_EQ(stack.stackTemperature, 60.0f);
  EXPECT_EQ(screen.bellCount(), 0);
  EXPECT_EQ(stack.stackGasDensity, stack.airDensity * 520.0f / 520.0f);
}

// The report judges by the value, not by how it was entered. A typed 55 gives the two-line "used"
// form per temperature, four lines in all, instead of the three-line "not used" form.
TEST_F(TemperaturesTest, TypedFiftyFiveCountsAsTheDefault) {
  Get({"N", "55", "N", "55"});
  const auto lines = Report();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(TrimRight(lines[1]), "        Default air temperature used (55.0 degrees F).");
  EXPECT_EQ(TrimRight(lines[3]), "        Default stack temperature used (55.0 degrees F).");
}

TEST_F(TemperaturesTest, LimitsAndWarnings) {
  struct Case {
    std::vector<std::string> answers;
    std::string shown;  // a message or warning expected on `row` ("" none)
    int row;
    UnusualInput flag;
    int side;
  };
  // A flag of kUnusualInputCount means no counter is checked. The last two cases fix the upper
  // stack limit: 151 warns and needs an extra N to be kept, while 150 passes without a question.
  const Case cases[] = {
      {{"N", "0", "50", "Y"}, "*** The air temperature must be greater than 0.", 23, kUnusualInputCount, 0},
      {{"N", "44", "N", "N", "50"}, "That is a very LOW air temperature.", 13, kUnusualAirTemperature, kLow},
      {{"N", "40", "N", "N", "0", "45"},
       "*** The stack temperature must be greater than 0.",
       23,
       kUnusualInputCount,
       0},
      {{"N", "30", "N", "N", "40", "N"},
       "That is a very LOW stack temperature.",
       13,
       kUnusualStackTemperature,
       kLow},
      {{"Y", "N", "151", "N"}, "That is a very HIGH stack temperature.", 13, kUnusualStackTemperature, kHigh},
      {{"Y", "N", "150"}, "", 13, kUnusualStackTemperature, kHigh},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers[1] + " " + c.answers.back());
    VirtualScreen local(c.answers);
    run.terminal = &local;
    // Counters and record start afresh for each case: an old mark could satisfy the check below,
    // and temperatures already present would suppress the questions.
    run.problem.unusual = {};
    stack = StackRecord();
    GetTemperatures(run, 1, &stack);
    EXPECT_EQ(local.answersLeft(), 0u);
    bool shown = false;
    for (const auto& shot : local.snapshots()) {
      const std::string text(TrimRight(shot.rows[c.row].substr(9)));
      // With no expected text, a warning of either kind counts as shown, and the check after the
      // loop then requires that there was none.
      shown = shown || (c.shown.empty() ? text.starts_with("That is a very") : text == c.shown);
    }
    EXPECT_EQ(shown, !c.shown.empty()) << c.shown;
    if (c.flag != kUnusualInputCount) {
      EXPECT_EQ(run.problem.unusual[c.flag][c.side], c.shown.empty() ? 0 : 1);
    }
  }
  // The last local screen is gone by now, so the run must point at the fixture's own screen again.
  run.terminal = &screen;
}

TEST_F(TemperaturesTest, SeveralStacksNameTheStackOnTheStackScreenAndItsReportLine) {
  run.problem.stackCount = 12;
  Get({"Y", "Y"}, 12);
  EXPECT_EQ(Shown(0, 3), "");  // the air screen has no heading
  EXPECT_EQ(Shown(1, 3), "ENTER DATA FOR STACK  12.");
  // A temperature of -1 means not yet given. Only the stack is reset, so the second call skips the
  // air question and adds three report lines to the first four.
  stack.stackTemperature = -1.0f;
  Get({"N", "80"}, 12);
  const auto lines = Report();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(TrimRight(lines[3]), "        Default stack temperature used (55.0 degrees F). Stack 12.");
  EXPECT_EQ(TrimRight(lines[5]), "        Default stack temperature not used. Stack 12.");
  EXPECT_EQ(TrimRight(lines[6]), "        Stack temperature  80.0 (degrees F).");
}

TEST_F(TemperaturesTest, SameBuildingDoesNothing) {
  stack.sameBuilding = 1;
  Get({});
  EXPECT_TRUE(screen.snapshots().empty());
  EXPECT_EQ(stack.airTemperature, -1.0f);
  // The densities stay at zero too: the call returns before the computation, unlike in the next
  // test.
  EXPECT_EQ(stack.airDensity, 0.0f);
  EXPECT_EQ(stack.stackGasDensity, 0.0f);
  EXPECT_TRUE(Report().empty());
}

TEST_F(TemperaturesTest, GivenTemperaturesAndLowerLevelsOnlyRecomputeTheDensities) {
  stack.airTemperature = 40.0f;
  stack.stackTemperature = 100.0f;
  Get({});
  EXPECT_EQ(stack.airDensity, HandAirDensity(40.0f));
  EXPECT_EQ(stack.stackGasDensity, HandAirDensity(40.0f) * 500.0f / 560.0f);
  StackRecord fresh;
  run.problem.currentLevel = 3;
  GetTemperatures(run, 1, &fresh);
  EXPECT_TRUE(screen.snapshots().empty());
  EXPECT_EQ(fresh.airTemperature, -1.0f);
  // Without questions the air temperature stays -1, and the density is still computed from it,
  // using 459 degrees R.
  EXPECT_EQ(fresh.airDensity, HandAirDensity(-1.0f));
  EXPECT_TRUE(Report().empty());
}

}  // namespace
}  // namespace talven
