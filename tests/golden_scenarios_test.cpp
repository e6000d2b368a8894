// Whole-run scenarios: every folder under tests/golden/ is one run (or a few
// runs in the same working directory) with scripted answers, compared with
// the report and the final screen it expects.
//
// A scenario folder holds:
//   answers.txt     the answers of the run, one per line ("#" lines are comments)
//   report.txt      the expected report file
//   screen.txt      the expected last screen
//   transcript.txt  optional: every text the run showed, in order, one per
//                   line (the screens' texts including those later cleared)
//   options.txt     optional "key=value" lines:
//                     tables=fixture|modified   the table set (default fixture)
//                     exit=N                    the expected exit status (default 0)
//                     report=NAME               the report file name (default REPORT.LIS)
//                     company=NAME              the privileged company setting
//   files/          optional: copied into the working directory before the run
//   answers-2.txt   optional: a second run in the same directory, compared with
//                   report-2.txt and screen-2.txt (and transcript-2.txt;
//                   options exit-2, report-2)
//
// A run that ends normally (exit status 0) must leave no scratch file
// ("_*.TMP") in its working directory.
//
// Every scenario also runs from its answers file as an answer file
// (--answers: the comment lines in place, a refused answer ends the run):
// a scenario whose answers the program accepts throughout gives the same
// report and screen; one that tests refused answers on purpose stops at
// its first, which it names. And a run recorded as typed (--record keeps
// only the accepted answers) replays to the same report both as an answer
// file and as plain input.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "console/answer_keeper.h"
#include "tests/harness/scripted_run.h"

namespace talven {
namespace {

using testing::ExpectMatchesGolden;
using testing::GoldenDir;

std::vector<std::string> ListScenarios() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(GoldenDir(), error)) {
    if (entry.is_directory() && std::filesystem::exists(entry.path() / "answers.txt")) {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> ReadOptions(const std::filesystem::path& dir) {
  std::map<std::string, std::string> options;
  std::ifstream in(dir / "options.txt");
  std::string line;
  while (std::getline(in, line)) {
    size_t equals = line.find('=');
    if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
    options[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return options;
}

std::string Option(const std::map<std::string, std::string>& options, const std::string& key,
                   const std::string& fallback) {
  auto it = options.find(key);
  return it == options.end() ? fallback : it->second;
}

// The scratch files ("_*.TMP": _NUCLIDES.TMP, _STACKS.TMP, or any other)
// left in a working directory.
std::vector<std::string> ScratchFilesIn(const std::filesystem::path& dir) {
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.size() >= 5 && name.front() == '_' && name.ends_with(".TMP")) left.push_back(name);
  }
  std::sort(left.begin(), left.end());
  return left;
}

class GoldenScenario : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenScenario, ReportAndScreenMatch) {
  const std::filesystem::path dir = GoldenDir() / GetParam();
  const auto options = ReadOptions(dir);
  testing::RunOptions run;
  std::string tables = Option(options, "tables", "fixture");
  run.tables = tables == "modified" ? testing::ModifiedFixtureTables() : testing::FixtureTables();
  if (options.count("company")) run.settings.privilegedCompany = options.at("company");

  testing::RunOutcome outcome;
  outcome.dir = std::make_unique<testing::TempDir>();
  testing::CopyTables(run.tables, outcome.dir->path());
  if (std::filesystem::exists(dir / "files")) {
    std::filesystem::copy(dir / "files", outcome.dir->path(), std::filesystem::copy_options::recursive);
  }
  for (const std::string suffix : {"", "-2"}) {
    if (!std::filesystem::exists(dir / ("answers" + suffix + ".txt"))) continue;
    run.reportName = Option(options, "report" + suffix, "REPORT.LIS");
    testing::RunScriptedIn(&outcome, testing::ReadAnswerFile(dir / ("answers" + suffix + ".txt")), run);
    SCOPED_TRACE("scenario " + GetParam() + suffix);
    EXPECT_EQ(outcome.exitStatus, std::stoi(Option(options, "exit" + suffix, "0")));
    EXPECT_EQ(outcome.screen->answersLeft(), 0u) << "the run ended before all answers were used";
    if (outcome.exitStatus == 0) {
      EXPECT_EQ(ScratchFilesIn(outcome.dir->path()), std::vector<std::string>{})
          << "a run that ended normally left scratch files behind";
    }
    ExpectMatchesGolden(dir / ("report" + suffix + ".txt"), outcome.report);
    ExpectMatchesGolden(dir / ("screen" + suffix + ".txt"), outcome.screen->Dump());
    const std::filesystem::path transcript = dir / ("transcript" + suffix + ".txt");
    if (std::filesystem::exists(transcript)) {
      std::string shown;
      for (const std::string& line : outcome.screen->transcript()) shown += line + "\n";
      ExpectMatchesGolden(transcript, shown);
    }
  }
}

// The scenarios whose answers the program refuses on purpose: the answers
// file ("" answers.txt, "-2" answers-2.txt) and its line that holds the
// first refused answer.
struct Refused {
  std::string suffix;
  int line = 0;
};
const std::map<std::string, Refused> kRefusedOnPurpose = {
    {"nuclides_review_edits", {"", 16}},           // a name not on the list
    {"nuclides_saved_and_read_back", {"-2", 13}},  // a nuclide file that is not there
    {"windrose_keyboard_then_file", {"", 96}},     // a wind speed of 0.1
};

// A terminal that reads an answer file as the program does: a comment line
// is read but not shown, an answer shows where it is typed.
class AnswerFileScreen : public Terminal {
 public:
  AnswerFileScreen(VirtualScreen& screen, const std::vector<std::string>& lines)
      : screen_(screen), lines_(lines.begin(), lines.end()) {}
  void MoveCursor(int row, int column) override { screen_.MoveCursor(row, column); }
  void WriteLine(std::string_view text) override { screen_.WriteLine(text); }
  void ClearScreen() override { screen_.ClearScreen(); }
  void Bell() override { screen_.Bell(); }
  bool ReadLine(std::string* line) override {
    if (lines_.empty()) return screen_.ReadLine(line);
    *line = lines_.front();
    lines_.pop_front();
    if (!line->empty() && (*line)[0] == '#') return true;
    screen_.AddAnswers({*line});
    return screen_.ReadLine(line);
  }

 private:
  VirtualScreen& screen_;
  std::deque<std::string> lines_;
};

// The text up to the message of an input that ended (the keyboard's, or
// the answer file's, which names its last line): the rest differs by it.
std::string BeforeInputEnd(const std::string& text) {
  for (const char* end : {" *** The keyboard input ended", " *** The answer file "}) {
    const size_t at = text.find(end);
    if (at != std::string::npos) return text.substr(0, at);
  }
  return text;
}

// The lines of an answers file as they are, comments included.
std::vector<std::string> RawLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

struct KeptRun {
  int exitStatus = -1;
  std::string report;
  std::string screen;
  std::vector<std::string> refusal;
  std::vector<std::string> recorded;
};

// One run on `lines` through the answer keeper in `dir`: as an answer file,
// or typed and recorded.
KeptRun RunKept(const std::filesystem::path& dir, const std::vector<std::string>& lines, bool answerFile,
                const testing::RunOptions& options) {
  const std::filesystem::path record = dir.parent_path() / (dir.filename().string() + ".rec");
  std::FILE* file = std::fopen(record.c_str(), "w");
  EXPECT_NE(file, nullptr);
  VirtualScreen screen;
  AnswerFileScreen input(screen, lines);
  AnswerKeeper::Options keep;
  keep.record = file;
  keep.answerFile = answerFile;
  keep.answerFileName = "answers.txt";
  AnswerKeeper keeper(input, keep);
  KeptRun ran;
  ran.exitStatus = RunProgram(keeper, dir, options.date, options.settings, options.computations);
  keeper.Finish();
  std::fclose(file);
  ran.recorded = RawLines(record);
  std::filesystem::remove(record);
  ran.report = testing::ReadFile(dir / options.reportName);
  ran.screen = screen.Dump();
  ran.refusal = keeper.refusal();
  return ran;
}

struct Scenario {
  std::filesystem::path dir;
  std::map<std::string, std::string> options;
  testing::RunOptions run;
};

Scenario LoadScenario(const std::string& name) {
  Scenario s;
  s.dir = GoldenDir() / name;
  s.options = ReadOptions(s.dir);
  s.run.tables = Option(s.options, "tables", "fixture") == "modified" ? testing::ModifiedFixtureTables()
                                                                      : testing::FixtureTables();
  if (s.options.count("company")) s.run.settings.privilegedCompany = s.options.at("company");
  return s;
}

// A fresh working directory for the scenario: the tables and its files.
std::unique_ptr<testing::TempDir> ScenarioDir(const Scenario& s) {
  auto dir = std::make_unique<testing::TempDir>();
  testing::CopyTables(s.run.tables, dir->path());
  if (std::filesystem::exists(s.dir / "files")) {
    std::filesystem::copy(s.dir / "files", dir->path(), std::filesystem::copy_options::recursive);
  }
  return dir;
}

class GoldenAnswerFile : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenAnswerFile, RunsToTheSameReportOrStopsAtTheRefusedAnswer) {
  Scenario s = LoadScenario(GetParam());
  auto dir = ScenarioDir(s);
  auto refused = kRefusedOnPurpose.find(GetParam());
  for (const std::string suffix : {"", "-2"}) {
    const std::filesystem::path answers = s.dir / ("answers" + suffix + ".txt");
    if (!std::filesystem::exists(answers)) continue;
    SCOPED_TRACE("scenario " + GetParam() + suffix);
    s.run.reportName = Option(s.options, "report" + suffix, "REPORT.LIS");
    const KeptRun ran = RunKept(dir->path(), RawLines(answers), true, s.run);
    if (refused != kRefusedOnPurpose.end() && refused->second.suffix == suffix) {
      ASSERT_FALSE(ran.refusal.empty()) << "the scenario's refused answer did not stop the run";
      EXPECT_EQ(
          ran.refusal[0].rfind("*** Line " + std::to_string(refused->second.line) + " of the answer file", 0),
          0u)
          << ran.refusal[0];
      EXPECT_EQ(ScratchFilesIn(dir->path()), std::vector<std::string>{}) << "the stop left scratch files";
      return;
    }
    ASSERT_TRUE(ran.refusal.empty()) << ran.refusal[0];
    EXPECT_EQ(ran.exitStatus, std::stoi(Option(s.options, "exit" + suffix, "0")));
    EXPECT_TRUE(BeforeInputEnd(ran.report) ==
                BeforeInputEnd(testing::ReadFile(s.dir / ("report" + suffix + ".txt"))))
        << "the report differs from report" << suffix << ".txt";
    EXPECT_EQ(BeforeInputEnd(ran.screen),
              BeforeInputEnd(testing::ReadFile(s.dir / ("screen" + suffix + ".txt"))));
  }
}

class GoldenRecord : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenRecord, TheRecordReplaysTheRunAsAnAnswerFileAndAsInput) {
  Scenario s = LoadScenario(GetParam());
  auto typed = ScenarioDir(s);
  auto fromFile = ScenarioDir(s);
  auto piped = ScenarioDir(s);
  for (const std::string suffix : {"", "-2"}) {
    const std::filesystem::path answers = s.dir / ("answers" + suffix + ".txt");
    if (!std::filesystem::exists(answers)) continue;
    SCOPED_TRACE("scenario " + GetParam() + suffix);
    s.run.reportName = Option(s.options, "report" + suffix, "REPORT.LIS");
    const KeptRun first = RunKept(typed->path(), testing::ReadAnswerFile(answers), false, s.run);
    const KeptRun again = RunKept(fromFile->path(), first.recorded, true, s.run);
    EXPECT_TRUE(again.refusal.empty()) << again.refusal[0];
    EXPECT_EQ(again.exitStatus, first.exitStatus);
    EXPECT_TRUE(BeforeInputEnd(again.report) == BeforeInputEnd(first.report))
        << "the record replayed as an answer file gives another report";
    const KeptRun plain = RunKept(piped->path(), first.recorded, false, s.run);
    EXPECT_EQ(plain.exitStatus, first.exitStatus);
    EXPECT_TRUE(plain.report == first.report) << "the record replayed as input gives another report";
    EXPECT_EQ(plain.recorded, first.recorded);
  }
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenAnswerFile, ::testing::ValuesIn(ListScenarios()),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GoldenAnswerFile);
INSTANTIATE_TEST_SUITE_P(Golden, GoldenRecord, ::testing::ValuesIn(ListScenarios()),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GoldenRecord);

INSTANTIATE_TEST_SUITE_P(Golden, GoldenScenario, ::testing::ValuesIn(ListScenarios()),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GoldenScenario);

}  // namespace
}  // namespace talven
