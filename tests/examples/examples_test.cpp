// The worked examples of examples/, run as a user runs them: the real talven
// binary in a copy of the example folder that holds the shipped tables, its
// answers file given as an answer file (--answers), comment lines and all,
// so that a refused answer stops the run. Every file a run writes
// (the report, and any file it saves) must equal the file of the same name
// in the folder's expected/, the date and time of the page headers masked.
//
// Each example folder holds one or more answer files (*answers.txt), the
// user files they read, and expected/ with what the runs write. After an
// intended change of the output, write expected/ again with
//   TALVEN_UPDATE_GOLDEN=1 build/talven_tests --gtest_filter='Examples*'
// (a file whose masked text is unchanged keeps its old date) and read the
// difference, and the example pages of the guide (doc/example-*.md), before
// committing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "console/virtual_screen.h"
#include "dialogs/wind_rose_file.h"
#include "tests/harness/scripted_run.h"

namespace talven {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;

fs::path ExamplesDir() { return fs::path(TALVEN_SOURCE_DIR) / "examples"; }

struct Example {
  std::string folder;   // "hospital"
  std::string answers;  // "ward-answers.txt"
};

std::vector<Example> ListExamples() {
  std::vector<Example> examples;
  std::error_code error;
  for (const auto& folder : fs::directory_iterator(ExamplesDir(), error)) {
    if (!folder.is_directory()) continue;
    for (const auto& file : fs::directory_iterator(folder.path())) {
      const std::string name = file.path().filename().string();
      if (name.ends_with("answers.txt")) examples.push_back({folder.path().filename().string(), name});
    }
  }
  std::sort(examples.begin(), examples.end(),
            [](const Example& a, const Example& b) { return a.folder + a.answers < b.folder + b.answers; });
  return examples;
}

// The lines of a file, comments included.
std::vector<std::string> FileLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::set<std::string> FilesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

struct Ran {
  std::unique_ptr<testing::TempDir> dir;
  int exitStatus = -1;
  std::set<std::string> written;  // the files the run created
  std::string transcript;
};

// Runs the answers file (without its last `dropLast` answers) in a fresh
// copy of the example folder with the shipped tables.
Ran RunExample(const Example& example, size_t dropLast = 0) {
  Ran ran;
  ran.dir = std::make_unique<testing::TempDir>();
  const fs::path work = ran.dir->path();
  const fs::path source = ExamplesDir() / example.folder;
  for (const auto& entry : fs::directory_iterator(source)) {
    if (entry.is_regular_file()) fs::copy_file(entry.path(), work / entry.path().filename());
  }
  testing::CopyTables(TALVEN_SHIPPED_TABLES, work);
  std::vector<std::string> lines = FileLines(source / example.answers);
  for (size_t dropped = 0; dropped < dropLast && !lines.empty();) {
    if (lines.back().empty() || lines.back()[0] != '#') ++dropped;
    lines.pop_back();
  }
  const fs::path input = ran.dir->path().parent_path() / (work.filename().string() + ".in");
  {
    std::ofstream out(input);
    for (const std::string& line : lines) out << line << "\n";
  }
  const fs::path transcript = ran.dir->path().parent_path() / (work.filename().string() + ".out");
  const std::set<std::string> before = FilesIn(work);
  const std::string command = "cd '" + work.string() + "' && env -u TALVEN_TABLES '" + TALVEN_BINARY +
                              "' --answers '" + input.string() + "' < /dev/null > '" + transcript.string() +
                              "' 2>&1";
  const int status = std::system(command.c_str());
  ran.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ran.transcript = ReadFile(transcript);
  std::error_code ignored;
  fs::remove(input, ignored);
  fs::remove(transcript, ignored);
  // The lock file of the working directory stays after every run; it is
  // the program's, not a result of the example.
  for (const std::string& name : FilesIn(work)) {
    if (!before.count(name) && name != "_TALVEN.LCK") ran.written.insert(name);
  }
  return ran;
}

// The text with the run's date and time ("%2d/%2d/%4d  %2d:%02d", in the page
// headers and the diagnostic pages' date lines) replaced by a fixed mark.
std::string MaskDates(const std::string& text) {
  static const std::regex date("[ 0-9][0-9]/[ 0-9][0-9]/[0-9]{4}  [ 0-9][0-9]:[0-9]{2}");
  return std::regex_replace(text, date, "MM/DD/YYYY  HH:MM");
}

// The first line where the two texts differ, with its neighbours.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::vector<std::string> e, a;
  for (auto [text, lines] : {std::pair{&expected, &e}, std::pair{&actual, &a}}) {
    size_t start = 0;
    while (start < text->size()) {
      size_t end = text->find('\n', start);
      if (end == std::string::npos) end = text->size();
      lines->push_back(text->substr(start, end - start));
      start = end + 1;
    }
  }
  size_t i = 0;
  while (i < e.size() && i < a.size() && e[i] == a[i]) ++i;
  std::string message = "first difference at line " + std::to_string(i + 1) + ":\n";
  for (size_t k = i; k < i + 3 && k < e.size(); ++k) message += "  - " + e[k] + "|\n";
  for (size_t k = i; k < i + 3 && k < a.size(); ++k) message += "  + " + a[k] + "|\n";
  return message;
}

bool Updating() {
  const char* update = std::getenv("TALVEN_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

class Examples : public ::testing::TestWithParam<Example> {};

TEST_P(Examples, RunWritesTheExpectedFiles) {
  const Example& example = GetParam();
  const Ran ran = RunExample(example);
  ASSERT_EQ(ran.exitStatus, 0) << "the run did not end normally; its transcript ends:\n"
                               << ran.transcript.substr(ran.transcript.size() -
                                                        std::min<size_t>(ran.transcript.size(), 1500));
  ASSERT_FALSE(ran.written.empty()) << "the run wrote no report";
  const fs::path expectedDir = ExamplesDir() / example.folder / "expected";
  for (const std::string& name : ran.written) {
    const std::string actual = ReadFile(ran.dir->path() / name);
    const fs::path expected = expectedDir / name;
    if (Updating()) {
      if (!fs::exists(expected) || MaskDates(ReadFile(expected)) != MaskDates(actual)) {
        fs::create_directories(expectedDir);
        std::ofstream(expected, std::ios::binary) << actual;
      }
      continue;
    }
    ASSERT_TRUE(fs::exists(expected)) << "the run wrote " << name << ", which " << expectedDir
                                      << " does not hold (TALVEN_UPDATE_GOLDEN=1 writes it)";
    const std::string want = MaskDates(ReadFile(expected));
    const std::string got = MaskDates(actual);
    EXPECT_TRUE(want == got) << expected << " is not what the example gives; " << FirstDifference(want, got)
                             << "After an intended change: TALVEN_UPDATE_GOLDEN=1 build/talven_tests "
                                "--gtest_filter='Examples*', then read the difference and the guide's "
                                "example page.";
  }
}

// An answer file ends with the last answer the run asks for: without it the
// input ends before the problem is complete.
TEST_P(Examples, RunNeedsItsLastAnswer) {
  const Ran ran = RunExample(GetParam(), 1);
  EXPECT_EQ(ran.exitStatus, 1) << "the run ended with exit status " << ran.exitStatus
                               << " without the last answer: the answer file has answers the run never asks";
}

// Every file of expected/ is written by one of the folder's runs.
TEST(ExamplesFolder, EveryExpectedFileIsWrittenByARun) {
  if (Updating()) GTEST_SKIP() << "expected/ is being written";
  std::set<std::string> folders;
  for (const Example& example : ListExamples()) folders.insert(example.folder);
  ASSERT_GE(folders.size(), 3u) << "the examples are missing from " << ExamplesDir();
  for (const std::string& folder : folders) {
    std::set<std::string> written;
    for (const Example& example : ListExamples()) {
      if (example.folder == folder) {
        const Ran ran = RunExample(example);
        written.insert(ran.written.begin(), ran.written.end());
      }
    }
    EXPECT_EQ(FilesIn(ExamplesDir() / folder / "expected"), written) << folder;
  }
}

// The spreadsheets of the examples, made into the program's files by the
// table tool as the guide shows: the university's inventory gives its
// LAB.NUC and the release rates its answers give (in the order they are
// asked, before "Y" of the review); the reactor's met-station table in
// percent gives the wind rose of SITE.WND.
TEST(ExamplesSpreadsheets, TheToolMakesTheExamplesFilesFromTheirSpreadsheets) {
  testing::TempDir dir;
  const fs::path university = ExamplesDir() / "university";
  const std::string tool = std::string("'") + TALVEN_TABLES_TOOL + "'";
  const std::string nuclides = "cd '" + dir.path().string() + "' && " + tool + " nuclide-file --tables '" +
                               TALVEN_SHIPPED_TABLES + "' '" + (university / "inventory.csv").string() +
                               "' LAB.NUC > rates.txt 2> err.txt";
  ASSERT_EQ(std::system(nuclides.c_str()), 0) << ReadFile(dir.path() / "err.txt");
  EXPECT_EQ(ReadFile(dir.path() / "LAB.NUC"), ReadFile(university / "LAB.NUC"));
  std::vector<std::string> rates;
  for (const std::string& line : FileLines(dir.path() / "rates.txt")) {
    if (line.empty() || line[0] != '#') rates.push_back(line);
  }
  std::vector<std::string> answers;
  for (const std::string& line : FileLines(university / "answers.txt")) {
    if (line.empty() || line[0] != '#') answers.push_back(line);
  }
  EXPECT_NE(std::search(answers.begin(), answers.end(), rates.begin(), rates.end()), answers.end())
      << "the answers do not hold the rates of the inventory, " << rates.size() << " lines";

  const fs::path reactor = ExamplesDir() / "reactor";
  const std::string rose = "cd '" + dir.path().string() + "' && " + tool + " wind-rose-file '" +
                           (reactor / "SITE.csv").string() + "' SHEET.WND > notes.txt 2> err.txt";
  ASSERT_EQ(std::system(rose.c_str()), 0) << ReadFile(dir.path() / "err.txt");
  fs::copy_file(reactor / "SITE.WND", dir.path() / "SITE.WND");
  VirtualScreen screen;
  talven::Run run;
  run.terminal = &screen;
  run.workDir = dir.path();
  WindRose fromSheet, fromFile;
  ASSERT_EQ(testing::ExitStatusOf(run,
                                  [&] {
                                    ReadWindRoseFile(run, "SHEET.WND", &fromSheet);
                                    ReadWindRoseFile(run, "SITE.WND", &fromFile);
                                  }),
            -1)
      << screen.Dump();
  EXPECT_EQ(fromSheet.units, fromFile.units);
  EXPECT_EQ(fromSheet.calm, fromFile.calm);
  EXPECT_EQ(fromSheet.frequency, fromFile.frequency);
  EXPECT_EQ(fromSheet.speed, fromFile.speed);
}

INSTANTIATE_TEST_SUITE_P(Worked, Examples, ::testing::ValuesIn(ListExamples()),
                         [](const ::testing::TestParamInfo<Example>& param) {
                           std::string name = param.param.folder + "_" + param.param.answers;
                           name = name.substr(0, name.size() - 4);  // ".txt"
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Examples);

}  // namespace
}  // namespace talven
