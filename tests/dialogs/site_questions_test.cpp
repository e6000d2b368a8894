/*
 * Tests the single questions of the site data dialogue one at a time, without the logic that
 * decides when to ask them. Most tests are tables: each case builds its own screen from scripted
 * answers, points the run at it, calls the question through Ask, and compares the returned value,
 * the snapshots, the flags or the report lines. A snapshot shows the screen as it waits for one
 * answer, so snapshot n belongs to answer n, counted from 0. Tests that swap the run's terminal
 * must put the fixture's screen back, since their own screens end with each case.
 */
#include "dialogs/site_questions.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "console/virtual_screen.h"
#include "run/text_format.h"
#include "tests/harness/run_fixture.h"

namespace talven {
namespace {

// A run with a virtual screen and a report file in a temporary directory.
struct SiteQuestionsTest : ::testing::Test, testing::RunFixture {
  // No stack records are made: the questions hand their values back through a pointer, and stack
  // count and number are plain arguments.
  SiteQuestionsTest() : RunFixture({.report = testing::ReportStart::kOpen}) {}
};

// The distance question appears twice because its same-building argument changes the text and the
// rows of its screen.
enum class Question { kReleaseHeight, kDistanceApart, kDistanceSameBuilding, kWidth, kFlowRate };

// Gives the questions one common call so that a table can name them by value; stackCount above 1
// brings the stack heading and the deeper report indentation.
float Ask(talven::Run& run, Question question, int stackCount, int stackNumber) {
  // A question that stored nothing would return this -1, which none of the tables expects.
  float value = -1.0f;
  switch (question) {
    case Question::kReleaseHeight:
      AskReleaseHeight(run, stackCount, stackNumber, &value);
      break;
    case Question::kDistanceApart:
      AskReceptorDistance(run, stackCount, stackNumber, 0, &value);
      break;
    case Question::kDistanceSameBuilding:
      AskReceptorDistance(run, stackCount, stackNumber, 1, &value);
      break;
    case Question::kWidth:
      AskBuildingWidth(run, stackCount, stackNumber, &value);
      break;
    case Question::kFlowRate:
      AskFlowRate(run, stackCount, stackNumber, &value);
      break;
  }
  return value;
}

const char* Name(Question q) {
  switch (q) {
    case Question::kReleaseHeight:
      return "release height";
    case Question::kDistanceApart:
      return "distance";
    case Question::kDistanceSameBuilding:
      return "distance on the same building";
    case Question::kWidth:
      return "building width";
    case Question::kFlowRate:
      return "flow rate";
  }
  // Reached only by a value outside the enumerators, since the switch returns for each of them.
  return "";
}

// A hard limit gives the user no choice: the value is refused with a message and a bell, and the
// same question waits for another answer.
TEST_F(SiteQuestionsTest, HardLimitsRefuseWithTheirMessageAndAskAgain) {
  struct Case {
    Question question;
    std::vector<std::string> answers;  // the last one is accepted
    std::string message;
    float accepted;
  };
  // 0.05 m is refused although 0 is allowed, because 0 means a ground-level release. In the flow
  // rate case the leading N turns down the default, so that a rate has to be typed.
  const Case cases[] = {
      {Question::kReleaseHeight, {"-1", "10"}, "*** The release height may not be negative.", 10.0f},
      {Question::kReleaseHeight,
       {"0.05", "10"},
       "*** The release height must be 0 or greater than 0.1 meters.",
       10.0f},
      {Question::kDistanceApart, {"0", "50"}, "*** This distance must be greater than 0.", 50.0f},
      {Question::kDistanceApart, {"-3", "50"}, "*** This distance must be greater than 0.", 50.0f},
      {Question::kWidth, {"0.1", "10"}, "*** The building WIDTH must be greater than 0.1 meters.", 10.0f},
      {Question::kFlowRate, {"N", "0", "1"}, "*** The flow rate must be greater than 0.", 1.0f},
  };
  for (const Case& c : cases) {
    // The last answer is the accepted one, so the one before it is the refused value that names
    // the case. Every case therefore needs at least two answers.
    SCOPED_TRACE(std::string(Name(c.question)) + " " + c.answers[c.answers.size() - 2]);
    VirtualScreen local(c.answers);
    run.terminal = &local;
    EXPECT_EQ(Ask(run, c.question, 1, 1), c.accepted);
    // One refused value, one bell; the accepted answer must not ring.
    EXPECT_EQ(local.bellCount(), 1);
    EXPECT_EQ(local.answersLeft(), 0u);
    // The last snapshot was taken while waiting for the accepted answer, so the message is still
    // on the screen there.
    const auto& last = local.snapshots().back();
    EXPECT_EQ(TrimRight(last.rows[23].substr(9)), c.message);
  }
  run.terminal = &screen;
}

// A soft limit only warns: the value is kept if the user answers N, and the flag for its low or
// high side is set.
TEST_F(SiteQuestionsTest, SoftLimitsWarnSetTheirFlagAndKeepTheValueOnNo) {
  struct Case {
    Question question;
    std::string answer;
    int warningRow;  // -1: no warning expected
    std::string warning;
    UnusualInput flag;
    int side;
  };
  // Values come in pairs around the limits. Heights warn below 2.5 and above 100, distances below
  // 3 and above 500; the limit itself gives no warning. Apart from the flow rate, the warning row
  // is two below the question's prompt row, for example 8 and 10 for the release height.
  const Case cases[] = {
      {Question::kReleaseHeight, "0.1", 10, "That is a very LOW release height.", kUnusualReleaseHeight,
       kLow},
      {Question::kReleaseHeight, "2.4", 10, "That is a very LOW release height.", kUnusualReleaseHeight,
       kLow},
      {Question::kReleaseHeight, "2.5", -1, "", kUnusualReleaseHeight, kLow},
      {Question::kReleaseHeight, "100", -1, "", kUnusualReleaseHeight, kHigh},
      {Question::kReleaseHeight, "101", 10, "That is a very HIGH release height.", kUnusualReleaseHeight,
       kHigh},
      {Question::kDistanceApart, "2.9", 8, "That is a very SHORT distance.", kUnusualReceptor, kLow},
      {Question::kDistanceApart, "3", -1, "", kUnusualReceptor, kLow},
      {Question::kDistanceApart, "500", -1, "", kUnusualReceptor, kHigh},
      {Question::kDistanceApart, "501", 8, "That is a very LONG distance.", kUnusualReceptor, kHigh},
      {Question::kDistanceSameBuilding, "2", 13, "That is a very SHORT distance.", kUnusualReceptor, kLow},
      {Question::kDistanceSameBuilding, "600", 13, "That is a very LONG distance.", kUnusualReceptor, kHigh},
      {Question::kWidth, "2.9", 11, "That is a very NARROW building.", kUnusualBuildingWidth, kLow},
      {Question::kWidth, "100", -1, "", kUnusualBuildingWidth, kHigh},
      {Question::kWidth, "101", 11, "That is a very WIDE building.", kUnusualBuildingWidth, kHigh},
      {Question::kFlowRate, "0.09", 15, "That is a very SMALL flow rate.", kUnusualStackFlow, kLow},
      {Question::kFlowRate, "5", -1, "", kUnusualStackFlow, kHigh},
      {Question::kFlowRate, "5.5", 15, "That is a very LARGE flow rate.", kUnusualStackFlow, kHigh},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Name(c.question)) + " " + c.answer);
    // The run is shared by all cases, so a flag set by the case before would spoil the check that
    // the other side is 0.
    run.problem.unusual = {};
    std::vector<std::string> answers;
    // Answers come in the order asked: N to refuse the default flow rate, the value, then N to
    // keep it, the last only when a warning is due.
    if (c.question == Question::kFlowRate) answers.push_back("N");
    answers.push_back(c.answer);
    if (c.warningRow >= 0) answers.push_back("N");
    VirtualScreen local(answers);
    run.terminal = &local;
    const float value = Ask(run, c.question, 1, 1);
    EXPECT_EQ(local.answersLeft(), 0u);
    EXPECT_FLOAT_EQ(value, std::stof(c.answer));
    const int expectedFlag = c.warningRow >= 0 ? 1 : 0;
    EXPECT_EQ(run.problem.unusual[c.flag][c.side], expectedFlag);
    // `1 - side` reaches the opposite side only as long as kLow and kHigh are 0 and 1.
    EXPECT_EQ(run.problem.unusual[c.flag][1 - c.side], 0);
    if (c.warningRow >= 0) {
      // The N that keeps the value is the last answer, so the last snapshot shows the warning with
      // its yes/no question.
      const auto& atYesNo = local.snapshots().back();
      EXPECT_EQ(TrimRight(atYesNo.rows[c.warningRow].substr(9)), c.warning);
      EXPECT_EQ(TrimRight(atYesNo.rows[c.warningRow + 2].substr(9)), "Do you want to CHANGE it?");
      // The layout moves with the warning: the question is two rows below it and the input two
      // rows further, so a warning in row 10 has its cursor in row 14.
      EXPECT_EQ(atYesNo.cursorRow, c.warningRow + 4);
    }
  }
  run.terminal = &screen;
}

TEST_F(SiteQuestionsTest, ChangingAfterAWarningAsksAgainAndTheFlagStays) {
  screen.AddAnswers({"2", "Y", "50"});
  float distance = -1.0f;
  AskReceptorDistance(run, 1, 1, 0, &distance);
  EXPECT_EQ(distance, 50.0f);
  // The question itself does not take the flag back: 2 m set it, and it stays although 50 m was
  // finally accepted.
  EXPECT_EQ(run.problem.unusual[kUnusualReceptor][kLow], 1);
  // The prompt is asked again, and the warning is gone once answered.
  EXPECT_EQ(Shown(2, 5), "Please type in the DISTANCE");
  EXPECT_TRUE(Shown(2, 6).starts_with("from the SOURCE to the RECEPTOR (meters):"));
  // Read from the screen as it stands at the end, not from a snapshot; row 8 is where the SHORT
  // warning stood.
  EXPECT_EQ(screen.RowText(8), "");
}

// A release of 0 passes two yes/no questions, whether to change it and whether it is from a
// building, and needs N to both. A Y to either one leads back to the height prompt, but only the
// second counts as a refusal.
TEST_F(SiteQuestionsTest, GroundLevelReleaseIsAcceptedOnlyWhenNotFromABuilding) {
  // 0 kept, then from a building: refused; 0 again, changed: asked again;
  // 0 kept and not from a building: accepted without any further warning.
  screen.AddAnswers({"0", "N", "Y", "0", "Y", "0", "N", "N"});
  float height = -1.0f;
  AskReleaseHeight(run, 1, 1, &height);
  EXPECT_EQ(height, 0.0f);
  EXPECT_EQ(screen.answersLeft(), 0u);
  const auto& shots = screen.snapshots();
  // Snapshot 1 waits for the first N and snapshot 2 for the Y that says the release is from a
  // building.
  EXPECT_EQ(Shown(1, 10), "That is a GROUND-LEVEL release.");
  EXPECT_EQ(Shown(1, 12), "Do you want to CHANGE it?");
  EXPECT_EQ(Shown(2, 16), "Is this ground-level release from a building?");
  EXPECT_EQ(shots[2].cursorRow, 18);
  // Snapshot 3 is the height prompt after the refusal, with the three message lines at the bottom
  // of the screen.
  EXPECT_EQ(Shown(3, 21), "*** A ground-level release from a building is not allowed.");
  EXPECT_EQ(Shown(3, 22), "*** See the User's Guide for more information.");
  EXPECT_EQ(Shown(3, 23), "*** Please reenter the release height.");
  EXPECT_TRUE(Shown(3, 8).starts_with("Please type in a value for the RELEASE HEIGHT (meters):"));
  // Three zeros were typed but only the one from a building was refused, so the bell rang once.
  EXPECT_EQ(screen.bellCount(), 1);
  // The ground-level notice is not an unusual-input warning, so 0 sets neither the LOW nor the
  // HIGH flag.
  EXPECT_EQ(run.problem.unusual[kUnusualReleaseHeight], (std::array<int32_t, 2>{0, 0}));
  EXPECT_TRUE(Report().empty());  // the release height question reports nothing
}

TEST_F(SiteQuestionsTest, ScreensShowTheirLinesAndTheStackHeadingWithSeveralStacks) {
  struct Case {
    Question question;
    int stackCount;
    std::vector<ScreenLine> expected;  // at the first answer
    int promptRow;
  };
  // The stack number is 10 in every case, so only the stack count decides about the heading: with
  // 12 stacks it is shown, with 1 its row is blank. Empty texts in the table demand an empty row.
  const Case cases[] = {
      {Question::kReleaseHeight,
       12,
       {{2, "ENTER DATA FOR STACK  10."},
        {4, "I need the RELEASE HEIGHT."},
        {6, "See the User's Guide for the definition of release height."}},
       8},
      {Question::kReleaseHeight, 1, {{2, ""}, {4, "I need the RELEASE HEIGHT."}}, 8},
      {Question::kDistanceApart,
       12,
       {{3, "ENTER DATA FOR STACK  10."}, {5, "Please type in the DISTANCE"}, {7, ""}, {8, ""}},
       6},
      {Question::kDistanceSameBuilding,
       1,
       {{3, ""},
        {5, "I need the DISTANCE between the SOURCE and the RECEPTOR."},
        {7, "See the User's Guide for the definition of this distance,"},
        {8, "particularly when the source and receptor are on the same building."},
        {10, "Please type in the DISTANCE"}},
       11},
      {Question::kWidth,
       12,
       {{3, "ENTER DATA FOR STACK  10."},
        {5, "I need the building width."},
        {7, "See the User's Guide for definition of building width."}},
       9},
      {Question::kFlowRate,
       12,
       {{3, "ENTER DATA FOR STACK  10."},
        {5, "The default value for the VOLUMETRIC FLOW RATE"},
        {6, "from the stack is 0.3 cu m/sec."},
        {8, "Do you want to use the DEFAULT value?"}},
       10},
  };
  // Matched to the cases by position, so a case added above needs its prompt at the same place
  // here. The flow rate screen first asks a yes/no question, hence the different last entry.
  const std::string prompts[] = {"Please type in a value for the RELEASE HEIGHT (meters): ",
                                 "Please type in a value for the RELEASE HEIGHT (meters): ",
                                 "from the SOURCE to the RECEPTOR (meters): ",
                                 "from the SOURCE to the RECEPTOR (meters): ",
                                 "Please type in a value for the BUILDING WIDTH (meters): ",
                                 "Enter Y (YES) or N (NO): "};
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Name(c.question)) + " with stacks: " + std::to_string(c.stackCount));
    // 10 lies within the limits of the height, distance and width questions, so a single answer
    // completes each of them; the flow rate needs a Y instead.
    VirtualScreen local({c.question == Question::kFlowRate ? "Y" : "10"});
    run.terminal = &local;
    Ask(run, c.question, c.stackCount, 10);
    const auto& first = local.snapshots().at(0);
    for (const ScreenLine& line : c.expected) {
      // A row expected to be blank is checked from its first column, so stray text in the margin
      // would be found too; other rows are read from index 9, where the text begins.
      EXPECT_EQ(TrimRight(first.rows[line.row].substr(line.text.empty() ? 0 : 9)), line.text)
          << "row " << line.row;
    }
    // Only as many characters as the prompt has are compared; what follows on the row is left
    // unchecked.
    EXPECT_EQ(first.rows[c.promptRow].substr(9, prompts[i].size()), prompts[i]);
    EXPECT_EQ(first.cursorRow, c.promptRow);
    // The column follows the prompt's length with its trailing blank: the 25 characters of the
    // yes/no prompt put the cursor at 8 + 25 + 2 = 35.
    EXPECT_EQ(first.cursorColumn, 8 + static_cast<int>(prompts[i].size()) + 2);
    ++i;
  }
  run.terminal = &screen;
}

TEST_F(SiteQuestionsTest, ReportLinesOfDistanceWidthAndFlowRate) {
  struct Case {
    Question question;
    int stackCount;
    std::vector<std::string> answers;
    std::vector<std::pair<int, std::string>> lines;  // line index, text after the indentation
  };
  // Meters are cut, not rounded: 999.9 is reported as 999 and 25.7 as 25. Distances fill at least
  // three places, so 50 has an extra blank, while widths do not. Typing 0.3 after refusing the
  // default gives the same line as accepting it. The second N in the larger values keeps them
  // after a warning.
  const Case cases[] = {
      {Question::kDistanceApart,
       1,
       {"50"},
       {{0, " "}, {1, "Distance from the source to the receptor is  50 meters."}}},
      {Question::kDistanceApart,
       1,
       {"1500", "N"},
       {{1, "Distance from the source to the receptor is 1500 meters."}}},
      {Question::kDistanceApart,
       1,
       {"2.0E4", "N"},
       {{1, "Distance from the source to the receptor is 20000 meters."}}},
      {Question::kDistanceApart,
       1,
       {"2.5E5", "N"},
       {{1, "Distance from the source to the receptor is 250000 meters."}}},
      {Question::kDistanceApart,
       2,
       {"999.9", "N"},
       {{1, "Distance from the source to the receptor is 999 meters."}}},
      // A distance beyond the integers is printed as the number it is.
      {Question::kDistanceApart,
       1,
       {"1E38", "N"},
       {{1, "Distance from the source to the receptor is 99999996802856924650656260769173209088 meters."}}},
      {Question::kWidth, 1, {"25.7"}, {{1, "Building width 25 meters."}}},
      {Question::kWidth, 1, {"3E9", "N"}, {{1, "Building width 3000000000 meters."}}},
      {Question::kWidth, 1, {"5"}, {{1, "Building width 5 meters."}}},
      {Question::kWidth, 2, {"1500", "N"}, {{1, "Building width 1500 meters."}}},
      {Question::kFlowRate,
       1,
       {"Y"},
       {{1, "Default volumetric flow rate from the stack used (0.3 cu m/sec)."}}},
      {Question::kFlowRate,
       1,
       {"N", "0.3"},
       {{1, "Default volumetric flow rate from the stack used (0.3 cu m/sec)."}}},
      {Question::kFlowRate,
       2,
       {"N", "1.25"},
       {{1, "Default volumetric flow rate from the stack not used."},
        {2, "Volumetric flow rate is  1.250 cu m/sec."}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Name(c.question)) + " " + c.answers.back() + " stacks " +
                 std::to_string(c.stackCount));
    // The position of the case in the table numbers its report file, so each case has a file to
    // itself.
    std::string path = (dir.path() / ("R" + std::to_string(&c - cases) + ".LIS")).string();
    std::FILE* file = std::fopen(path.c_str(), "w");
    // Puts the case's file into the run and keeps the fixture's report file in `file` for the time
    // of the question.
    std::swap(file, run.report.file);
    VirtualScreen local(c.answers);
    run.terminal = &local;
    Ask(run, c.question, c.stackCount, 1);
    // The second swap comes before fclose, so the run gets its own report back and the case's file
    // is the one closed. Closing also writes out buffered text, which the reading below depends
    // on.
    std::swap(file, run.report.file);
    std::fclose(file);
    const std::vector<std::string> lines = testing::ReportLines(testing::ReadFile(path));
    // The last listed index fixes the total: a case ending in index 1 must have produced two
    // lines. The final line of a report must therefore always be listed, while earlier ones may be
    // left out.
    ASSERT_EQ(lines.size(), c.lines.back().first + 1u);
    // With two stacks only the indentation changes, from 8 to 12; the question writes no stack
    // heading into the report.
    const std::string indent(c.stackCount > 1 ? 12 : 8, ' ');
    for (const auto& [index, text] : c.lines) {
      EXPECT_EQ(lines[index], text == " " ? text : Fit(indent + text, 78)) << "line " << index;
    }
  }
  run.terminal = &screen;
}

TEST_F(SiteQuestionsTest, FlowRateNotUsedKeepsItsTwoLinesTogether) {
  // 59 lines on the page: the blank line makes 60, the "not used" line asks
  // for 2 and so starts a new page, taking the rate line with it.
  run.report.lineCount = 59;
  screen.AddAnswers({"N", "2"});
  float flow = -1.0f;
  AskFlowRate(run, 1, 1, &flow);
  const auto lines = Report();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], " ");
  // The form feed stands after the blank line, so the page changes between that blank and the
  // first text line. Two more lines follow it before the flow rate lines at 4 and 5.
  EXPECT_EQ(lines[1], "\f");
  EXPECT_EQ(lines[4], SiteReportLine(1, "Default volumetric flow rate from the stack not used."));
  EXPECT_EQ(lines[5], SiteReportLine(1, "Volumetric flow rate is  2.000 cu m/sec."));
}

TEST_F(SiteQuestionsTest, UnreadableAnswersShowTheNumberHelp) {
  screen.AddAnswers({"1X10-3", "12"});
  float width = -1.0f;
  AskBuildingWidth(run, 1, 1, &width);
  EXPECT_EQ(width, 12.0f);
  // An answer that is no number brings up help on how to write one, and the prompt stays in its
  // row for the next answer.
  EXPECT_EQ(Shown(1, 20), "*** The following are acceptable forms of putting in numbers:");
  EXPECT_TRUE(Shown(1, 9).starts_with("Please type in a value for the BUILDING WIDTH (meters):"));
}

// Checks the text helpers without a run: the fraction is cut off, so 0.5 becomes 0, and a count of
// 3 gives the same 12 blanks that the report lines have with two stacks.
TEST(SiteReportText, DigitCountAndIndentation) {
  EXPECT_EQ(MetersWithDigits(25.7f), "25");
  EXPECT_EQ(MetersWithDigits(0.5f), "0");
  EXPECT_EQ(MetersWithDigits(999.9f), "999");
  EXPECT_EQ(MetersWithDigits(1234.0f), "1234");  // in full, not cut to three digits
  EXPECT_EQ(SiteReportLine(1, "x"), Fit("        x", 78));
  EXPECT_EQ(SiteReportLine(3, "x"), Fit("            x", 78));
}

}  // namespace
}  // namespace talven
