// The set-up of a test of one dialogue or computation: a fresh temporary
// working directory, a virtual screen and a Run working on the two, with
// (as the options ask) a table set copied in, the test date and a report
// file open. A test fixture derives from it next to ::testing::Test and
// passes its options in its constructor:
//
//   struct FarmDistancesTest : ::testing::Test, testing::RunFixture {
//     FarmDistancesTest() : RunFixture({.report = testing::ReportStart::kOpen}) {}
//   };
//
// A test that needs a fresh set-up for every case of its table constructs
// one per case.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "console/virtual_screen.h"
#include "run/scratch_records.h"
#include "run/run_state.h"
#include "tests/harness/scripted_run.h"

namespace talven::testing {

// How the report file is there when the test begins.
enum class ReportStart {
  kNone,          // no report file
  kOpen,          // created directly, page counter at 5 as after a page header,
                  // but nothing written and the screen untouched
  kDialogue,      // named through the OpenReportFile dialogue (which takes the
                  // screen's first answer and its first snapshot), counter at 6
  kDialoguePage,  // the dialogue, then StartNewPage: form feed, header, blank line
};

struct RunFixtureOptions {
  std::filesystem::path tables{};  // table set copied into the directory; empty for none
  RunDate date = TestDate();       // run.problem.date; {} for the unset date
  ReportStart report = ReportStart::kNone;
  std::string reportName = "REPORT.LIS";  // the report file, in the working directory
};

struct RunFixture {
  explicit RunFixture(const RunFixtureOptions& options = {});
  ~RunFixture();  // closes a report file still open
  RunFixture(const RunFixture&) = delete;
  RunFixture& operator=(const RunFixture&) = delete;

  TempDir dir;             // the working directory
  VirtualScreen screen;    // run.terminal
  talven::Run run;         // run.workDir is dir
  std::string reportName;  // as in the options

  // Replaces the screen by a fresh one holding only `answers`: snapshots,
  // transcript and bell count start again.
  void NewScreen(const std::vector<std::string>& answers = {});

  // The report's lines so far (an open report is flushed first), without
  // the one-blank prefix.
  std::vector<std::string> Report();

  // Closes the report and returns its lines after the first page header and
  // before the end of the report (a report begun with kDialoguePage).
  std::vector<std::string> ReportBody();

  // Sets the stack count and writes that many default records to _STACKS.TMP.
  void DefaultStacks(int count);

  // Stack record s (from 1) of _STACKS.TMP; PutStack writes it.
  StackRecord Stack(int s);
  void PutStack(int s, const StackRecord& record);

  // Writes _NUCLIDES.TMP: the stack count in record 1, then for each stack a
  // count record and its nuclide records.
  void WriteNuclides(const std::vector<std::vector<NuclideRecord>>& stacks);

  // Writes `text` (or `bytes`) as the whole file `name` of the working
  // directory.
  void WriteFile(const std::string& name, const std::string& text);
  void WriteFile(const std::string& name, std::span<const uint8_t> bytes);

  // What snapshot i showed on `row` from `column` on (9: where ShowText at
  // column 8 puts a text), without trailing blanks.
  std::string Shown(size_t i, int row, int column = 9) const;

  // Whether any text shown on the screen contains `text`.
  bool SawText(const std::string& text) const;
};

}  // namespace talven::testing
