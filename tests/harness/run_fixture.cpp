/*
 * Builds the state that one test works on and gives it short ways to put input in and read output
 * back. The constructor ties the run to the member screen and the temporary directory, copies
 * tables, then starts the report in the way asked for. Some helpers write scratch records or plain
 * files for the code under test; others read the report back from disk and the screen from its
 * snapshots and transcript.
 */
#include "tests/harness/run_fixture.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "data/scratch_files.h"
#include "report/report_file.h"
#include "run/text_format.h"

namespace talven::testing {

RunFixture::RunFixture(const RunFixtureOptions& options) : reportName(options.reportName) {
  run.terminal = &screen;
  run.workDir = dir.path();
  run.problem.date = options.date;
  if (!options.tables.empty()) CopyTables(options.tables, dir.path());
  switch (options.report) {
    case ReportStart::kNone:
      break;
    case ReportStart::kOpen:
      run.report.file = std::fopen((dir.path() / reportName).c_str(), "w");
      run.report.lineCount = 5;
      break;
    case ReportStart::kDialogue:
    case ReportStart::kDialoguePage:
      screen.AddAnswers({reportName});
      OpenReportFile(run);
      if (options.report == ReportStart::kDialoguePage) StartNewPage(run);
      break;
  }
}

RunFixture::~RunFixture() {
  // Runs before the members are destroyed, so the file is closed before dir removes its directory.
  if (run.report.file != nullptr) std::fclose(run.report.file);
}

// Assigns into the same object, so run.terminal still points at it.
void RunFixture::NewScreen(const std::vector<std::string>& answers) { screen = VirtualScreen(answers); }

std::vector<std::string> RunFixture::Report() {
  // ReadFile opens the file separately and would miss text still in this stream's buffer.
  if (run.report.file != nullptr) std::fflush(run.report.file);
  return ReportLines(ReadFile(dir.path() / reportName));
}

std::vector<std::string> RunFixture::ReportBody() {
  CloseReportFile(run);
  std::vector<std::string> lines = ReportLines(ReadFile(dir.path() / reportName));
  // Drops 3 lines at the front and 4 at the end, so the closed report must have at least 7.
  return std::vector<std::string>(lines.begin() + 3, lines.end() - 4);
}

void RunFixture::DefaultStacks(int count) {
  run.problem.stackCount = count;
  WriteDefaultStacks(run, count);
}

StackRecord RunFixture::Stack(int s) {
  StacksFile file(run);
  return ReadStack(file, s);
}

void RunFixture::PutStack(int s, const StackRecord& record) {
  StacksFile file(run);
  WriteStack(file, s, record);
}

void RunFixture::WriteNuclides(const std::vector<std::vector<NuclideRecord>>& stacks) {
  NuclidesFile file(run);
  WriteCount(file, 1, static_cast<int>(stacks.size()));
  // Stacks of 1 and 2 nuclides: count records 2 and 4, nuclides in record 3 and in 5 and 6.
  int header = 2;
  for (const auto& stack : stacks) {
    WriteCount(file, header, static_cast<int>(stack.size()));
    for (size_t k = 0; k < stack.size(); ++k) WriteNuclide(file, header + 1 + static_cast<int>(k), stack[k]);
    header += static_cast<int>(stack.size()) + 1;
  }
}

void RunFixture::WriteFile(const std::string& name, const std::string& text) {
  std::ofstream(dir.path() / name, std::ios::binary) << text;
}

void RunFixture::WriteFile(const std::string& name, std::span<const uint8_t> bytes) {
  std::ofstream(dir.path() / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string RunFixture::Shown(size_t i, int row, int column) const {
  return std::string(TrimRight(screen.snapshots().at(i).rows[row].substr(column)));
}

bool RunFixture::SawText(const std::string& text) const {
  const auto& lines = screen.transcript();
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

}  // namespace talven::testing
