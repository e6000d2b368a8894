/*
 * Carries a whole program run inside the test process and judges its output. RunScripted makes a
 * directory, copies the tables and hands over to RunScriptedIn, which feeds the answers to a
 * virtual screen, calls RunProgram and reads the files it left into the outcome. The outcome owns
 * the directory, so a second RunScriptedIn on it finds what the first run saved. Output can then
 * be split by ReportLines or compared with a stored text by ExpectMatchesGolden.
 */
#include "tests/harness/scripted_run.h"

#include "console/console.h"
#include "report/report_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace talven::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "talven-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so it needs a writable buffer.
  char* made = mkdtemp(pattern.data());
  if (made == nullptr) throw std::runtime_error("cannot create a temporary directory");
  path_ = made;
}

TempDir::~TempDir() {
  if (std::getenv("TALVEN_KEEP_TEMP") != nullptr) return;
  std::error_code ignored;
  // The error_code form doesn't throw for a file it cannot remove; an exception leaving a
  // destructor would end the test program.
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path FixtureTables() { return TALVEN_FIXTURE_TABLES; }

std::filesystem::path ModifiedFixtureTables() {
#ifdef TALVEN_FIXTURE_TABLES_MODIFIED
  return TALVEN_FIXTURE_TABLES_MODIFIED;
#else
  // An empty path means this build has no modified set; RunScripted copies nothing for an empty
  // path.
  return {};
#endif
}

void CopyTables(const std::filesystem::path& tables, const std::filesystem::path& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(tables)) {
    if (entry.is_regular_file()) {
      std::filesystem::copy_file(entry.path(), dir / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
}

RunDate TestDate() { return ClockDate(2024, 5, 7, 15, 4); }

// A file that cannot be opened gives an empty string, so callers that must tell missing from empty
// test exists first.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void RunScriptedIn(RunOutcome* outcome, const std::vector<std::string>& answers, const RunOptions& options) {
  outcome->screen = std::make_unique<VirtualScreen>(answers);
  const std::filesystem::path dir = outcome->dir->path();
  ResultsOutput results;
  if (options.results) {
    // Mode x refuses an existing file, so a second run in one directory with results on needs
    // RESULTS.CSV moved away first.
    results.file = std::fopen((dir / "RESULTS.CSV").c_str(), "wx");
    EXPECT_NE(results.file, nullptr) << "RESULTS.CSV cannot be created in " << dir;
    results.fileName = "RESULTS.CSV";
    results.pictureName = "RESULTS.SVG";
  }
  outcome->exitStatus = RunProgram(*outcome->screen, dir, dir, options.date, options.settings,
                                   options.computations, {}, results);
  if (options.results) {
    outcome->results = ReadFile(dir / "RESULTS.CSV");
    outcome->pictureExists = std::filesystem::exists(dir / "RESULTS.SVG");
    outcome->picture = outcome->pictureExists ? ReadFile(dir / "RESULTS.SVG") : std::string();
  }
  std::filesystem::path report = outcome->dir->path() / options.reportName;
  outcome->reportExists = std::filesystem::exists(report);
  outcome->report = outcome->reportExists ? ReadFile(report) : std::string();
}

RunOutcome RunScripted(const std::vector<std::string>& answers, const RunOptions& options) {
  RunOutcome outcome;
  outcome.dir = std::make_unique<TempDir>();
  if (!options.tables.empty()) CopyTables(options.tables, outcome.dir->path());
  RunScriptedIn(&outcome, answers, options);
  return outcome;
}

// Catches RunStopped only; another exception passes on to the test.
int ExitStatusOf(Run& run, const std::function<void()>& action) {
  try {
    action();
  } catch (const RunStopped& stopped) {
    return FinishStoppedRun(run, stopped);
  }
  return -1;
}

std::vector<std::string> ReadAnswerFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  EXPECT_TRUE(in.good()) << "cannot read " << file;
  std::vector<std::string> answers;
  std::string line;
  while (std::getline(in, line)) {
    // Tested before the backslash is removed: "\#5" must become the answer "#5", not a comment. An
    // empty line stays as an empty answer.
    if (!line.empty() && line[0] == '#') continue;
    if (line.rfind("\\#", 0) == 0) line.erase(0, 1);
    answers.push_back(line);
  }
  return answers;
}

std::filesystem::path GoldenDir() { return std::filesystem::path(TALVEN_SOURCE_DIR) / "tests" / "golden"; }

namespace {

// A final line end adds no line: "a" and "a\n" both give one.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string Visible(const std::string& line) {
  std::string out;
  for (char c : line) out += c == '\f' ? std::string("^L") : std::string(1, c);
  return out + "|";
}

}  // namespace

void ExpectMatchesGolden(const std::filesystem::path& golden, const std::string& actual) {
  const char* update = std::getenv("TALVEN_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::filesystem::create_directories(golden.parent_path());
    std::ofstream(golden, std::ios::binary) << actual;
    // Nothing is compared in this mode, so the test passes here whatever the output is.
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(golden))
      << golden << " does not exist; run the tests with TALVEN_UPDATE_GOLDEN=1 to write it";
  std::string expected = ReadFile(golden);
  if (expected == actual) return;
  std::vector<std::string> e = SplitLines(expected);
  std::vector<std::string> a = SplitLines(actual);
  size_t i = 0;
  while (i < e.size() && i < a.size() && e[i] == a[i]) ++i;
  std::ostringstream message;
  message << golden << " differs first at line " << i + 1 << " (expected " << e.size() << " lines, got "
          << a.size() << "; lines end with |):\n";
  size_t from = i >= 2 ? i - 2 : 0;
  for (size_t k = from; k < i; ++k) message << "    " << Visible(e[k]) << "\n";
  for (size_t k = i; k < i + 4 && k < e.size(); ++k) message << "  - " << Visible(e[k]) << "\n";
  for (size_t k = i; k < i + 4 && k < a.size(); ++k) message << "  + " << Visible(a[k]) << "\n";
  message << "Run with TALVEN_UPDATE_GOLDEN=1 to accept the new output.";
  ADD_FAILURE() << message.str();
}

std::vector<std::string> ReportLines(const std::string& report) {
  std::vector<std::string> lines = SplitLines(report);
  for (std::string& line : lines) {
    // One blank goes at most, so a line of two blanks becomes " " and one of a single blank
    // becomes empty.
    if (!line.empty() && line[0] == ' ') line.erase(0, 1);
  }
  return lines;
}

}  // namespace talven::testing
