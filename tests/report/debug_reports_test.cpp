/*
 * Checks that diagnostic lines are kept apart by kind while a run goes on and copied into the main
 * report under their own headings. A test sets switches in run.problem, sends commands and lines
 * through WriteDebugLine, then calls Finish, which closes the diagnostics before the main report
 * and returns the finished lines for searching.
 */
#include "report/debug_reports.h"

#include <gtest/gtest.h>

#include "report/report_file.h"
#include "run/text_format.h"
#include "tests/harness/run_fixture.h"

namespace talven {
namespace {

struct DebugFixture : ::testing::Test, testing::RunFixture {
  DebugFixture() : RunFixture({.report = testing::ReportStart::kDialoguePage}) {}
  std::vector<std::string> Finish() {
    // Keep 0 makes the text a command. It goes through the path kind whichever switches the test
    // set, even when only the sector report is on.
    WriteDebugLine(run, 0, kPathReport, "CloseReportFile");
    CloseReportFile(run);
    return Report();
  }
};

TEST_F(DebugFixture, ReportsAreAppendedInOrderUnderTheirHeadings) {
  run.problem.pathReport = true;
  run.problem.tableReport = true;
  WriteDebugLine(run, 0, kPathReport, "OpenReportFile");
  // Only the path kind was sent an open command, yet this line must appear too. It is written
  // before the path line but expected after it, so sections are not ordered by time of writing.
  WriteDebugLine(run, 1, kTableReport, "table line");
  WriteDebugLine(run, 1, kPathReport, "path line");
  WriteDebugLine(run, 1, kSectorReport, "never written: switch off");
  auto lines = Finish();
  auto path = std::find(lines.begin(), lines.end(), "*** DOSES BY PATH ***");
  auto table = std::find(lines.begin(), lines.end(), "*** TABLE DATA USED ***");
  ASSERT_NE(path, lines.end());
  ASSERT_NE(table, lines.end());
  EXPECT_LT(path, table);
  EXPECT_EQ(*(path + 2), Fit("path line", 78));
  EXPECT_EQ(*(path + 3), Fit(" ", 78));  // each copied report ends with one blank line
  EXPECT_EQ(*(table + 2), Fit("table line", 78));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), Fit("never written: switch off", 78)), 0);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "*** DOSES BY SECTOR ***"), 0);
}

TEST_F(DebugFixture, KeepCountsAndPageBreaksAreCopied) {
  run.problem.sectorReport = true;
  WriteDebugLine(run, 0, kSectorReport, "OpenReportFile");
  for (int i = 0; i < 40; ++i) WriteDebugLine(run, 1, kSectorReport, "filler " + std::to_string(i));
  WriteDebugLine(run, 20, kSectorReport, "block of twenty");
  WriteDebugLine(run, 0, kSectorReport, "StartNewPage");
  WriteDebugLine(run, 1, kSectorReport, "after the break");
  auto lines = Finish();
  auto block = std::find(lines.begin(), lines.end(), Fit("block of twenty", 78));
  ASSERT_NE(block, lines.end());
  // The heading page started at a new page (counter 5), the heading block
  // took 3 lines and 40 fillers followed: 48 lines, more than 61 - 20.
  EXPECT_EQ(*(block - 3), "\f");
  auto after = std::find(lines.begin(), lines.end(), Fit("after the break", 78));
  ASSERT_NE(after, lines.end());
  // The line before this blank holds only the date, in the columns the page header uses.
  EXPECT_EQ(*(after - 1), Fit("", 78));
  EXPECT_EQ(*(after - 2), Fit(std::string(56, ' ') + " 5/ 7/2024   3:04", 78));
  EXPECT_EQ(*(after - 5), "\f");
}

TEST_F(DebugFixture, NothingWithoutOpen) {
  WriteDebugLine(run, 1, kPathReport, "ignored");
  auto lines = Finish();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "*** DOSES BY PATH ***"), 0);
}

}  // namespace
}  // namespace talven
