// What the fuzz targets share: a terminal that answers from a short script
// and shows nothing, the one working directory of the process, a report
// kept in memory, and the checks of a reader's contract (a value or a clean
// refusal; nothing that is not a finite number handed on; no raw byte, INF,
// NaN or clamped integer in a report).
//
// A check that fails prints what it found and aborts, which libFuzzer
// reports as a crash with the input that caused it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "run/run_end.h"
#include "run/run_state.h"
#include "run/terminal.h"

namespace talven::fuzz {

// Aborts with the message when `condition` is false.
void Check(bool condition, std::string_view what);

// A terminal whose keyboard lines come from a script; what is written to it
// is dropped. The end of the script is the end of the input.
class ScriptedTerminal : public Terminal {
 public:
  explicit ScriptedTerminal(std::vector<std::string> answers = {});
  void MoveCursor(int, int) override {}
  void WriteLine(std::string_view) override {}
  void ClearScreen() override {}
  void Bell() override {}
  bool ReadLine(std::string* line) override;

  // Lines read so far.
  size_t linesRead() const { return read_; }

 private:
  std::deque<std::string> answers_;
  size_t read_ = 0;
};

// The working directory of this process, made at the first call (in
// /dev/shm, or else the system's temporary directory) and removed at exit. With `tables` the
// table set is copied into it at that first call.
const std::filesystem::path& WorkDir(const std::filesystem::path& tables = {});

// The test table set the build compiles from tests/fixtures/tables.
std::filesystem::path FixtureTables();

// Overwrites `name` in the working directory with the bytes.
void WriteWorkFile(std::string_view name, std::string_view bytes);

// The lines of a text split at "\n" (a last line without its line end
// counts; an empty text has none).
std::vector<std::string> SplitLines(std::string_view text);

// A report file in memory for one run: open from the constructor until
// Text() (or the run itself) closes it.
class MemoryReport {
 public:
  explicit MemoryReport(Run& run);
  ~MemoryReport();
  MemoryReport(const MemoryReport&) = delete;
  MemoryReport& operator=(const MemoryReport&) = delete;

  // Closes the report (when the run has not) and returns its text.
  std::string Text();

 private:
  Run& run_;
  std::FILE* file_ = nullptr;
  char* buffer_ = nullptr;
  size_t size_ = 0;
};

// A fresh run on the terminal and the working directory.
void StartRun(Run* run, Terminal* terminal);

// Runs `action`; true when it returned. A run it stopped (RunStopped) is
// finished as the program's entry finishes it (the report gets the message
// lines and is closed), and false is returned: the clean refusal.
bool Completes(Run& run, const std::function<void()>& action);

// The report text holds only printable ASCII (besides line ends and form
// feeds), no INF or NaN, and no integer at the end of the 4-byte range
// outside a message line ("*** ..." and the indented lines it wraps onto,
// which may name a damaged number).
void CheckReportText(std::string_view text, std::string_view where);

// A value handed on is a finite number within the range of a 4-byte real.
void CheckFinite(double value, std::string_view what);

}  // namespace talven::fuzz
