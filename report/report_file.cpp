/*
 * Keeps the paged report that run.report holds open: asks for its name, counts lines, starts pages
 * and closes it after a normal or stopped run. Text and commands both come through
 * WriteReportLine, which starts a new page before a line that would not fit. A null
 * run.report.file means that no report is open, and the page, line and close functions then write
 * nothing to it. Names are checked against the program's own files by resolved path, before
 * anything is created.
 */
#include "report/report_file.h"

#include <cerrno>
#include <filesystem>
#include <iterator>

#include "console/console.h"
#include "run/terminal.h"
#include "run/text_format.h"

namespace talven {

namespace {

constexpr std::string_view kFormFeed = "\f";

// The error flag of a stream stays set, so one check at the end covers the earlier writes too.
bool WriteFailed(std::FILE* file) { return file == nullptr || std::ferror(file) != 0; }

// The files the program itself reads or writes in the working directory: a
// report or a saved file under one of these names would be overwritten by
// the run, or would stop the next runs (a folder that holds one table is
// the table folder).
constexpr const char* kOwnFiles[] = {
    "_NUCLIDES.TMP", "_STACKS.TMP", "_ZULPATH.TMP", "_ZULSECT.TMP", "_ZULTABL.TMP", "_TALVEN.LCK",
    "TALVEN.CFG",    "NUCS.DAT",    "INDX.DAT",     "TABLE2.DAT",   "TABLE3.DAT",   "TABLE7.DAT",
    "TABLE21.DAT",   "TABLE22.DAT", "TABLEC5.DAT",  "TABLEC6.DAT",  "TABLEB2.DAT",  "HALFLIFE.DAT",
    "TREE.DAT",      "XMPTCON.DAT", "XMPTPOS.DAT",  "TABLEL4.DAT"};
// Entries 0 to 6 are the scratch files, the lock and TALVEN.CFG. A name added before NUCS.DAT has
// to raise this index as well.
constexpr size_t kFirstTable = 7;  // kOwnFiles from here on are the reference tables

std::filesystem::path Resolved(const std::filesystem::path& path) {
  std::error_code error;
  // Accepts a path whose last parts do not exist yet, as a new report's does not, and still
  // resolves links and dot-dot parts in front of them. On an error only the spelling is
  // normalized.
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  return error ? path.lexically_normal() : resolved;
}

}  // namespace

void WriteLine(std::FILE* file, std::string_view text) {
  std::fputc(' ', file);
  std::fwrite(text.data(), 1, text.size(), file);
  std::fputc('\n', file);
}

std::string RunDateText(const RunDate& date) {
  return Printf("%2d/%2d/%4d  %2d:%02d", date.month, date.day, date.year, date.hour, date.minute);
}

std::string PageHeaderText(const ProblemState& problem) {
  std::string header;
  if (problem.tablesModified) {
    header = "   TALVEN: V1.7.  *** DATA TABLES WERE MODIFIED ***      ";
  } else {
    header = "   TALVEN: V1.7. " + std::string(39, ' ');
  }
  // The date text takes 17 characters for a four-digit year, so the header has at most 57 + 17 =
  // 74 before it is fitted to 78.
  header += RunDateText(problem.date);
  return Fit(header, 78);
}

void OpenReportFile(Run& run) {
  ClearScreen(run);
  ShowText(run, 8, 8, "Please type in the FILE NAME, including the");
  ShowText(run, 9, 8, "DISK DRIVE if other than the default drive:");
  for (;;) {
    ShowText(run, 10, 8, "e.g., REPORT.LIS or A:REPORT.LIS. ");
    ShowText(run, 12, 8, "Type in file name: ");
    std::string name = ReadAnswerLine(run, 40);
    ClearRows(run, 13);
    // Has to come before fopen: a scratch file that does not exist at the moment would otherwise
    // be created as the report.
    if (IsOwnFileName(run, name)) {
      SoundAlarm(run);
      ShowText(run, 22, 8, "*** File " + std::string(TrimRight(name)) + " is one of TALVEN's own files.");
      ShowText(run, 23, 8, "*** Please use a different file name.");
      continue;
    }
    std::FILE* file = nullptr;
    bool exists = false;
    if (!IsBlank(name)) {
      // Mode "wx" creates the file or fails when it exists, so an existing file is never emptied.
      // errno is read only after a failure, to choose between the two messages. A blank name skips
      // this and is reported as not valid.
      file = std::fopen(WorkPath(run, name).c_str(), "wx");
      exists = file == nullptr && errno == EEXIST;
    }
    if (file != nullptr) {
      run.report.file = file;
      run.report.fileName = name;
      // Nothing is written here, yet the count starts at 6: with keep 1, 55 lines follow before
      // the first page change, against 56 after StartNewPage.
      run.report.lineCount = 6;
      return;
    }
    SoundAlarm(run);
    if (exists) {
      ShowText(run, 22, 8, "*** File " + name + " already exists.");
      ShowText(run, 23, 8, "*** Please use a different file name.");
    } else {
      ShowText(run, 22, 8, "*** File name " + name + " is not valid.");
      ShowText(run, 23, 8, "*** Please reenter the file name.");
    }
  }
}

bool IsOwnFileName(const Run& run, std::string_view name) {
  if (IsBlank(name)) return false;
  const std::filesystem::path typed = Resolved(WorkPath(run, name));
  // The results file of the run and the picture it writes at its end.
  for (const std::string& result : {run.results.fileName, run.results.pictureName}) {
    if (!result.empty() && typed == Resolved(WorkPath(run, result))) return true;
  }
  for (size_t i = 0; i < std::size(kOwnFiles); ++i) {
    // Compared in the working directory even for tables, which can lie in either folder.
    if (typed == Resolved(WorkPath(run, kOwnFiles[i]))) return true;
    // A table's name in the folder the tables are read from, too.
    if (i >= kFirstTable && typed == Resolved(TablePath(run, kOwnFiles[i]))) return true;
  }
  return false;
}

void StartNewPage(Run& run) {
  if (run.report.file == nullptr) return;
  WriteLine(run.report.file, kFormFeed);
  WriteLine(run.report.file, PageHeaderText(run.problem));
  WriteLine(run.report.file, " ");
  run.report.lineCount = 5;
}

bool CloseReportFile(Run& run) {
  std::FILE* file = run.report.file;
  if (file == nullptr) return true;
  WriteLine(file, " ");
  WriteLine(file, " ");
  WriteLine(file, Fit("   ********** END OF COMPLIANCE REPORT **********", 78));
  WriteLine(file, kFormFeed);
  // Asked before fclose, after which the stream may not be used. fclose writes what is still
  // buffered, so its own failure counts too.
  bool failed = WriteFailed(file);
  if (std::fclose(file) != 0) failed = true;
  run.report.file = nullptr;
  return !failed;
}

int FinishStoppedRun(Run& run, const RunStopped& stopped) {
  if (stopped.abnormalTermination) {
    if (run.report.file != nullptr) {
      // Keep 6 changes the page once the count is above 55. From 55, six lines still fit: this
      // blank, up to three message lines, the next blank and the end line.
      WriteReportLine(run, 6, " ");
      for (const std::string& line : stopped.messageLines) WriteReportLine(run, 1, line);
      WriteReportLine(run, 1, " ");
      WriteReportLine(run, 1, "*** Abnormal Termination *** ");
      CloseReportFile(run);
    }
    run.terminal->WriteLine("*** Abnormal Termination ***");
  }
  if (run.report.file != nullptr) CloseReportFile(run);
  return stopped.exitStatus;
}

void WriteReportLine(Run& run, int keep, std::string_view text) {
  // Commands are handled before the null check below, since OpenReportFile has to work while no
  // report is open. A text with keep 0 that matches no command is written as a line.
  if (keep == 0) {
    std::string_view command = TrimRight(text);
    if (command == "OpenReportFile") return OpenReportFile(run);
    if (command == "StartNewPage") return StartNewPage(run);
    if (command == "CloseReportFile") {
      CloseReportFile(run);
      return;
    }
  }
  if (run.report.file == nullptr) return;
  if (run.report.lineCount > kPageCapacity - keep) StartNewPage(run);
  ++run.report.lineCount;
  WriteLine(run.report.file, text);
}

}  // namespace talven
