// Whole runs of the program driven in-process: a temporary working
// directory holding a reference table set, a virtual screen fed with
// scripted answers, a fixed clock; and golden-file comparison of what the
// run wrote.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/virtual_screen.h"
#include "run/run_state.h"
#include "driver/screening_loop.h"

namespace talven::testing {

// A fresh directory under the system's temporary directory, removed with
// the object (kept when TALVEN_KEEP_TEMP is set, for looking at a failure).
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The test table set (built from tests/fixtures/tables) and its variant with
// modified Level 4 parameters.
std::filesystem::path FixtureTables();
std::filesystem::path ModifiedFixtureTables();

// Copies every file of `tables` into `dir`.
void CopyTables(const std::filesystem::path& tables, const std::filesystem::path& dir);

// The fixed clock of the tests: 7 May 2024, 15:04.
RunDate TestDate();

struct RunOptions {
  std::filesystem::path tables = FixtureTables();  // copied into the working directory
  RunDate date = TestDate();
  Settings settings;
  Computations computations = DefaultComputations();
  std::string reportName = "REPORT.LIS";  // the file the outcome reads back
  bool results = false;                   // write the results file RESULTS.CSV (and its picture RESULTS.SVG)
};

struct RunOutcome {
  std::unique_ptr<TempDir> dir;          // the working directory of the run
  std::unique_ptr<VirtualScreen> screen;
  int exitStatus = -1;
  bool reportExists = false;
  std::string report;                    // the report file's bytes
  std::string results;                   // RESULTS.CSV, with options.results
  bool pictureExists = false;
  std::string picture;  // RESULTS.SVG
};

// Runs the program with the answers in a fresh working directory that holds
// a copy of options.tables.
RunOutcome RunScripted(const std::vector<std::string>& answers, const RunOptions& options = {});

// Runs the program again in an existing working directory (for runs that
// read what an earlier run saved).
void RunScriptedIn(RunOutcome* outcome, const std::vector<std::string>& answers,
                   const RunOptions& options = {});

// Runs `action` on `run`; when it ended the run (RunStopped), finishes the
// stopped run as the program's entry does (the report gets its abnormal
// termination lines and is closed) and returns the exit status; -1 when it
// returned.
int ExitStatusOf(Run& run, const std::function<void()>& action);

// Answers of a scenario file: one answer per line; lines beginning "#" are
// comments, and "\#" at the start stands for a literal "#".
std::vector<std::string> ReadAnswerFile(const std::filesystem::path& file);

// The golden scenarios folder tests/golden.
std::filesystem::path GoldenDir();

// Compares `actual` with the golden file; on a difference reports the first
// differing lines. With TALVEN_UPDATE_GOLDEN=1 in the environment the golden
// file is rewritten instead.
void ExpectMatchesGolden(const std::filesystem::path& golden, const std::string& actual);

// The text of a file.
std::string ReadFile(const std::filesystem::path& file);

// The report's lines without the one-blank prefix and line ends.
std::vector<std::string> ReportLines(const std::string& report);

}  // namespace talven::testing
