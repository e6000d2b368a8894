/*
 * Sets up a run that needs no keyboard, screen or disk report, and aborts the process as soon as
 * an expectation fails. A harness makes the working directory, fills a Run through StartRun,
 * attaches a MemoryReport and passes the dialogue or calculation to Completes. The report text is
 * then taken with Text() and scanned by CheckReportText. The order matters: StartRun replaces the
 * whole Run, so a report attached before it would be lost. The working directory is the one state
 * shared by successive inputs.
 */
#include "fuzz/fuzz_support.h"

#include <stdio.h>
#include <stdlib.h>

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "report/report_file.h"

namespace talven::fuzz {

namespace {

// Empty until the first WorkDir call, and that emptiness is the test for whether the directory
// still has to be made.
std::filesystem::path gWorkDir;

// Runs as an exit handler, so errors go to a code that is dropped instead of being thrown.
// std::abort skips exit handlers, so a failed Check leaves the directory behind.
void RemoveWorkDir() {
  std::error_code ignored;
  if (!gWorkDir.empty()) std::filesystem::remove_all(gWorkDir, ignored);
}

bool IsLetterOrDigit(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Where `word` stands in the text as a word of its own, in any case; npos
// when nowhere.
size_t FindWord(std::string_view text, std::string_view word) {
  // The sum stays on the left because text.size() - word.size() would wrap around for a text
  // shorter than the word.
  for (size_t at = 0; at + word.size() <= text.size(); ++at) {
    bool same = true;
    for (size_t i = 0; i < word.size() && same; ++i) {
      // Only the text is lowered, so `word` must be given in small letters or digits.
      same = std::tolower(static_cast<unsigned char>(text[at + i])) == word[i];
    }
    if (!same) continue;
    // A letter or digit on either side rules the match out: "inf" is not found in "info", nor in
    // "infinity", which callers must look for separately.
    const bool before = at > 0 && IsLetterOrDigit(text[at - 1]);
    const bool after = at + word.size() < text.size() && IsLetterOrDigit(text[at + word.size()]);
    if (!before && !after) return at;
  }
  return std::string_view::npos;
}

}  // namespace

void Check(bool condition, std::string_view what) {
  if (condition) return;
  std::fprintf(stderr, "\n*** Contract broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

ScriptedTerminal::ScriptedTerminal(std::vector<std::string> answers)
    : answers_(answers.begin(), answers.end()) {}

bool ScriptedTerminal::ReadLine(std::string* line) {
  if (answers_.empty()) return false;
  *line = std::move(answers_.front());
  answers_.pop_front();
  ++read_;
  return true;
}

const std::filesystem::path& WorkDir(const std::filesystem::path& tables) {
  // Later calls ignore `tables`, so a harness that needs the table set must pass it before
  // StartRun or WriteWorkFile makes the directory without it.
  if (gWorkDir.empty()) {
    // In memory where the system has it: every input rewrites files, and on
    // a disk each rewrite waits for its data to be flushed.
    std::error_code error;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "talven-fuzz-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so `pattern` holds the real path
    // afterwards.
    Check(mkdtemp(pattern.data()) != nullptr, "cannot create the working directory");
    gWorkDir = pattern;
    std::atexit(RemoveWorkDir);
    if (!tables.empty()) {
      for (const auto& entry : std::filesystem::directory_iterator(tables)) {
        if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), gWorkDir / entry.path().filename());
      }
    }
  }
  return gWorkDir;
}

std::filesystem::path FixtureTables() { return TALVEN_FIXTURE_TABLES; }

void WriteWorkFile(std::string_view name, std::string_view bytes) {
  std::ofstream out(WorkDir() / std::string(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Check(static_cast<bool>(out), "cannot write a file of the working directory");
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // "a\n\nb" gives "a", "" and "b", while "a\n" gives only "a", since start then equals the
    // size.
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

MemoryReport::MemoryReport(Run& run) : run_(run) {
  // The stream sets buffer_ and size_ only when flushed or closed, and the buffer it allocates is
  // the caller's to free.
  file_ = open_memstream(&buffer_, &size_);
  Check(file_ != nullptr, "cannot open a report in memory");
  run_.report.file = file_;
  run_.report.lineCount = 5;
}

MemoryReport::~MemoryReport() {
  Text();
  std::free(buffer_);
}

std::string MemoryReport::Text() {
  // Closes only a stream the run still holds; clearing file_ afterwards lets a second call, such
  // as the destructor's, return the same text without closing twice.
  if (run_.report.file == file_ && file_ != nullptr) CloseReportFile(run_);
  file_ = nullptr;
  return std::string(buffer_ == nullptr ? "" : buffer_, size_);
}

void StartRun(Run* run, Terminal* terminal) {
  *run = Run();
  run->terminal = terminal;
  run->workDir = WorkDir();
  // A fixed date keeps the outcome for an input independent of the day it is run.
  run->problem.date = RunDate{5, 7, 2024, 3, 4};
}

bool Completes(Run& run, const std::function<void()>& action) {
  try {
    // Only RunStopped counts as a refusal; any other exception passes through to the fuzzer.
    action();
  } catch (const RunStopped& stopped) {
    Check(stopped.exitStatus == kExitAbnormal || stopped.exitStatus == kExitRefused,
          "a stopped run ends with the abnormal or the refused status");
    FinishStoppedRun(run, stopped);
    return false;
  }
  return true;
}

void CheckReportText(std::string_view text, std::string_view where) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || c == '\f' || (c >= 0x20 && c < 0x7f)) continue;
    const size_t lineStart = text.rfind('\n', i) == std::string_view::npos ? 0 : text.rfind('\n', i) + 1;
    Check(false, std::string(where) + ": byte " + std::to_string(c) + " in the report line \"" +
                     std::string(text.substr(lineStart, 80)) + "\"");
  }
  for (std::string_view word : {"inf", "nan", "infinity"}) {
    const size_t at = FindWord(text, word);
    if (at == std::string_view::npos) continue;
    Check(false, std::string(where) + ": the report shows \"" + std::string(word) + "\" in \"" +
                     std::string(text.substr(at > 40 ? at - 40 : 0, 80)) + "\"");
  }
  // An integer at the end of the 4-byte range is a clamped value, except in
  // the lines of a message ("*** ...", and the lines a long message wraps
  // onto, indented by 4 blanks after the line's own blank), which may name
  // a damaged number.
  bool inMessage = false;
  for (const std::string& line : SplitLines(text)) {
    // inMessage still describes the previous line here, so a wrapped line counts only directly
    // below a message or another wrapped line.
    const bool wrapped = inMessage && line.rfind("     ", 0) == 0 && line.size() > 5 && line[5] != ' ';
    inMessage = line.find("*** ") != std::string::npos || wrapped;
    if (inMessage) continue;
    // The second number covers the negative end: the minus in "-2147483648" is no letter or digit,
    // so the digits still match as a word.
    for (std::string_view word : {"2147483647", "2147483648"}) {
      Check(FindWord(line, word) == std::string_view::npos,
            std::string(where) + ": the report shows the clamped integer in \"" + line + "\"");
    }
  }
}

void CheckFinite(double value, std::string_view what) {
  // The FLT_MAX bound matters for doubles: 1e39 is finite but too large for a 4-byte real.
  Check(std::isfinite(value) && std::fabs(value) <= FLT_MAX, std::string(what) + " is not a finite number (" +
                                                                 std::to_string(value) + ")");
}

}  // namespace talven::fuzz
