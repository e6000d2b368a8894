#include "run/run_end.h"

#include "run/terminal.h"

namespace talven {

namespace {

// What the screen and the report say when the keyboard input ends before the
// program has all its answers.
constexpr std::string_view kEndOfInputMessage =
    "*** The keyboard input ended before the problem was complete.";

}  // namespace

void AbortRun(Run& run, std::string_view message) { AbortRunWithLines(run, {std::string(message)}); }

void AbortRunWithLines(Run& run, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    run.terminal->WriteLine("");
    run.terminal->WriteLine(" " + line);
  }
  run.terminal->WriteLine("");
  throw RunStopped{kExitAbnormal, true, lines};
}

void EndOfInput(Run& run) {
  if (run.report.file != nullptr) AbortRun(run, kEndOfInputMessage);
  run.terminal->WriteLine("");
  run.terminal->WriteLine(std::string(" ") + std::string(kEndOfInputMessage));
  run.terminal->WriteLine("");
  StopProgram(run, kExitAbnormal);
}

void StopProgram(Run& /*run*/, int exitStatus) { throw RunStopped{exitStatus, false, {}}; }

}  // namespace talven
