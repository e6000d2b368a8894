/*
 * Drives the site data dialogue, EnterSiteData, with scripted answers and checks which questions
 * appear and in what order, what the stack records hold, which unusual-input flags are set and
 * what the report says. Enter sets the level, queues the answers and runs the dialogue;
 * QuestionsSeen then turns the screen transcript into a list of question keys. In a stack record
 * -1 stands for a value not given, and a later pass asks only for what is still missing at its
 * level. Stack records must therefore be in place before the dialogue runs. The wake rule behind
 * the building questions is also tested on its own.
 */
#include "dialogs/site_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "console/virtual_screen.h"
#include "report/number_text.h"
#include "run/text_format.h"
#include "tests/harness/run_fixture.h"

namespace talven {
namespace {

// A run in a temporary directory with one default stack record and a
// report file.
struct SiteDataTest : ::testing::Test, testing::RunFixture {
  // The stack record is made in the body because it needs the RunFixture base, which is complete
  // by then. Tests with more stacks call DefaultStacks again with their own count.
  SiteDataTest() : RunFixture({.report = testing::ReportStart::kOpen}) { DefaultStacks(1); }
  // Runs the dialogue at `level` with the answers; all must be used.
  void Enter(int level, const std::vector<std::string>& answers) {
    // The dialogue reads the level from the run, so it has to be set before the call.
    run.problem.currentLevel = level;
    // Answers go to the fixture's one screen, so a second Enter in the same test adds to the same
    // transcript and snapshots.
    screen.AddAnswers(answers);
    EnterSiteData(run);
    // An answer left over means that the dialogue asked fewer questions than the script provides
    // for.
    EXPECT_EQ(screen.answersLeft(), 0u);
  }
};

// The questions, recognised by a text of their screens.
const std::vector<std::pair<std::string, std::string>>& QuestionTexts() {
  // Each text must occur in the screens of its own question only, because QuestionsSeen tests
  // every line against all of them. The distance text is the prompt line shared by both forms of
  // that question, on the same building or apart.
  static const std::vector<std::pair<std::string, std::string>> texts = {
      {"release", "Please type in a value for the RELEASE HEIGHT (meters):"},
      {"building", "Please type in a value for the BUILDING HEIGHT (meters):"},
      {"same", "Are the source and the receptor on the SAME BUILDING?"},
      {"diameter", "Please type in a value for the STACK DIAMETER (meters):"},
      {"meteorology", "Do you wish to put in a WIND ROSE for the 16 directions?"},
      {"distance", "from the SOURCE to the RECEPTOR (meters):"},
      {"width", "Please type in a value for the BUILDING WIDTH (meters):"},
      {"length", "Please type in a value for the BUILDING LENGTH (meters):"},
      {"flow", "The default value for the VOLUMETRIC FLOW RATE"},
      {"directions", "Do you want to input the STACK DISTANCES from a FILE"},
  };
  return texts;
}

// The questions in the order the user saw them (a question shown again
// right after itself counts once).
std::vector<std::string> QuestionsSeen(const VirtualScreen& screen, size_t from = 0) {
  // The parameter `from` is a transcript index. A test that runs two passes notes the size after
  // the first and passes it here to see only the second.
  std::vector<std::string> seen;
  for (size_t i = from; i < screen.transcript().size(); ++i) {
    const std::string& line = screen.transcript()[i];
    for (const auto& [key, text] : QuestionTexts()) {
      // Only neighbouring repeats are merged: release, release, building gives two keys, but
      // release, building, release gives three. A question redrawn after a warning thus counts
      // once, while a return to an earlier question stays visible.
      if (line.find(text) != std::string::npos && (seen.empty() || seen.back() != key)) seen.push_back(key);
    }
  }
  return seen;
}

// Whether the user was shown a text.
bool Saw(const VirtualScreen& screen, std::string_view text) {
  for (const std::string& line : screen.transcript()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// Each key is followed by a blank, the last one too, so a literal to compare with must end in a
// blank. Comparing one string makes a failure show both question orders whole.
std::string Join(const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& key : keys) out += key + " ";
  return out;
}

// The limit belongs to the wake: over a 5 m building it is 2.5 * 5 = 12.5 m, so 12.5 is inside and
// 12.6 outside.
TEST(BuildingWake, ReleaseHeightUpToTwoAndAHalfBuildingHeights) {
  struct Case {
    float release, building;
    bool wake;
  };
  const Case cases[] = {
      {10.0f, 5.0f, true},   {12.5f, 5.0f, true}, {12.6f, 5.0f, false},
      {20.0f, 5.0f, false},  {0.0f, 5.0f, false},  // a ground-level release is never in the wake
      {10.0f, -1.0f, false},                       // nor is a stack whose building height is not given
      {1.0f, 12.0f, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InBuildingWake(c.release, c.building), c.wake) << c.release << " over " << c.building;
  }
}

// The expected question list of each case does two jobs: it builds the answer script and it is
// compared with what the screen showed. A question that is missing, added or out of order
// therefore upsets the comparison or leaves answers unused.
TEST_F(SiteDataTest, FirstPassAsksWhatTheSituationNeeds) {
  // The answers each question gets here; none of them warns.
  const std::map<std::string, std::vector<std::string>> answerOf = {
      {"building", {"5"}}, {"diameter", {"1"}}, {"distance", {"100"}},
      {"width", {"10"}},   {"length", {"20"}},  {"flow", {"Y"}},
  };
  // Answers to the directions question: K, then one distance for each of the 16 wind directions,
  // then the review. The file name that follows is added per case.
  std::vector<std::string> directions = {"K"};
  for (int p = 0; p < 16; ++p) directions.push_back("100");
  directions.push_back("Y");  // the review
  struct Case {
    const char* situation;
    int level;
    std::string release;   // release height answer
    std::string same;      // same-building answer, "" when not asked
    std::string windRose;  // meteorology answer at Level 4
    std::vector<std::string> expected;
  };
  // The building height is 5, so a release of 10 is in the wake and 20 is not. Same building,
  // width and, with a wind rose, length are asked only in the wake. Diameter and flow go together:
  // for a shared building at any level listed, and outside the wake only at Level 4. A wind rose
  // replaces the single distance by the directions, except on the same building, where both are
  // asked.
  const Case cases[] = {
      {"ground level", 2, "0", "", "", {"release", "distance"}},
      {"ground level", 4, "0", "", "N", {"release", "meteorology", "distance"}},
      {"ground level, wind rose", 4, "0", "", "Y", {"release", "meteorology", "directions"}},
      {"not in the wake", 3, "20", "", "", {"release", "building", "distance"}},
      {"not in the wake",
       4,
       "20",
       "",
       "N",
       {"release", "building", "diameter", "meteorology", "distance", "flow"}},
      {"not in the wake, wind rose",
       4,
       "20",
       "",
       "Y",
       {"release", "building", "diameter", "meteorology", "flow", "directions"}},
      {"wake, apart", 2, "10", "N", "", {"release", "building", "same", "distance", "width"}},
      {"wake, apart", 4, "10", "N", "N", {"release", "building", "same", "meteorology", "distance", "width"}},
      {"wake, apart, wind rose",
       4,
       "10",
       "N",
       "Y",
       {"release", "building", "same", "meteorology", "width", "length", "directions"}},
      {"wake, same building",
       3,
       "10",
       "Y",
       "",
       {"release", "building", "same", "diameter", "distance", "width", "flow"}},
      {"wake, same building",
       4,
       "10",
       "Y",
       "N",
       {"release", "building", "same", "diameter", "meteorology", "distance", "width", "flow"}},
      {"wake, same building, wind rose",
       4,
       "10",
       "Y",
       "Y",
       {"release", "building", "same", "diameter", "meteorology", "distance", "width", "length", "flow",
        "directions"}},
  };
  int file = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.situation) + " at level " + std::to_string(c.level));
    // All cases share one run, so the values stored by the case before must be cleared; otherwise
    // their questions would be skipped.
    DefaultStacks(1);
    // Cases below Level 4 never reach the meteorology question, yet expect 0 here, so a 1 from an
    // earlier case must not remain.
    run.problem.windRoseFlag = 0;
    std::vector<std::string> answers;
    for (const std::string& key : c.expected) {
      if (key == "release") {
        answers.push_back(c.release);
        if (c.release == "0") answers.insert(answers.end(), {"N", "N"});  // kept, not from a building
      } else if (key == "same") {
        answers.push_back(c.same);
      } else if (key == "meteorology") {
        answers.push_back(c.windRose);
      } else if (key == "directions") {
        answers.insert(answers.end(), directions.begin(), directions.end());
        // The counter gives each case a file name of its own in the shared run.
        answers.push_back("DIST" + std::to_string(++file) + ".DAT");
      } else {
        // at() throws for a key without answers, so a misspelt key in the table fails at once
        // instead of shifting the later answers.
        answers.insert(answers.end(), answerOf.at(key).begin(), answerOf.at(key).end());
      }
    }
    // A fresh screen per case keeps the transcript to that case, so QuestionsSeen can start from
    // the beginning.
    VirtualScreen local(answers);
    run.terminal = &local;
    run.problem.currentLevel = c.level;
    EnterSiteData(run);
    EXPECT_EQ(Join(QuestionsSeen(local)), Join(c.expected));
    EXPECT_EQ(local.answersLeft(), 0u);
    EXPECT_EQ(run.problem.windRoseFlag, c.windRose == "Y" ? 1 : 0);
    const StackRecord stack = Stack(1);
    const bool lengthAsked = std::find(c.expected.begin(), c.expected.end(), "length") != c.expected.end();
    const bool widthAsked = std::find(c.expected.begin(), c.expected.end(), "width") != c.expected.end();
    // With width 10 and length 20 the smaller is 10; when only the width is asked it is taken
    // alone, also 10. Without either, the field keeps its -1.
    EXPECT_EQ(stack.smallerBuildingDimension, lengthAsked ? 10.0f : widthAsked ? 10.0f : -1.0f);
    EXPECT_EQ(stack.buildingLength, lengthAsked ? 20.0f : -1.0f);
    if (c.windRose == "Y") {
      EXPECT_EQ(stack.directionDistance[0], 100.0f);
    }
  }
  // The last local screen is gone once the loop ends, so the run must point to the fixture's
  // screen again.
  run.terminal = &screen;
}

// The reverse of the table above, where the width was the smaller: here the length, 12 against 30,
// has to win.
TEST_F(SiteDataTest, SmallerBuildingDimensionIsTheSmallerOfWidthAndLength) {
  // In the wake, apart, with a wind rose: width 30, length 12.
  std::vector<std::string> answers = {"10", "5", "N", "Y", "30", "12", "K"};
  for (int p = 0; p < 16; ++p) answers.push_back("100");
  answers.insert(answers.end(), {"Y", "SIDES.DAT"});
  Enter(4, answers);
  const StackRecord stack = Stack(1);
  EXPECT_EQ(stack.buildingWidth, 30.0f);
  EXPECT_EQ(stack.buildingLength, 12.0f);
  EXPECT_EQ(stack.smallerBuildingDimension, 12.0f);
  EXPECT_EQ(stack.receptorDistance, -1.0f);  // not asked with a wind rose
}

TEST_F(SiteDataTest, ReportLinesOfTheAnsweredQuestions) {
  // Release height 25.7 and building height 11 (in the wake), on the same
  // building, diameter 0.5, distance 50, width 1500 (WIDE, kept), flow default.
  Enter(2, {"25.7", "11", "Y", "0.5", "50", "1500", "N", "Y"});
  const StackRecord stack = Stack(1);
  // The record keeps the fraction that the report drops: 25.7 is stored, 25 is printed.
  EXPECT_EQ(stack.releaseHeight, 25.7f);
  EXPECT_EQ(stack.buildingHeight, 11.0f);
  EXPECT_EQ(stack.sameBuilding, 1);
  EXPECT_EQ(stack.stackDiameter, 0.5f);
  EXPECT_EQ(stack.receptorDistance, 50.0f);
  EXPECT_EQ(stack.buildingWidth, 1500.0f);
  EXPECT_EQ(stack.smallerBuildingDimension, 1500.0f);
  // No rate was typed; accepting the default stores 0.3 in the record.
  EXPECT_EQ(stack.flowRate, 0.3f);
  EXPECT_EQ(run.problem.unusual[kUnusualBuildingWidth][kHigh], 1);
  const std::vector<std::string> expected = {
      " ", "        Release height 25 meters.",
      " ", "        Building height 11 meters.",
      " ", "        The source and receptor are on the same building.",
      " ", "        Stack diameter  0.50 meters.",
      " ", "        Distance from the source to the receptor is  50 meters.",
      " ", "        Building width 1500 meters.",
      " ", "        Default volumetric flow rate from the stack used (0.3 cu m/sec).",
  };
  const auto lines = Report();
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    // A blank report line is a single space and is compared as it stands; text lines are compared
    // in the form Fit gives for 78 columns.
    EXPECT_EQ(lines[i], expected[i] == " " ? expected[i] : Fit(expected[i], 78)) << i;
  }
}

// The wake of a 1200 m building ends at 2.5 * 1200 = 3000 m, below the release, so only the
// distance is still asked; its N keeps 2000 m after a warning.
TEST_F(SiteDataTest, HeightsOfAThousandMetersOrMoreAreReportedInFull) {
  // 3500 m release height (HIGH, kept) from a 1200 m building (TALL, kept):
  // not in the wake.
  Enter(2, {"3500", "N", "1200", "N", "2000", "N"});
  const auto lines = Report();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1], Fit("        Release height 3500 meters.", 78));
  EXPECT_EQ(lines[3], Fit("        Building height 1200 meters.", 78));
}

TEST_F(SiteDataTest, NotOnTheSameBuildingIsReported) {
  Enter(2, {"10", "5", "N", "100", "10"});
  const auto lines = Report();
  // Five answered questions, each reported as a blank line and a text line, make 10 lines; the
  // third text is at index 5.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[5], Fit("        The source and receptor are not on the same building.", 78));
  // 0 is a given "no", distinct from the -1 of a question that was not asked.
  EXPECT_EQ(Stack(1).sameBuilding, 0);
}

TEST_F(SiteDataTest, GroundLevelReleaseAsksNoBuildingQuestionsAndReportsNoHeight) {
  Enter(3, {"0", "N", "N", "100"});
  const StackRecord stack = Stack(1);
  EXPECT_EQ(stack.releaseHeight, 0.0f);
  EXPECT_EQ(stack.buildingHeight, -1.0f);
  EXPECT_EQ(stack.sameBuilding, -1);
  EXPECT_EQ(stack.stackDiameter, -1.0f);
  EXPECT_EQ(stack.flowRate, -1.0f);
  const auto lines = Report();
  // Only the distance is reported, so a release height of 0 leaves neither a text line nor its
  // blank line.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], Fit("        Distance from the source to the receptor is 100 meters.", 78));
}

TEST_F(SiteDataTest, LowerStackScreenChangesBothHeightsAndRestoresTheirFlags) {
  // A flag of an earlier stack stays; this stack's own warnings on the
  // changed values go.
  run.problem.unusual[kUnusualReleaseHeight][kHigh] = 1;
  // Release height 1 (LOW, kept), building 12: lower-stack screen, change;
  // release height 10, building 12: lower again, keep.
  Enter(2, {"1", "N", "12", "Y", "10", "12", "N", "N", "100", "15"});
  // The LOW flag came from the replaced height of 1 m, so it returns to its earlier 0, while the
  // HIGH flag set beforehand must survive. Clearing both sides would lose the earlier stack's
  // warning.
  EXPECT_EQ(run.problem.unusual[kUnusualReleaseHeight][kLow], 0);
  EXPECT_EQ(run.problem.unusual[kUnusualReleaseHeight][kHigh], 1);
  const StackRecord stack = Stack(1);
  EXPECT_EQ(stack.releaseHeight, 10.0f);
  EXPECT_EQ(stack.buildingHeight, 12.0f);
  // The lower-stack screen as it waits for the first yes/no (answer 4).
  const auto& shot = screen.snapshots().at(3);
  const std::string heights =
      "STACK height = " + FormatNumber(1.0f, 0) + "   BUILDING height = " + FormatNumber(12.0f, 0);
  // Pins the number form, ten characters wide with a trailing point, so that the comparison with
  // the screen does not rest on FormatNumber alone.
  EXPECT_EQ(heights, "STACK height =         1.   BUILDING height =        12.");
  EXPECT_EQ(shot.rows[5].substr(9, 71), Fit(heights, 71));
  EXPECT_EQ(TrimRight(shot.rows[7].substr(9)), "The STACK is lower than the BUILDING.");
  EXPECT_EQ(TrimRight(shot.rows[8].substr(9)), "This is possible but unlikely.");
  EXPECT_EQ(TrimRight(shot.rows[9].substr(9)), "Do you want to CHANGE these values?");
  EXPECT_EQ(shot.cursorRow, 11);
  // Only the final heights are reported.
  const auto lines = Report();
  // The rejected pair, 1 and 12, must leave no lines, so the heights can be reported only after
  // the lower-stack screen is settled.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1], Fit("        Release height 10 meters.", 78));
  EXPECT_EQ(lines[3], Fit("        Building height 12 meters.", 78));
}

TEST_F(SiteDataTest, ShortBuildingWarnsUnderAReleaseAboveGround) {
  // 2.4 m building under a 10 m release (not in the wake): SHORT, kept.
  Enter(2, {"10", "2.4", "N", "100"});
  EXPECT_EQ(run.problem.unusual[kUnusualBuildingHeight][kLow], 1);
  EXPECT_TRUE(Saw(screen, "That is a very SHORT building."));
  EXPECT_EQ(Stack(1).buildingHeight, 2.4f);
}

TEST_F(SiteDataTest, ShortBuildingAfterChangingToAGroundLevelReleaseDoesNotWarn) {
  // Release 10 under a 12 m building; changed to a ground-level release,
  // the building height 2.4 is asked again without the SHORT warning and the
  // lower-stack screen is kept.
  Enter(2, {"10", "12", "Y", "0", "N", "N", "2.4", "N", "100"});
  EXPECT_EQ(run.problem.unusual[kUnusualBuildingHeight][kLow], 0);
  const StackRecord stack = Stack(1);
  EXPECT_EQ(stack.releaseHeight, 0.0f);
  EXPECT_EQ(stack.buildingHeight, 2.4f);
  EXPECT_FALSE(Saw(screen, "SHORT building"));
}

TEST_F(SiteDataTest, LevelTwoThenLevelFourAsksDiameterAndFlowOnlyAtLevelFour) {
  Enter(2, {"20", "5", "100"});
  EXPECT_EQ(Stack(1).stackDiameter, -1.0f);
  EXPECT_EQ(Stack(1).flowRate, -1.0f);
  const size_t levelTwoLines = Report().size();
  // Marks where the second pass begins in the transcript, as both passes use the same screen.
  const size_t levelTwoShown = screen.transcript().size();
  // Diameter 1, no wind rose, default flow refused, flow 2. Release, building and distance are
  // already in the record and are not asked again.
  Enter(4, {"1", "N", "N", "2"});
  EXPECT_EQ(Join(QuestionsSeen(screen, levelTwoShown)), "diameter meteorology flow ");
  const StackRecord stack = Stack(1);
  EXPECT_EQ(stack.stackDiameter, 1.0f);
  EXPECT_EQ(stack.flowRate, 2.0f);
  EXPECT_EQ(stack.receptorDistance, 100.0f);
  const auto lines = Report();
  const std::vector<std::string> added(lines.begin() + static_cast<long>(levelTwoLines), lines.end());
  // A blank and the diameter, then a blank and the two flow lines; the meteorology answer adds
  // nothing to the report.
  ASSERT_EQ(added.size(), 5u);
  EXPECT_EQ(added[1], Fit("        Stack diameter  1.00 meters.", 78));
  EXPECT_EQ(added[3], Fit("        Default volumetric flow rate from the stack not used.", 78));
  EXPECT_EQ(added[4], Fit("        Volumetric flow rate is  2.000 cu m/sec.", 78));
}

TEST_F(SiteDataTest, StackHeadingsOnScreenAndInTheReportWithTenStacks) {
  DefaultStacks(10);
  // Stacks 1 to 9 have all they need at Level 2; stack 10 does not.
  StackRecord done;
  done.releaseHeight = 0.0f;
  done.receptorDistance = 80.0f;
  // A ground-level release needs only its distance at Level 2, so these nine stacks are passed
  // over and the first screen shown belongs to stack 10.
  for (int s = 1; s <= 9; ++s) PutStack(s, done);
  Enter(2, {"25.7", "5", "100"});
  const auto& first = screen.snapshots().at(0);
  EXPECT_EQ(TrimRight(first.rows[2].substr(9)), "ENTER DATA FOR STACK  10.");
  const auto& building = screen.snapshots().at(1);
  EXPECT_EQ(TrimRight(building.rows[3].substr(9)), "ENTER DATA FOR STACK  10.");
  const std::vector<std::string> expected = {
      " ", "        SITE DATA FOR STACK 10.",
      " ", "            Release height 25 meters.",
      " ", "            Building height 5 meters.",
      " ", "            Distance from the source to the receptor is 100 meters.",
  };
  const auto lines = Report();
  // The heading comes once, before the first of the three answers, and the lines under it are
  // indented by 12 instead of 8.
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], expected[i] == " " ? expected[i] : Fit(expected[i], 78)) << i;
  }
}

TEST_F(SiteDataTest, EachStackGetsItsHeadingBeforeItsFirstLine) {
  DefaultStacks(2);
  // Stack 1 takes 0, N, N, 30; stack 2 takes 10, 5, N, 40, 10. One answer too many or too few for
  // the first would shift those of the second.
  Enter(2, {"0", "N", "N", "30", "10", "5", "N", "40", "10"});
  const auto lines = Report();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[1], Fit("        SITE DATA FOR STACK 1.", 78));
  EXPECT_EQ(lines[3], Fit("            Distance from the source to the receptor is  30 meters.", 78));
  EXPECT_EQ(lines[5], Fit("        SITE DATA FOR STACK 2.", 78));
  EXPECT_EQ(Stack(1).receptorDistance, 30.0f);
  EXPECT_EQ(Stack(2).receptorDistance, 40.0f);
  EXPECT_EQ(Stack(2).buildingWidth, 10.0f);
}

TEST_F(SiteDataTest, MeteorologyQuestionIsAskedOncePerPass) {
  DefaultStacks(2);
  // Both stacks at ground level with their distances: only the meteorology
  // question is left at Level 4, and it is asked for the first stack only.
  StackRecord done;
  done.releaseHeight = 0.0f;
  done.receptorDistance = 80.0f;
  PutStack(1, done);
  PutStack(2, done);
  Enter(4, {"N"});
  EXPECT_EQ(Join(QuestionsSeen(screen)), "meteorology ");
  EXPECT_EQ(run.problem.windRoseFlag, 0);
  // With nothing to report for either stack, no stack heading is written either.
  EXPECT_TRUE(Report().empty());
  // A second Level 4 pass asks it again.
  Enter(4, {"N"});
  // One snapshot per answer: the second pass asked exactly one question more, although the flag
  // had been answered before.
  EXPECT_EQ(screen.snapshots().size(), 2u);
}

}  // namespace
}  // namespace talven
