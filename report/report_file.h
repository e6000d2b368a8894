// The compliance report: a paged text file whose name the user chooses.
// Every line is one blank followed by the text. A page holds 61 counted
// lines and is opened by a form feed line, the page header and a blank line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "run/run_end.h"
#include "run/run_state.h"

namespace talven {

inline constexpr int kPageCapacity = 61;

// The single entry of the writer. With keep 0 and one of the texts
// "OpenReportFile", "StartNewPage" or "CloseReportFile" (trailing blanks
// ignored) it carries out that command. Otherwise it writes the text as one
// line, after starting a new page when fewer than `keep` lines are left.
void WriteReportLine(Run& run, int keep, std::string_view text);

// Asks for the report file name until a new file can be created; the page
// line counter starts at 6.
void OpenReportFile(Run& run);

// Whether the name (as typed, relative to the working directory) is that of
// one of the program's own files: the scratch files (also those of the
// diagnostic reports), the lock file, the setting file, a reference table
// (in the working directory or in the table folder), or the results file
// of the run and its picture. OpenReportFile and the
// saves of the user's files refuse such a name.
bool IsOwnFileName(const Run& run, std::string_view name);

// Form feed line, page header, blank line; the counter becomes 5.
void StartNewPage(Run& run);

// Two blank lines, the end line and a form feed line; closes the file.
// Returns false when the file could not be written completely.
bool CloseReportFile(Run& run);

// The end of a run that stopped early (run/run_end.h): for an abnormal
// termination, a blank line keeping 6 lines together, the message lines,
// a blank line and "*** Abnormal Termination *** " into the report when it
// is open, and "*** Abnormal Termination ***" on the console; in every case
// the report is closed. Returns the run's exit status.
int FinishStoppedRun(Run& run, const RunStopped& stopped);

// Writes one blank and the text as one line of an open text file.
void WriteLine(std::FILE* file, std::string_view text);

// The 78-character page header for the run's date and tables-modified flag.
std::string PageHeaderText(const ProblemState& problem);

// The date and time of the page header: "%2d/%2d/%4d  %2d:%02d".
std::string RunDateText(const RunDate& date);

}  // namespace talven
