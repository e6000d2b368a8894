// An answer file (--answers) and the record of typed answers (--record):
// the input is the lines, given to a few questions of the program's kinds
// (yes/no, a count refused when 0 or less, a wind speed with a soft limit,
// a text). As an answer file it either answers them all or stops at a
// refused answer, naming a line of the input that is no comment; typed,
// the record keeps the accepted answers, which answer the questions the
// same way again, as input and as an answer file, without a refusal.
#include <cstdio>
#include <string>
#include <vector>

#include "console/answer_keeper.h"
#include "console/console.h"
#include "fuzz/fuzz_support.h"

namespace talven::fuzz {
namespace {

struct Answers {
  bool yes = false;
  int stacks = 0;
  float speed = 0;
  std::string title;
  bool again = false;
  bool operator==(const Answers&) const = default;
};

void Questions(Run& run, Answers* a) {
  ShowText(run, 1, 8, "Do you have multiple stacks (multiple release points) ?");
  a->yes = AskYesNo(run, 3);
  for (;;) {
    a->stacks = Truncate(AskNumber(run, 5, "Enter the number of stacks: ", 6, 0.0f));
    if (a->stacks > 0) break;
    SoundAlarm(run);
    ShowText(run, 23, 1, "The number of stacks must be greater than zero.");
  }
  for (;;) {
    a->speed = AskNumber(run, 11, "Please type in a value for the mean wind speed: ", 12, a->speed);
    if (a->speed <= 0.1f) {
      SoundAlarm(run);
      ShowText(run, 23, 0, "*** The mean wind speed must be greater than 0.1");
      continue;
    }
    if (a->speed >= 1.3f || !AskToChange(run, 13, "That is a very LOW wind speed.")) break;
  }
  ClearScreen(run);
  ShowText(run, 1, 8, "Please type in a TITLE for this problem.");
  PositionCursor(run, 3, 8);
  a->title = ReadAnswerLine(run, 80);
  ShowText(run, 5, 8, "Are all nuclide names OK?");
  a->again = AskYesNo(run, 7);
}

struct Outcome {
  bool completed = false;
  Answers answers;
  std::vector<std::string> refusal;
  std::vector<std::string> recorded;
  int commentLike = 0;  // the record's first answer that begins with "#"
};

Outcome Ask(const std::vector<std::string>& lines, bool answerFile) {
  ScriptedTerminal terminal(lines);
  std::FILE* record = std::tmpfile();
  Check(record != nullptr, "a record file");
  AnswerKeeper::Options options;
  options.record = record;
  options.answerFile = answerFile;
  options.answerFileName = "ANSWERS.TXT";
  AnswerKeeper keeper(terminal, options);
  Run run;
  StartRun(&run, &keeper);
  Outcome outcome;
  outcome.completed = Completes(run, [&] { Questions(run, &outcome.answers); });
  Check(keeper.Finish(), "the record is written");
  outcome.refusal = keeper.refusal();
  outcome.commentLike = keeper.firstCommentLikeAnswer();
  std::rewind(record);
  std::string text;
  for (int c; (c = std::fgetc(record)) != EOF;) text += static_cast<char>(c);
  std::fclose(record);
  outcome.recorded = SplitLines(text);
  return outcome;
}

}  // namespace
}  // namespace talven::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talven;
  using namespace talven::fuzz;
  WorkDir();
  const std::vector<std::string> lines =
      SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
  if (lines.size() > 200) return 0;  // the questions take a few

  const Outcome file = Ask(lines, true);
  Check(!(file.completed && !file.refusal.empty()), "a refusal ends the questions");
  if (!file.refusal.empty()) {
    const std::string& first = file.refusal[0];
    Check(first.rfind("*** Line ", 0) == 0, "the refusal names a line");
    const size_t n = std::strtoul(first.c_str() + 9, nullptr, 10);
    Check(n >= 1 && n <= lines.size(), "a line of the file");
    Check(lines[n - 1].empty() || lines[n - 1][0] != '#', "a comment is never refused");
  }

  const Outcome typed = Ask(lines, false);
  Check(typed.refusal.empty(), "typed answers end no input by a refusal");
  const Outcome piped = Ask(typed.recorded, false);
  if (typed.completed) Check(piped.answers == typed.answers, "the record gives the same answers as input");
  // An answer that begins with "#" (a title) is a comment to an answer
  // file; the program says so when it records one.
  if (typed.commentLike > 0) return 0;
  const Outcome replayed = Ask(typed.recorded, true);
  Check(replayed.refusal.empty(), "the record replays as an answer file without a refusal");
  Check(replayed.completed == typed.completed, "the record answers as many questions");
  if (typed.completed) Check(replayed.answers == typed.answers, "the record gives the same answers");
  Check(replayed.recorded == typed.recorded, "the record of the record is the record");
  return 0;
}
