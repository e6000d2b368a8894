// The answers kept as the program takes them: a refused answer (the alarm
// or a "***" message after it, then the same question again) is left out of
// the record, and ends a run from an answer file naming its line; every
// other answer, a soft limit's yes/no and a line a number question skips
// included, is recorded and goes on.
#include "console/answer_keeper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/virtual_screen.h"
#include "tests/harness/scripted_run.h"

namespace talven {
namespace {

using Dialogue = std::function<void(Run&)>;

void TwoYesNoQuestions(Run& run) {
  ShowText(run, 3, 8, "Do you want to save the NUCLIDES in a FILE ?");
  AskYesNo(run, 5);
  ClearScreen(run);
  ShowText(run, 3, 8, "Are all nuclide names OK?");
  AskYesNo(run, 5);
}

void NumberOfStacks(Run& run) { AskNumber(run, 5, "Enter the number of stacks: ", 6, 0.0f); }

// A value below the soft limit, "Do you want to CHANGE it?" and the value
// again: the same prompt comes back after a question of its own.
void WindSpeedWithSoftLimit(Run& run) {
  float speed = 0.0f;
  for (;;) {
    speed = AskNumber(run, 11, "Please type in a value for the mean wind speed: ", 12, speed);
    if (speed >= 1.3f || !AskToChange(run, 13, "That is a very LOW wind speed.")) break;
  }
  ShowText(run, 3, 8, "Are all nuclide names OK?");
  AskYesNo(run, 5);
}

// A question asked again after the alarm, by a refusal that shows no "***".
void StacksRefusedWithoutStars(Run& run) {
  for (;;) {
    const int n = Truncate(AskNumber(run, 5, "Enter the number of stacks: ", 6, 0.0f));
    if (n > 0) return;
    SoundAlarm(run);
    ShowText(run, 23, 1, "The number of stacks must be greater than zero.");
  }
}

struct Outcome {
  int exitStatus = -1;  // -1: the dialogue returned
  std::string record;
  std::vector<std::string> refusal;
  std::vector<std::string> shown;  // the screen's transcript
};

Outcome RunDialogue(const Dialogue& dialogue, const std::vector<std::string>& lines, bool answerFile) {
  testing::TempDir dir;
  const auto path = dir.path() / "RECORD.TXT";
  std::FILE* file = std::fopen(path.c_str(), "w");
  EXPECT_NE(file, nullptr);
  VirtualScreen screen(lines);
  AnswerKeeper::Options options;
  options.record = file;
  options.answerFile = answerFile;
  options.answerFileName = "ANSWERS.TXT";
  AnswerKeeper keeper(screen, options);
  talven::Run run;
  run.terminal = &keeper;
  Outcome outcome;
  outcome.exitStatus = testing::ExitStatusOf(run, [&] { dialogue(run); });
  EXPECT_TRUE(keeper.Finish());
  std::fclose(file);
  outcome.record = testing::ReadFile(path);
  outcome.refusal = keeper.refusal();
  outcome.shown = screen.transcript();
  return outcome;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(AnswerKeeperTest, RecordsWhatIsAcceptedAndStopsAnAnswerFileAtTheFirstRefusal) {
  struct Case {
    const char* what;
    Dialogue dialogue;
    std::vector<std::string> lines;     // typed, or the lines of an answer file
    std::vector<std::string> recorded;  // the record of the typed lines
    int stopLine;                       // the answer file stops at its line; 0 it goes through
    std::string question;               // ... at this question
    std::string said;                   // ... where the program said this
  };
  const std::string yesNo = " (Enter Y (YES) or N (NO):)";
  const Case cases[] = {
      {"all accepted", TwoYesNoQuestions, {"y", "N"}, {"y", "N"}, 0, "", ""},
      {"a wrong letter",
       TwoYesNoQuestions,
       {"y", "maybe", "N"},
       {"y", "N"},
       2,
       "Are all nuclide names OK?" + yesNo,
       "    *** Enter either a Y or an N."},
      {"an empty line at a yes/no question",
       TwoYesNoQuestions,
       {"", "Y", "N"},
       {"Y", "N"},
       1,
       "Do you want to save the NUCLIDES in a FILE ?" + yesNo,
       "    *** Enter either a Y or an N."},
      {"a number that is not one, then an empty line the question skips",
       NumberOfStacks,
       {"1X10-3", "", "2"},
       {"", "2"},
       1,
       "Enter the number of stacks:",
       "    *** The following are acceptable forms of putting in numbers:"},
      {"a refusal without stars, after the alarm",
       StacksRefusedWithoutStars,
       {"0", "3"},
       {"3"},
       1,
       "Enter the number of stacks:",
       "    The number of stacks must be greater than zero."},
      {"a soft limit is a question of its own",
       WindSpeedWithSoftLimit,
       {"1.0", "Y", "3.0", "Y"},
       {"1.0", "Y", "3.0", "Y"},
       0,
       "",
       ""},
      {"a soft limit kept", WindSpeedWithSoftLimit, {"1.0", "N", "Y"}, {"1.0", "N", "Y"}, 0, "", ""},
      // Typed, a "#" line is an answer (refused here); in an answer file a
      // comment, which counts in the line numbers.
      {"comment lines",
       TwoYesNoQuestions,
       {"# the two questions", "Y", "# the second", "N"},
       {"Y", "N"},
       0,
       "",
       ""},
      {"a refusal after comments",
       TwoYesNoQuestions,
       {"# first", "Y", "# second", "X", "N"},
       {"Y", "N"},
       4,
       "Are all nuclide names OK?" + yesNo,
       "    *** Enter either a Y or an N."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Typed at the keyboard, recorded.
    const Outcome typed = RunDialogue(c.dialogue, c.lines, false);
    EXPECT_EQ(typed.exitStatus, -1);
    EXPECT_EQ(typed.record, Lines(c.recorded));
    EXPECT_TRUE(typed.refusal.empty());

    // The same lines as an answer file.
    const Outcome replayed = RunDialogue(c.dialogue, c.lines, true);
    if (c.stopLine == 0) {
      EXPECT_EQ(replayed.exitStatus, -1);
      EXPECT_TRUE(replayed.refusal.empty());
      continue;
    }
    EXPECT_EQ(replayed.exitStatus, kExitRefused);  // no report yet
    ASSERT_GE(replayed.refusal.size(), 3u);
    const std::string& answer = c.lines[static_cast<size_t>(c.stopLine - 1)];
    EXPECT_EQ(replayed.refusal[0], "*** Line " + std::to_string(c.stopLine) +
                                       " of the answer file ANSWERS.TXT: " + "the answer \"" + answer +
                                       "\" to \"" + c.question + "\" was refused.");
    EXPECT_EQ(replayed.refusal[1], c.said);
    EXPECT_EQ(replayed.refusal.back(),
              "*** A run from an answer file (--answers) stops at its first refused answer.");
    // The answers before it are recorded (in these cases all accepted),
    // and the screen says why the run stops.
    std::vector<std::string> before;
    for (int i = 0; i < c.stopLine - 1; ++i) {
      const std::string& line = c.lines[static_cast<size_t>(i)];
      if (line.empty() || line[0] != '#') before.push_back(line);
    }
    EXPECT_EQ(replayed.record, Lines(before));
    const std::string start = " *** Line " + std::to_string(c.stopLine) + " of the answer file ANSWERS.TXT";
    EXPECT_TRUE(std::any_of(replayed.shown.begin(), replayed.shown.end(),
                            [&](const std::string& line) { return line.rfind(start, 0) == 0; }));
  }
}

TEST(AnswerKeeperTest, AnAnswerFileThatEndsEarlyNamesItsLastLine) {
  const Outcome outcome = RunDialogue(TwoYesNoQuestions, {"# only one answer", "Y"}, true);
  EXPECT_EQ(outcome.exitStatus, kExitAbnormal);
  // The message, wrapped onto a second line.
  auto said = std::find(outcome.shown.begin(), outcome.shown.end(),
                        " *** The answer file ANSWERS.TXT ended after line 2 before the problem was");
  ASSERT_NE(said, outcome.shown.end());
  EXPECT_EQ(*(said + 1), "     complete.");
  EXPECT_EQ(outcome.record, "Y\n");
}

}  // namespace
}  // namespace talven
