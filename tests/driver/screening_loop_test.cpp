// The screening loop with the level computations replaced by test doubles:
// the pass structure, the headings, the results and verdict lines, the
// final verdict.
#include "driver/screening_loop.h"

#include <gtest/gtest.h>

#include <deque>

#include "data/nuclide_lookup.h"
#include "data/scratch_files.h"
#include "report/number_text.h"
#include "run/text_format.h"
#include "tests/harness/scripted_run.h"

namespace talven {
namespace {

using testing::ReportLines;
using testing::RunOptions;
using testing::RunScripted;

// What the doubles hand back, pass by pass.
std::deque<LevelOneResult> levelOneResults;
// One entry for each dose pass, in the order of the passes. The doubles take the front entry
// without a check for an empty queue, so a test must queue at least as many results as its answers
// lead to passes.
std::deque<DoseResult> doseResults;
std::vector<int> passesComputed;  // the level of each computation called

// One stack holding CS-137 with its first (default) form.
void EnterOneNuclide(Run& run) {
  std::string name = "CS-137";
  IndexNumbers index{};
  // On failure ASSERT_TRUE returns from this function only, not from the test, and it compiles
  // only because the function returns void.
  ASSERT_TRUE(LookUpNuclide(run, &name, &index));
  NuclidesFile file(run);
  // Positions 1 and 2 take a count of 1 each and position 3 the nuclide itself. These counts and
  // stackCount below describe the same single stack and must be changed together.
  WriteCount(file, 1, 1);
  WriteCount(file, 2, 1);
  NuclideRecord nuclide;
  nuclide.name = name;
  nuclide.index = index;
  // The forms follow their header in the index, so the header's number plus one is the first form.
  nuclide.index[kIdxForm] = index[kIdxFormHeader] + 1;
  WriteNuclide(file, 3, nuclide);
  run.problem.stackCount = 1;
}

// Setting the level to 4 during nuclide entry is what forces the loop to start there: runs with
// this entry are not asked about Level 1 and get a notice with a pause instead.
void EnterLevel4OnlyNuclide(Run& run) {
  EnterOneNuclide(run);
  run.problem.currentLevel = 4;
}

// Logs the plain level, so a Level 1 pass shows up as 1 in passesComputed, apart from the
// two-digit entries that FakeDoses writes.
LevelOneResult FakeLevelOne(Run& run) {
  passesComputed.push_back(run.problem.currentLevel);
  LevelOneResult result = levelOneResults.front();
  levelOneResults.pop_front();
  return result;
}

void NoInputs(Run&) {}

DoseResult FakeDoses(Run& run) {
  // Level and wind-rose flag packed in one number: Level 4 gives 40 without a wind rose and 41
  // with one.
  passesComputed.push_back(run.problem.currentLevel * 10 + run.problem.windRoseFlag);
  DoseResult result = doseResults.front();
  doseResults.pop_front();
  return result;
}

// The three dose computations share one double. The log therefore shows the level and flag that
// were set when a pass ran, not which of the three entries was called.
RunOptions Doubles(void (*enter)(Run&) = EnterOneNuclide) {
  RunOptions options;
  options.computations.enterNuclides = enter;
  options.computations.levelOne = FakeLevelOne;
  options.computations.gatherInputs = NoInputs;
  options.computations.screeningDoses = FakeDoses;
  options.computations.level4Doses = FakeDoses;
  options.computations.windRoseDoses = FakeDoses;
  return options;
}

// The answers of the run setup of an ordinary user, up to the report name.
std::vector<std::string> SetupAnswers(const std::string& title = "LOOP TEST") {
  // Eight answers, which take up snapshots 0 to 7. The size of this list thus serves as the index
  // of the first screen after the setup.
  return {"", title, "ACME LABS", "ACME FACILITY", "1 MAIN ST", "J. DOE", "555-0100", "REPORT.LIS"};
}

std::vector<std::string> With(std::vector<std::string> answers, std::initializer_list<std::string> more) {
  answers.insert(answers.end(), more);
  return answers;
}

// Compares whole lines, trailing blanks included. Lines that the report pads must be passed
// through Fit with width 78, as the callers do; the others are given bare.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

size_t CountOf(const std::vector<std::string>& lines, const std::string& prefix) {
  size_t n = 0;
  // Searching backwards from position 0 can match only at the start of the line, which makes this
  // a prefix test.
  for (const std::string& line : lines) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

// The queues and the log are globals. Without the clearing, a result left over from one test would
// be handed to the first pass of the next.
struct LoopTest : ::testing::Test {
  void SetUp() override {
    levelOneResults.clear();
    doseResults.clear();
    passesComputed.clear();
  }
};

// Both limits are inclusive: a ratio of 1.0 and an iodine value of 0.3 still comply.
TEST_F(LoopTest, LevelOneRatioOfExactlyOneCompliesAndIodinePointThreeToo) {
  levelOneResults = {{true, 1.0f, 0.3f}};
  // Y chooses Level 1, the empty answer ends the pause after the results, and N declines a higher
  // level.
  auto outcome = RunScripted(With(SetupAnswers(), {"Y", "", "N"}), Doubles());
  ASSERT_EQ(outcome.exitStatus, 0);
  auto lines = ReportLines(outcome.report);
  EXPECT_TRUE(Contains(lines, Fit("        *** Comply at level 1.", 78)));
  EXPECT_TRUE(Contains(lines, "        This facility is in COMPLIANCE."));
  EXPECT_EQ(CountOf(lines, "        You are emitting"), 0u);
  // The verdict is on screen row 4 when nothing exceeded the limits.
  const auto& shots = outcome.screen->snapshots();
  // The last snapshot belongs to the question about a higher level, so the one before it is the
  // pause with the results still on the screen.
  EXPECT_EQ(shots[shots.size() - 2].rows[4].substr(9, 22), "*** Comply at level 1.");
  EXPECT_FALSE(std::filesystem::exists(outcome.dir->path() / "_NUCLIDES.TMP"));
  EXPECT_FALSE(std::filesystem::exists(outcome.dir->path() / "_STACKS.TMP"));
}

// The iodine value is told as a multiple of its limit of 0.3: 0.6 gives 2.0, and 0.31 gives 1.03,
// printed as 1.0 although it fails. The main ratio is printed as it is, 3.456 as 3.5. The method
// flag selects both the verb, "emitting" or "possess", and the table named.
TEST_F(LoopTest, LevelOneFailuresAreTold) {
  struct Case {
    LevelOneResult result;
    // Counted from row 4, where the verdict stands when nothing is exceeded. The main sentence
    // moves it down three rows and the iodine sentence two, so both together put it on row 9.
    int verdictRow;
    const char* first;   // first report sentence
    const char* iodine;  // iodine sentence or ""
  } cases[] = {
      {{true, 2.0f, 0.0f}, 7, "        You are emitting        2.0 times the allowable amount", ""},
      {{true, 0.5f, 0.31f}, 6, "", "        You are emitting        1.0 times the allowable amount of Iodine."},
      {{false, 3.456f, 0.6f}, 9, "        You possess        3.5 times the allowable amount",
       "        You possess        2.0 times the allowable amount of Iodine."},
  };
  for (const Case& c : cases) {
    levelOneResults = {c.result};
    auto outcome = RunScripted(With(SetupAnswers(), {"Y", "", "N"}), Doubles());
    auto lines = ReportLines(outcome.report);
    SCOPED_TRACE(c.result.r);
    EXPECT_TRUE(Contains(lines, Fit("        *** Failed at level 1.", 78)));
    if (*c.first) {
      EXPECT_TRUE(Contains(lines, Fit(c.first, 78)));
      EXPECT_TRUE(Contains(lines, Fit(c.result.concentrationMethod ? "        given in the concentration table."
                                                                   : "        given in the possession table.",
                                      78)));
    }
    if (*c.iodine) {
      EXPECT_TRUE(Contains(lines, Fit(c.iodine, 78)));
    }
    EXPECT_TRUE(Contains(lines, "        This facility is NOT in COMPLIANCE (1)."));
    EXPECT_TRUE(Contains(lines, "        (1) You may comply at a higher level."));
    const auto& shots = outcome.screen->snapshots();
    EXPECT_EQ(shots[shots.size() - 2].rows[c.verdictRow].substr(9, 22), "*** Failed at level 1.");
  }
}

TEST_F(LoopTest, RefusedLevelOneWritesNoResultsAndNoFinalVerdict) {
  // Two values of -1 mark a level that was refused. Compared with the limits they would pass as
  // compliance, so the loop has to recognise them before it judges.
  levelOneResults = {{true, -1.0f, -1.0f}};
  // No pause after a refused level: straight to "HIGHER LEVEL?".
  auto outcome = RunScripted(With(SetupAnswers(), {"Y", "N"}), Doubles());
  ASSERT_EQ(outcome.exitStatus, 0);
  auto lines = ReportLines(outcome.report);
  EXPECT_TRUE(Contains(lines, Fit("   SCREENING LEVEL 1", 78)));
  EXPECT_TRUE(Contains(lines, "    DATA ENTERED:"));
  EXPECT_FALSE(Contains(lines, "    NOTES:"));
  EXPECT_FALSE(Contains(lines, "    RESULTS:"));
  EXPECT_EQ(CountOf(lines, "        This facility"), 0u);
  EXPECT_EQ(CountOf(lines, "        *** "), 0u);
}

// The limits are 10 for the dose and 3 for iodine, both inclusive, and are applied to the rounded
// values. 10.04 becomes 10.0 and complies, 10.05 becomes 10.1 and fails; 3.004 becomes 3.00 and
// complies, 3.006 becomes 3.01 and fails.
TEST_F(LoopTest, DoseVerdictsAfterRoundingToThreeDigits) {
  struct Case {
    float r, s;
    bool complies;
  } cases[] = {
      {10.0f, 3.0f, true},  {10.04f, 2.0f, true},  {10.05f, 0.0f, false},
      {9.0f, 3.004f, true}, {9.0f, 3.006f, false}, {0.0f, 0.0f, true},
  };
  for (const Case& c : cases) {
    doseResults = {{c.r, c.s}};
    // First choice: not Level 1, then Level 2; after the pass no higher level.
    auto outcome = RunScripted(With(SetupAnswers(), {"N", "2", "", "N"}), Doubles());
    SCOPED_TRACE(c.r);
    SCOPED_TRACE(c.s);
    auto lines = ReportLines(outcome.report);
    EXPECT_TRUE(Contains(lines, Fit(c.complies ? "        *** Comply at level 2." : "        *** Failed at level 2.", 78)));
    // The second dose line is the iodine one. It appears only when the iodine dose is above zero
    // after rounding, and it moves the verdict from row 6 to row 8.
    bool iodineLine = CountOf(lines, "        Effective dose equivalent:") == 2;
    EXPECT_EQ(iodineLine, RoundToThreeDigits(c.s) > 0.0f);
    const auto& shots = outcome.screen->snapshots();
    int row = iodineLine ? 8 : 6;
    EXPECT_EQ(shots[shots.size() - 2].rows[row].substr(9, 10), c.complies ? "*** Comply" : "*** Failed");
  }
}

TEST_F(LoopTest, PassesFollowTheLevelChoicesUpToTheWindRose) {
  // The first three doses exceed the limit of 10 and the last does not; the facility ends in
  // compliance because the last pass decides.
  doseResults = {{20.0f, 0.0f}, {15.0f, 0.0f}, {12.0f, 0.0f}, {5.0f, 0.0f}};
  std::vector<std::string> answers = With(SetupAnswers(), {
      "N", "2",        // first choice: Level 2
      "",              // pause after the results
      "Y", "2.5", "3", // higher: 2.5 is refused as 2, then 3
      "",
      "Y", "",         // after Level 3, Level 4 at once after a pause
      "",
      "Y", "Y",        // higher; add a wind rose
  });
  auto outcome = RunScripted(answers, Doubles());
  ASSERT_EQ(outcome.exitStatus, 0);
  // The wind-rose pass stays at Level 4 and differs only in the flag, hence 41 after 40.
  EXPECT_EQ(passesComputed, (std::vector<int>{20, 30, 40, 41}));
  auto lines = ReportLines(outcome.report);
  EXPECT_EQ(CountOf(lines, "   SCREENING LEVEL "), 4u);
  // The wind-rose pass writes no notes heading of its own and ends the run.
  EXPECT_EQ(CountOf(lines, "    NOTES:"), 3u);
  EXPECT_TRUE(Contains(lines, "        This facility is in COMPLIANCE."));
  // The last answer is the Y to the wind rose, so the pass it starts ends the run without a pause
  // or a further question.
  EXPECT_EQ(outcome.screen->answersLeft(), 0u);
}

TEST_F(LoopTest, FailureFootnotesDependOnTheLastLevel) {
  doseResults = {{20.0f, 0.0f}};
  auto outcome = RunScripted(With(SetupAnswers(), {"N", "3", "", "N"}), Doubles());
  auto lines = ReportLines(outcome.report);
  EXPECT_TRUE(Contains(lines, "        (1) You may comply at a higher level."));

  // The first run took its only result off the queue, so the second needs its own.
  doseResults = {{20.0f, 0.0f}};
  // The forced Level 4 notice, the pause after the results, no wind rose.
  outcome = RunScripted(With(SetupAnswers(), {"", "", "Y", "N"}), Doubles(EnterLevel4OnlyNuclide));
  lines = ReportLines(outcome.report);
  EXPECT_TRUE(Contains(lines, "        This facility is NOT in COMPLIANCE (1)."));
  EXPECT_TRUE(Contains(lines, "        (1) Doses may be lower if you use a wind rose."));
  // The sentence comes after the last answer, while snapshots are taken as answers are asked for,
  // so it is looked for in the transcript.
  EXPECT_TRUE(outcome.screen->transcript().end() !=
              std::find(outcome.screen->transcript().begin(), outcome.screen->transcript().end(),
                        " As you do not want to put in a wind rose I can go no further."));
}

TEST_F(LoopTest, ForcedLevelFourIsAnnounced) {
  // One result for the forced Level 4 pass and one for the wind-rose pass after it.
  doseResults = {{20.0f, 0.0f}, {20.0f, 0.0f}};
  auto outcome = RunScripted(With(SetupAnswers(), {"", "", "Y", "Y"}), Doubles(EnterLevel4OnlyNuclide));
  ASSERT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.screen->snapshots()[SetupAnswers().size()].rows[6].substr(9, 47),
            "use level 4 of TALVEN.  You are now at level 4.");
  auto lines = ReportLines(outcome.report);
  // Failed with a wind rose: no "(1)" footnote.
  EXPECT_TRUE(Contains(lines, "        This facility is NOT in COMPLIANCE."));
  EXPECT_EQ(CountOf(lines, "        (1)"), 0u);
}

TEST_F(LoopTest, TitleLineOnlyWhenTheTitleIsNotBlank) {
  // 11 blanks and X: the first 12 characters are not all blank.
  doseResults = {{1.0f, 0.0f}};
  auto outcome = RunScripted(With(SetupAnswers(std::string(11, ' ') + "X"), {"N", "2", "", "N"}), Doubles());
  auto lines = ReportLines(outcome.report);
  // The report puts three blanks before the title, so 11 blanks become 14.
  EXPECT_EQ(CountOf(lines, std::string(14, ' ') + "X"), 1u);
  // 12 blanks and X: no title line.
  doseResults = {{1.0f, 0.0f}};
  outcome = RunScripted(With(SetupAnswers(std::string(12, ' ') + "X"), {"N", "2", "", "N"}), Doubles());
  lines = ReportLines(outcome.report);
  EXPECT_EQ(CountOf(lines, std::string(15, ' ') + "X"), 0u);
  // The heading shows that the pass did run, so the title line is missing because of the blanks.
  EXPECT_EQ(CountOf(lines, "   SCREENING LEVEL 2"), 1u);
}

// Level 1 fails on both counts, with 2.0 against 1.0 and 0.9 against 0.3. Level 2 then complies
// with 2.5 and 1.25, so the golden file covers a failed pass followed by a passing one.
TEST_F(LoopTest, WholeReportOfTwoPasses) {
  levelOneResults = {{true, 2.0f, 0.9f}};
  doseResults = {{2.5f, 1.25f}};
  auto outcome = RunScripted(With(SetupAnswers(), {"Y", "", "Y", "2", "", "N"}), Doubles());
  ASSERT_EQ(outcome.exitStatus, 0);
  testing::ExpectMatchesGolden(std::filesystem::path(TALVEN_SOURCE_DIR) / "tests/driver/golden/two_passes.txt",
                               outcome.report);
}

}  // namespace
}  // namespace talven
