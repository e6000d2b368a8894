#include "run/run_end.h"

#include "run/terminal.h"
#include "run/text_format.h"

namespace talven {

namespace {

// What the screen and the report say when the keyboard input ends before the
// program has all its answers, by what ended it.
constexpr size_t kMessageWidth = 78;                // a report line, and a line at the screen's column 1
constexpr std::string_view kContinuation = "    ";  // begins the further lines of a wrapped message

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
    case InputEnd::kAnswerRefused:
      break;
  }
  return "*** The keyboard input ended before the problem was complete.";
}

}  // namespace

void AbortRun(Run& run, std::string_view message) { AbortRunWithLines(run, {std::string(message)}); }

namespace {

// Shows the message lines on the screen, each wrapped where it is longer
// than a report line, and returns them as the report gets them.
std::vector<std::string> ShowMessageLines(Run& run, const std::vector<std::string>& lines) {
  std::vector<std::string> reportLines;
  for (const std::string& line : lines) {
    std::vector<std::string> pieces = {line};
    if (TrimRight(line).size() > kMessageWidth) pieces = WrapText(line, kMessageWidth, kContinuation);
    run.terminal->WriteLine("");
    for (const std::string& piece : pieces) run.terminal->WriteLine(" " + piece);
    reportLines.insert(reportLines.end(), pieces.begin(), pieces.end());
  }
  run.terminal->WriteLine("");
  return reportLines;
}

}  // namespace

void AbortRunWithLines(Run& run, const std::vector<std::string>& lines) {
  throw RunStopped{kExitAbnormal, true, ShowMessageLines(run, lines), false};
}

void EndOfInput(Run& run) {
  const InputEnd reason = run.terminal->WhyInputEnded();
  std::vector<std::string> lines = run.terminal->InputEndLines();
  if (lines.empty()) lines = {std::string(EndOfInputMessage(reason))};
  const bool refused = reason == InputEnd::kAnswerRefused;
  if (run.report.file != nullptr)
    throw RunStopped{kExitAbnormal, true, ShowMessageLines(run, lines), refused};
  throw RunStopped{refused ? kExitRefused : kExitAbnormal, false, ShowMessageLines(run, lines), refused};
}

void StopProgram(Run& /*run*/, int exitStatus) { throw RunStopped{exitStatus, false, {}, false}; }

}  // namespace talven
