// How a run ends before its normal end: the one path for the end of the
// keyboard input, a missing or damaged reference table, an invalid user
// file and any other error that stops the run.
//
// The operations here show their message lines on the console and then
// throw RunStopped, which carries the exit status and what the report
// still has to receive. Only the program's entry (RunProgram) catches it,
// and it hands it to FinishStoppedRun (report/report_file.h), which writes
// the message and "*** Abnormal Termination ***" into the report, closes
// the report and says "*** Abnormal Termination ***" on the console. So
// neither the console nor the report writer needs the other to end a run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run/run_state.h"

namespace talven {

inline constexpr int kExitAbnormal = 1;  // a run ended early (AbortRun, end of input)
inline constexpr int kExitRefused = 2;   // a run refused before the report exists

// Thrown only by the run-ending operations below and caught only by the
// program's entry; no other part of the program throws or catches anything.
struct RunStopped {
  int exitStatus = kExitAbnormal;
  bool abnormalTermination = false;       // the "*** Abnormal Termination ***" ending
  std::vector<std::string> messageLines;  // what the report gets before that line (also said
                                          // in the results file's last row)
  bool removeScratchFiles = false;        // the scratch files go too (a refused answer of an answer file)
};

// Ends the run: the message on the screen, then (through FinishStoppedRun)
// in the report, which is then closed with "*** Abnormal Termination ***".
// A message longer than a report line (78 characters) is wrapped at blanks
// onto the next lines, each further line indented by 4 blanks, on the
// screen and in the report alike. Does not return.
[[noreturn]] void AbortRun(Run& run, std::string_view message);

// The same with several messages, each on lines of its own.
[[noreturn]] void AbortRunWithLines(Run& run, const std::vector<std::string>& lines);

// The keyboard input ended before the program had all its answers (the
// input itself ended, Ctrl-C or another signal, the screen closed): says so,
// naming what ended it, on the screen, and in the report when it is open.
// An answer of an answer file that the program refused ends the run the same
// way with the lines the terminal gives (which name the line, the answer and
// the question), and with the scratch files removed; before the report
// exists its exit status is that of a refused run (kExitRefused).
// Does not return.
[[noreturn]] void EndOfInput(Run& run);

// Ends the run with the exit status and nothing more shown (refusals before
// the report exists). Does not return.
[[noreturn]] void StopProgram(Run& run, int exitStatus);

}  // namespace talven
