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
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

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

INSTANTIATE_TEST_SUITE_P(Golden, GoldenScenario, ::testing::ValuesIn(ListScenarios()),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GoldenScenario);

}  // namespace
}  // namespace talven
