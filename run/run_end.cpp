#include "run/run_end.h"

#include "run/terminal.h"

namespace talven {

namespace {

// What the screen and the report say when the keyboard input ends before the
// program has all its answers, by what ended it.
std::string_view EndOfInputMessage(InputEnd reason) {
  switch (reason) {
    case InputEnd::kInterrupted:
      return "*** The run was interrupted (Ctrl-C) before the problem was complete.";
    case InputEnd::kTerminated:
      return "*** The run was interrupted (SIGTERM) before the problem was complete.";
    case InputEnd::kHangUp:
      return "*** The terminal hung up (SIGHUP) before the problem was complete.";
    case InputEnd::kScreenClosed:
      return "*** The screen output was closed before the problem was complete.";
    case InputEnd::kEndOfInput:
      break;
  }
  return "*** The keyboard input ended before the problem was complete.";
}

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
  const std::string_view message = EndOfInputMessage(run.terminal->WhyInputEnded());
  if (run.report.file != nullptr) AbortRun(run, message);
  run.terminal->WriteLine("");
  run.terminal->WriteLine(std::string(" ") + std::string(message));
  run.terminal->WriteLine("");
  StopProgram(run, kExitAbnormal);
}

void StopProgram(Run& /*run*/, int exitStatus) { throw RunStopped{exitStatus, false, {}}; }

}  // namespace talven
