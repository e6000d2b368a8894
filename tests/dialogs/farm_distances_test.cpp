/*
 * Runs the farm distance dialog on scripted answers and checks what it leaves behind: the stack
 * records, the report lines and the texts on the screen. Some tests call the number reader, the
 * single question or the report writer directly; the others use Enter, which runs the whole dialog
 * at one level. The virtual screen takes a snapshot each time an answer is read, so snapshot k
 * shows what stood there when answer k was given. Level 4 builds on the distances that Level 3
 * stored, so the order of the Enter calls matters, and farms already answered are not asked again.
 */
#include "dialogs/farm_distances.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "console/virtual_screen.h"
#include "run/text_format.h"
#include "tests/harness/run_fixture.h"

namespace talven {
namespace {

struct FarmDistancesTest : ::testing::Test, testing::RunFixture {
  FarmDistancesTest() : RunFixture({.report = testing::ReportStart::kOpen}) { DefaultStacks(1); }
  // Runs the dialog once at the given level. Answers add to the same screen and snapshots
  // accumulate over calls, so a test that calls this twice has to note the snapshot count in
  // between. An answer left over means that fewer questions came than the test expects.
  void Enter(int level, const std::vector<std::string>& answers) {
    run.problem.currentLevel = level;
    screen.AddAnswers(answers);
    EnterFarmDistances(run);
    EXPECT_EQ(screen.answersLeft(), 0u);
  }
};

// Report lines from `from` on without their trailing blanks (a blank line
// stays " ").
std::vector<std::string> Trimmed(const std::vector<std::string>& lines, size_t from) {
  std::vector<std::string> out;
  for (size_t i = from; i < lines.size(); ++i) {
    std::string line(TrimRight(lines[i]));
    out.push_back(line.empty() ? " " : line);
  }
  return out;
}

// Blanks count for nothing, so "1E 3" is 1000. The exponent may follow E, e or D, or just a sign:
// "1.5+2" is 1.5 x 10^2 = 150 and "15-1" is 15 x 10^-1 = 1.5. A field without digits, an exponent
// without digits, a second point, a comma or a value beyond single precision (1E99) is refused. A
// negative number is read; refusing it is left to the dialog.
TEST(FarmNumber, TwelveCharacterFieldForms) {
  struct Case {
    const char* field;
    bool ok;
    float value;
  };
  const Case cases[] = {
      {"100", true, 100.0f},      {"  1 0 0     ", true, 100.0f},
      {"99.9", true, 99.9f},      {"1.0E6", true, 1.0E6f},
      {"1.0e6", true, 1.0E6f},    {"1.5D2", true, 150.0f},
      {"1.5+2", true, 150.0f},    {"15-1", true, 1.5f},
      {"1E 3", true, 1000.0f},    {"-5", true, -5.0f},
      {"+.5", true, 0.5f},        {"0.0005", true, 0.0005f},
      {"7.", true, 7.0f},         {"", false, 0},
      {"            ", false, 0}, {"abc", false, 0},
      {"1,000", false, 0},        {"1.0.0", false, 0},
      {"1E", false, 0},           {".", false, 0},
      {"E5", false, 0},           {"1X10-3", false, 0},
      {"1E99", false, 0},         {"12a", false, 0},
  };
  for (const Case& c : cases) {
    // The start value occurs in no case, so the check after a refused field shows that the output
    // was left untouched.
    float value = -7.0f;
    // Fit brings the text to the 12 characters of the field, so the reader also has to cope with
    // the blanks behind the number.
    EXPECT_EQ(ReadFarmNumber(Fit(c.field, 12), &value), c.ok) << "'" << c.field << "'";
    if (c.ok) {
      EXPECT_FLOAT_EQ(value, c.value) << "'" << c.field << "'";
    } else {
      EXPECT_EQ(value, -7.0f) << "'" << c.field << "'";
    }
  }
}

TEST_F(FarmDistancesTest, AnswersToOneFarmQuestion) {
  // Each case gives the answers, whether the receptor is on the same building, and the distance,
  // home flag and two unusual-value flags expected afterwards.
  struct Case {
    std::vector<std::string> answers;
    int sameBuilding;
    float distance;
    int home;
    int closeFlag, farFlag;
  };
  // The limits themselves are ordinary: 100 and 5000 pass without a question, while 99.9 and
  // 5000.5 raise a flag and ask whether to change the value, where N keeps it. A kept 0.0005 is
  // stored as 0 with the home flag set. On the same building, H or 0 brings a change question too,
  // but raises no flag.
  const Case cases[] = {
      {{"h"}, 0, 0.0f, 1, 0, 0},
      {{"Home"}, 0, 0.0f, 1, 0, 0},
      {{"99.9", "N"}, 0, 99.9f, 0, 1, 0},
      {{"99.9", "Y", "300"}, 0, 300.0f, 0, 1, 0},  // the flag stays after the change
      {{"100"}, 0, 100.0f, 0, 0, 0},
      {{"5000"}, 0, 5000.0f, 0, 0, 0},
      {{"5000.5", "N"}, 0, 5000.5f, 0, 0, 1},
      {{"0.0005", "N"}, 0, 0.0f, 1, 1, 0},  // kept: a farm at home
      {{"0"}, 0, 0.0f, 1, 0, 0},
      {{"1.0E6", "N"}, 0, 1.0E6f, 0, 0, 1},
      {{"", "abc", "-5", "250"}, 0, 250.0f, 0, 0, 0},
      {{" h"}, 0, 0.0f, 0, 0, 0},  // not a first-character H: asked again below
      {{"H", "N"}, 1, 0.0f, 1, 0, 0},
      {{"0", "Y", "400"}, 1, 400.0f, 0, 0, 0},
      {{"50", "N"}, 1, 50.0f, 0, 1, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> answers = c.answers;
    // The leading blank makes " h" neither an H nor a number, so the question comes again. The
    // answer 120 is added for it, and the distance and home flag checks below use 120 and 0 in
    // place of the values in the table.
    const bool blankH = answers[0] == " h";
    if (blankH) answers.push_back("120");
    SCOPED_TRACE("'" + answers[0] + "' same building " + std::to_string(c.sameBuilding));
    VirtualScreen local(answers);
    // A screen of its own for each case makes the count of answers left belong to that case alone.
    run.terminal = &local;
    // A flag outlives a change of the value, so without this reset one case's flag would show up
    // in the next.
    run.problem.unusual = {};
    // Both outputs start at -1, a value no case expects, so a result that is not written cannot
    // pass.
    float distance = -1.0f;
    int32_t home = -1;
    AskFarmDistance(run, "VEGETABLES", kUnusualVegetableFarm, c.sameBuilding, &distance, &home);
    EXPECT_EQ(local.answersLeft(), 0u);
    EXPECT_EQ(distance, blankH ? 120.0f : c.distance);
    EXPECT_EQ(home, blankH ? 0 : c.home);
    EXPECT_EQ(run.problem.unusual[kUnusualVegetableFarm][kLow], c.closeFlag);
    EXPECT_EQ(run.problem.unusual[kUnusualVegetableFarm][kHigh], c.farFlag);
  }
  // The last local screen no longer exists here; the run must not keep pointing to it.
  run.terminal = &screen;
}

TEST_F(FarmDistancesTest, QuestionScreensAndMessages) {
  // Four answers give four snapshots: the first question, the number forms after the empty answer,
  // the range message after -5, and the short-distance question after 99. N then keeps the 99.
  screen.AddAnswers({"", "-5", "99", "N"});
  float distance = -1.0f;
  int32_t home = -1;
  AskFarmDistance(run, "MILK and MEAT", kUnusualMilkMeatFarm, 0, &distance, &home);
  const auto& first = screen.snapshots()[0];
  EXPECT_EQ(TrimRight(first.rows[13].substr(9)), "Please type in the distance from the SOURCE to");
  const std::string prompt = "the FARM producing MILK and MEAT (meters, \"H\" if at Home): ";
  // The comparison covers exactly the prompt's length, because the prompt ends in a blank that
  // trimming would remove.
  EXPECT_EQ(first.rows[14].substr(9, prompt.size()), prompt);
  EXPECT_EQ(first.cursorColumn, 8 + static_cast<int>(prompt.size()) + 2);
  EXPECT_EQ(Shown(1, 20), "*** The following are acceptable forms of putting in numbers:");
  EXPECT_EQ(Shown(2, 23), "*** The distance must not be less than 0.");
  EXPECT_EQ(Shown(3, 16), "That is a very SHORT distance.");
  EXPECT_EQ(Shown(3, 18), "Do you want to CHANGE it?");
  EXPECT_EQ(screen.snapshots()[3].cursorRow, 20);
  // The flag is set under the index passed in the call, here the one for milk and meat together.
  EXPECT_EQ(run.problem.unusual[kUnusualMilkMeatFarm][kLow], 1);
}

TEST_F(FarmDistancesTest, FarmOnTheSameBuildingCanBeChanged) {
  // H is questioned on the same building, Y asks for a change, and the second H is questioned
  // again and kept with N. Snapshot 1 is therefore the change question and snapshot 2 the repeated
  // distance question with its explanation.
  screen.AddAnswers({"H", "Y", "H", "N"});
  float distance = -1.0f;
  int32_t home = -1;
  AskFarmDistance(run, "MILK", kUnusualMilkFarm, 1, &distance, &home);
  EXPECT_EQ(distance, 0.0f);
  EXPECT_EQ(home, 1);
  EXPECT_EQ(Shown(1, 16), "You have the receptor producing his MILK on the BUILDING.");
  EXPECT_EQ(Shown(1, 18), "Do you want to CHANGE the value?");
  EXPECT_EQ(Shown(2, 20), "If the receptor does not produce his MILK on");
  EXPECT_EQ(Shown(2, 21), "the building, he must get them from a local farm.");
  EXPECT_EQ(Shown(2, 22), "I need the distance to the closest farm that could");
  EXPECT_EQ(Shown(2, 23), "be used to produce MILK.");
}

TEST_F(FarmDistancesTest, ReportLinesOfOneFarm) {
  struct Case {
    const char* kind;
    float distance;
    int stackCount, stackNumber;
    std::vector<std::string> lines;
  };
  // Distances are cut to whole meters, not rounded, and take at least three places: 50.7 gives "
  // 50". More than five digits print as five stars. The stack number appears only with several
  // stacks: on a line of its own for a farm at home, otherwise behind the distance after 38
  // characters. "MILK and MEAT is 20000 meters." with its indent fills exactly 38, so no blank is
  // left before "Stack".
  const Case cases[] = {
      {"VEGETABLES", 0.0f, 1, 1, {" ", "        He produces his own VEGETABLES at home."}},
      {"MILK", 0.0f, 2, 12, {" ", "        He produces his own MILK at home.", "        Stack number 12."}},
      {"MILK and MEAT",
       800.0f,
       1,
       1,
       {" ", "        Distance from the SOURCE to the FARM producing",
        "        MILK and MEAT is 800 meters."}},
      {"MEAT",
       50.7f,
       1,
       1,
       {" ", "        Distance from the SOURCE to the FARM producing", "        MEAT is  50 meters."}},
      {"MEAT",
       1500.0f,
       1,
       1,
       {" ", "        Distance from the SOURCE to the FARM producing", "        MEAT is 1500 meters."}},
      {"MEAT",
       20000.0f,
       1,
       1,
       {" ", "        Distance from the SOURCE to the FARM producing", "        MEAT is 20000 meters."}},
      {"MEAT",
       1.0E6f,
       1,
       1,
       {" ", "        Distance from the SOURCE to the FARM producing", "        MEAT is ***** meters."}},
      {"VEGETABLES",
       300.0f,
       3,
       2,
       {" ", "        Distance from the SOURCE to the FARM producing",
        "        VEGETABLES is 300 meters.     Stack number 2."}},
      {"MILK and MEAT",
       20000.0f,
       100,
       100,
       {" ", "        Distance from the SOURCE to the FARM producing",
        "        MILK and MEAT is 20000 meters.Stack number 100."}},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.distance));
    const std::string path = (dir.path() / ("F" + std::to_string(++i) + ".LIS")).string();
    std::FILE* file = std::fopen(path.c_str(), "w");
    // The case's own file takes the place of the report for one call, so that its lines can be
    // read alone.
    std::swap(file, run.report.file);
    ReportFarmDistance(run, c.kind, c.distance, c.stackCount, c.stackNumber);
    // Swapping back before fclose matters twice: the fixture gets its report again, and the file
    // closed is the case's own. The close also writes out buffered text before the file is read
    // below.
    std::swap(file, run.report.file);
    std::fclose(file);
    EXPECT_EQ(Trimmed(testing::ReportLines(testing::ReadFile(path)), 0), c.lines);
  }
}

TEST_F(FarmDistancesTest, LevelThreeAsksBothFarmsOnceAndReportsThem) {
  // Vegetables are asked first, then milk and meat as one farm. A farm at home is stored as
  // distance 0 with flag 1, another farm as its distance with flag 0.
  Enter(3, {"h", "800"});
  StackRecord stack = Stack(1);
  EXPECT_EQ(stack.vegetableFarmDistance, 0.0f);
  EXPECT_EQ(stack.vegetableFarmHome, 1);
  EXPECT_EQ(stack.milkMeatFarmDistance, 800.0f);
  EXPECT_EQ(stack.milkMeatFarmHome, 0);
  EXPECT_EQ(Shown(0, 2), "The receptor is assumed to obtain all of his food locally,");
  EXPECT_EQ(Shown(0, 5), "There are two kinds of farms: one producing vegetables, and");
  EXPECT_EQ(Shown(0, 9), "Note: If the receptor produces vegetables or milk");
  EXPECT_EQ(Shown(0, 11), "                  ----             -");
  EXPECT_EQ(Shown(0, 0), "");  // one stack: no heading
  const std::vector<std::string> expected = {
      " ",
      "        He produces his own VEGETABLES at home.",
      " ",
      "        Distance from the SOURCE to the FARM producing",
      "        MILK and MEAT is 800 meters.",
  };
  EXPECT_EQ(Trimmed(Report(), 0), expected);
  // A second Level 3 pass asks nothing.
  Enter(3, {});
  // Two answers took two snapshots in the first pass, so an unchanged count shows that the second
  // pass read no input.
  EXPECT_EQ(screen.snapshots().size(), 2u);
}

// The three report lines of a farm away from home when there is one stack. %3d repeats the
// report's least width of three places; for more than five digits the report prints stars, which
// this does not imitate.
std::vector<std::string> FarmLines(const char* kind, int meters) {
  return {" ", "        Distance from the SOURCE to the FARM producing",
          "        " + std::string(kind) + " is " + Printf("%3d", meters) + " meters."};
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(FarmDistancesTest, LevelFourReusesTheVegetablesAndAcceptsAMatchingFarm) {
  // The 800 is the distance of the joint milk and meat farm, against which the Level 4 answers are
  // compared.
  Enter(3, {"300", "800"});
  const size_t levelThree = Report().size();
  const size_t shots = screen.snapshots().size();
  // Only milk and meat are asked, since the vegetable distance is already stored. One of the two
  // has to equal the joint farm's 800; the meat farm does, so no further question follows.
  Enter(4, {"900", "800"});
  const StackRecord stack = Stack(1);
  EXPECT_EQ(stack.vegetableFarmDistance, 300.0f);
  EXPECT_EQ(stack.milkFarmDistance, 900.0f);
  EXPECT_EQ(stack.meatFarmDistance, 800.0f);
  EXPECT_EQ(stack.milkFarmHome, 0);
  EXPECT_EQ(stack.meatFarmHome, 0);
  EXPECT_EQ(Shown(shots, 5), "There are three kinds of farms: one producing VEGTABLES,");
  EXPECT_EQ(Shown(shots, 6), "one producing MILK, and one producing MEAT.");
  EXPECT_EQ(Shown(shots, 9), "NOTE: If the receptor produces vegetables or milk");
  EXPECT_TRUE(Shown(shots, 14).starts_with("the FARM producing MILK (meters,"));
  // Starting at the line count noted after Level 3 leaves just what Level 4 added. The vegetable
  // farm is not reported a second time.
  EXPECT_EQ(Trimmed(Report(), levelThree), Concat(FarmLines("MILK", 900), FarmLines("MEAT", 800)));
  // A second Level 4 pass asks and reports nothing.
  const size_t levelFour = Report().size();
  Enter(4, {});
  EXPECT_EQ(Report().size(), levelFour);
}

TEST_F(FarmDistancesTest, LevelFourFarmsThatDoNotMatchLevelThree) {
  struct Case {
    const char* what;
    std::string levelThreeMilkMeat;
    std::vector<std::string> answers;
    float milk, meat;
    int milkHome, meatHome;
    std::vector<std::string> shownRow10;  // the proposed change, then rows 14 and 16 at "Is that OK?"
  };
  // With 900 and 700 neither farm matches the Level 3 distance, so the dialog offers to set milk
  // to it. N to the "rather" question lets that stand (800 and 700); Y changes meat instead (900
  // and 800) and waits for Enter. Y at "Is that OK?" ends the dialog, while N asks both distances
  // again, here 850 and 800, which match. With H at Level 3 the value carried over is 0 and the
  // home flag 1.
  const Case cases[] = {
      {"milk changed",
       "800",
       {"900", "700", "N", "Y"},
       800.0f,
       700.0f,
       0,
       0,
       {"the distance to the farm producing MILK to:    800.0 meters.",
        "Distance to farm producing MILK is:    800.0", "Distance to farm producing MEAT is:    700.0"}},
      {"meat changed",
       "800",
       {"900", "700", "Y", "", "Y"},
       900.0f,
       800.0f,
       0,
       0,
       {"the distance to the farm producing MILK to:    800.0 meters.",
        "Distance to farm producing MILK is:    900.0", "Distance to farm producing MEAT is:    800.0"}},
      {"asked again", "800", {"900", "700", "N", "N", "850", "800"}, 850.0f, 800.0f, 0, 0, {}},
      {"home",
       "H",
       {"900", "700", "N", "Y"},
       0.0f,
       700.0f,
       1,
       0,
       {"the distance to the farm producing MILK to HOME.", "He produces his MILK at HOME.",
        "Distance to farm producing MEAT is:    700.0"}},
      {"home, meat changed",
       "H",
       {"900", "700", "Y", "", "Y"},
       900.0f,
       0.0f,
       0,
       1,
       {"the distance to the farm producing MILK to HOME.", "Distance to farm producing MILK is:    900.0",
        "He produces his MEAT at HOME."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh default records forget the distances of the case before; otherwise its answered farms
    // would not be asked again.
    DefaultStacks(1);
    run.report.lineCount = 5;  // no page breaks between the cases
    Enter(3, {"300", c.levelThreeMilkMeat});
    const size_t lines = Report().size();
    const size_t first = screen.snapshots().size();
    const int bells = screen.bellCount();
    Enter(4, c.answers);
    const StackRecord stack = Stack(1);
    EXPECT_EQ(stack.milkFarmDistance, c.milk);
    EXPECT_EQ(stack.meatFarmDistance, c.meat);
    EXPECT_EQ(stack.milkFarmHome, c.milkHome);
    EXPECT_EQ(stack.meatFarmHome, c.meatHome);
    EXPECT_GE(screen.bellCount(), bells + 1);  // the mismatch sounds the alarm
    // The snapshots at first and first + 1 belong to the MILK and MEAT questions.
    const size_t match = first + 2;            // the snapshot of "Would you rather ...?"
    EXPECT_EQ(Shown(match, 5), "*** At least one of the two distances to the farms");
    EXPECT_EQ(Shown(match, 7), "*** you put in at Level 3 to the farm producing both products");
    EXPECT_EQ(Shown(match, 12), "Would you rather have me change the distance");
    // The case asked again has no texts to compare: its last snapshot is the repeated MEAT
    // question, not the confirmation.
    if (!c.shownRow10.empty()) {
      EXPECT_EQ(Shown(match, 10), c.shownRow10[0]);
      const size_t ok = screen.snapshots().size() - 1;  // "Is that OK?"
      EXPECT_EQ(Shown(ok, 12), "The distances are now as follows:");
      EXPECT_EQ(Shown(ok, 14), c.shownRow10[1]);
      EXPECT_EQ(Shown(ok, 16), c.shownRow10[2]);
      EXPECT_EQ(Shown(ok, 18), "Is that OK?");
    }
    // The third answer decides which farm is changed. Only a change of the meat farm puts in a
    // screen that waits for Enter, directly after the question.
    if (c.answers[2] == "Y") {
      const size_t enter = first + 3;
      EXPECT_EQ(Shown(enter, 19), "I have changed the distance to the farm producing");
      EXPECT_EQ(Shown(enter, 20), c.meatHome == 1 ? "MEAT to HOME." : "MEAT to:    800.0 meters.");
      EXPECT_EQ(Shown(enter, 23), "Please press the \"Enter\" key to continue.");
    }
    // The final distances are reported, once.
    const auto added = Trimmed(Report(), lines);
    // Builds the expected lines for either form, with distance 0 standing for a farm at home.
    auto report = [](const char* kind, float d) {
      return d == 0.0f ? std::vector<std::string>{" ", "        He produces his own " + std::string(kind) +
                                                           " at home."}
                       : FarmLines(kind, static_cast<int>(d));
    };
    // Exactly these lines may be added: distances that were typed and then replaced, such as 900
    // and 700 in the case asked again, must not reach the report.
    EXPECT_EQ(added, Concat(report("MILK", c.milk), report("MEAT", c.meat)));
  }
}

TEST_F(FarmDistancesTest, LevelFourWithoutLevelThreeAsksAllThreeFarms) {
  // Without stored distances all three farms are asked, in the order vegetables, milk, meat.
  Enter(4, {"h", "900", "H"});
  const StackRecord stack = Stack(1);
  EXPECT_EQ(stack.vegetableFarmHome, 1);
  EXPECT_EQ(stack.milkFarmDistance, 900.0f);
  EXPECT_EQ(stack.meatFarmDistance, 0.0f);
  EXPECT_EQ(stack.meatFarmHome, 1);
  // The joint farm belongs to Level 3 alone, so it keeps its default of -1 and there is nothing to
  // compare the answers with.
  EXPECT_EQ(stack.milkMeatFarmDistance, -1.0f);
  EXPECT_EQ(screen.bellCount(), 0);  // no mismatch without a Level 3 farm
  EXPECT_EQ(Trimmed(Report(), 0),
            (std::vector<std::string>{" ", "        He produces his own VEGETABLES at home.", " ",
                                      "        Distance from the SOURCE to the FARM producing",
                                      "        MILK is 900 meters.", " ",
                                      "        He produces his own MEAT at home."}));
}

TEST_F(FarmDistancesTest, SeveralStacksShowTheHeadingAndNameTheStack) {
  DefaultStacks(2);
  StackRecord done;
  // Distances that are not negative are enough to mark the farms as answered; the home flags stay
  // at their defaults.
  done.vegetableFarmDistance = 200.0f;
  done.milkMeatFarmDistance = 400.0f;
  PutStack(1, done);  // stack 1 has its Level 3 farms
  // The two answers go to stack 2, as stack 1 is passed over without a question. Snapshot 0
  // therefore already carries the heading of stack 2.
  Enter(3, {"250", "h"});
  EXPECT_EQ(Shown(0, 0), "ENTER DATA FOR STACK   2.");
  EXPECT_EQ(Trimmed(Report(), 0),
            (std::vector<std::string>{" ", "        Distance from the SOURCE to the FARM producing",
                                      "        VEGETABLES is 250 meters.     Stack number 2.", " ",
                                      "        He produces his own MILK and MEAT at home.",
                                      "        Stack number 2."}));
  EXPECT_EQ(Stack(1).vegetableFarmDistance, 200.0f);  // written back unchanged
  EXPECT_EQ(Stack(2).milkMeatFarmHome, 1);
}

}  // namespace
}  // namespace talven
