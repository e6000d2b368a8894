/*
 * Checks the main report from the file name dialogue to the closing form feed: page layout, the
 * line counter that decides page breaks, command words and refused names. Most tests queue answers
 * on the scripted screen, open the report, write lines and read the file back after closing it.
 * The counter in run.report carries over from call to call, so the expected numbers depend on the
 * exact order of writes.
 */
#include "report/report_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "run/text_format.h"
#include "tests/harness/run_fixture.h"

namespace talven {
namespace {

using testing::ReadFile;

// The report is opened by the tests, through the dialogue they test.
struct ReportFixture : ::testing::Test, testing::RunFixture {
  // The answer has to be queued before OpenReportFile asks for it. A failed ASSERT here leaves
  // only this helper, so the calling test would still go on.
  void Open(const std::string& name = "REPORT.LIS") {
    screen.AddAnswers({name});
    OpenReportFile(run);
    ASSERT_NE(run.report.file, nullptr);
  }
  std::vector<std::string> Close() {
    EXPECT_TRUE(CloseReportFile(run));
    return Report();
  }
};

TEST_F(ReportFixture, PageHeaderHoldsTheDateAtItsColumns) {
  std::string header = PageHeaderText(run.problem);
  ASSERT_EQ(header.size(), 78u);
  EXPECT_EQ(header.substr(0, 17), "   TALVEN: V1.7. ");
  EXPECT_EQ(header.substr(56, 17), " 5/ 7/2024   3:04");
  EXPECT_TRUE(IsBlank(header.substr(17, 39)));
  EXPECT_TRUE(IsBlank(header.substr(73)));
  run.problem.tablesModified = true;
  header = PageHeaderText(run.problem);
  EXPECT_EQ(header.substr(0, 51), "   TALVEN: V1.7.  *** DATA TABLES WERE MODIFIED ***");
  // With the notice in the header the date starts one column later, at 57 instead of 56.
  EXPECT_EQ(header.substr(57, 17), " 5/ 7/2024   3:04");
}

TEST_F(ReportFixture, FileStartsWithFormFeedAndHeaderAndEndsWithEndLine) {
  Open();
  // Opening sets the counter to 6 but puts no line in the file; the first form feed, at lines[0]
  // below, comes from StartNewPage, which sets it to 5.
  EXPECT_EQ(run.report.lineCount, 6);
  StartNewPage(run);
  EXPECT_EQ(run.report.lineCount, 5);
  WriteReportLine(run, 1, "hello   ");
  std::vector<std::string> lines = Close();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "\f");
  EXPECT_EQ(lines[1], PageHeaderText(run.problem));
  EXPECT_EQ(lines[2], " ");
  EXPECT_EQ(lines[3], "hello   ");  // trailing blanks are kept
  EXPECT_EQ(lines[4], " ");
  EXPECT_EQ(lines[5], " ");
  EXPECT_EQ(lines[6], Fit("   ********** END OF COMPLIANCE REPORT **********", 78));
  EXPECT_EQ(lines[7], "\f");
  // Every line is one blank followed by the text.
  EXPECT_EQ(ReadFile(dir.path() / "REPORT.LIS").substr(0, 3), " \f\n");
}

TEST_F(ReportFixture, KeepCountsBreakPages) {
  Open();
  StartNewPage(run);
  // A page breaks when the counter is above 61 minus the keep count. From 5, the 56th line is
  // written at 60, which is not above 60, and brings the counter to 61. The next line finds 61 >
  // 60, so a new page starts at 5 and that line makes it 6.
  for (int i = 0; i < 56; ++i) WriteReportLine(run, 1, "x");
  EXPECT_EQ(run.report.lineCount, 61);
  WriteReportLine(run, 1, "first of page 2");
  EXPECT_EQ(run.report.lineCount, 6);
  for (int i = 0; i < 43; ++i) WriteReportLine(run, 1, "y");
  EXPECT_EQ(run.report.lineCount, 49);
  WriteReportLine(run, 13, "breaks: 49 > 61 - 13");
  EXPECT_EQ(run.report.lineCount, 6);
  for (int i = 0; i < 42; ++i) WriteReportLine(run, 1, "z");
  EXPECT_EQ(run.report.lineCount, 48);
  WriteReportLine(run, 13, "stays: 48 is not above 48");
  EXPECT_EQ(run.report.lineCount, 49);
  for (int i = 0; i < 12; ++i) WriteReportLine(run, 0, "keep 0");
  EXPECT_EQ(run.report.lineCount, 61);
  // Keep 0 moves the limit to 61 itself, so a line still fits at 61 and only a counter of 62
  // forces the break.
  WriteReportLine(run, 0, "keep 0 still fits at 61");
  EXPECT_EQ(run.report.lineCount, 62);
  WriteReportLine(run, 0, "keep 0 breaks once past 61");
  EXPECT_EQ(run.report.lineCount, 6);
  std::vector<std::string> lines = Close();
  int pages = 0;
  for (const std::string& line : lines) pages += line == "\f" ? 1 : 0;
  EXPECT_EQ(pages, 5);  // four page starts and the closing form feed
}

TEST_F(ReportFixture, CommandWordsAreCarriedOutWithKeepZeroOnly) {
  Open();
  // Trailing blanks do not stop the text from being taken as a command. The counter becomes 5, not
  // 6, because the command itself is not printed.
  WriteReportLine(run, 0, "StartNewPage   ");
  EXPECT_EQ(run.report.lineCount, 5);
  WriteReportLine(run, 1, "StartNewPage");  // keep 1: an ordinary line
  EXPECT_EQ(run.report.lineCount, 6);
  WriteReportLine(run, 0, "CloseReportFile");
  EXPECT_EQ(run.report.file, nullptr);
  // The command above has already closed the file, so the lines are read directly rather than
  // through Close, which closes it first.
  std::vector<std::string> lines = Report();
  EXPECT_EQ(lines[3], "StartNewPage");
  EXPECT_EQ(lines.back(), "\f");
}

TEST_F(ReportFixture, ExistingAndInvalidNamesAreAskedAgain) {
  std::ofstream(dir.path() / "OLD.LIS") << "keep me";
  std::filesystem::create_directory(dir.path() / "folder");
  screen.AddAnswers({"OLD.LIS", "", "missing/dir/R.LIS", "REPORT.LIS"});
  OpenReportFile(run);
  ASSERT_NE(run.report.file, nullptr);
  EXPECT_EQ(ReadFile(dir.path() / "OLD.LIS"), "keep me");
  const auto& shots = screen.snapshots();
  // Four answers give four snapshots, and the message about answer i shows in snapshot i + 1. The
  // first therefore has no refusal to check, and the three refused names account for the three
  // bells.
  ASSERT_EQ(shots.size(), 4u);
  EXPECT_EQ(shots[1].rows[22].substr(9), Fit("*** File " + Fit("OLD.LIS", 40) + " already exists.", 71));
  EXPECT_EQ(shots[1].rows[23].substr(9, 37), "*** Please use a different file name.");
  EXPECT_EQ(shots[2].rows[22].substr(9), Fit("*** File name " + Fit("", 40) + " is not valid.", 71));
  EXPECT_EQ(shots[3].rows[22].substr(9), Fit("*** File name " + Fit("missing/dir/R.LIS", 40) + " is not valid.", 71));
  EXPECT_EQ(shots[3].rows[23].substr(9, 33), "*** Please reenter the file name.");
  EXPECT_EQ(screen.bellCount(), 3);
  Close();
}

// A report under the name of a scratch file would be overwritten by the
// problem's records and deleted at the end; under the setting file's name
// it would stop every later run; a table's name would hide it. Such names,
// however they are spelled as paths, are refused before anything is made.
TEST_F(ReportFixture, TheProgramsOwnFileNamesAreRefused) {
  // The folder has to exist for sub/../_STACKS.TMP to be a path that really leads to the scratch
  // file on systems that look up each part.
  std::filesystem::create_directory(dir.path() / "sub");
  const std::vector<std::string> refused = {"_STACKS.TMP", "_NUCLIDES.TMP", "TALVEN.CFG", "./TABLE2.DAT",
                                            "sub/../_STACKS.TMP"};
  std::vector<std::string> answers = refused;
  answers.push_back("REPORT.LIS");
  screen.AddAnswers(answers);
  OpenReportFile(run);
  ASSERT_NE(run.report.file, nullptr);
  EXPECT_EQ(run.report.fileName, Fit("REPORT.LIS", 40));
  const auto& shots = screen.snapshots();
  ASSERT_EQ(shots.size(), refused.size() + 1);
  for (size_t i = 0; i < refused.size(); ++i) {
    SCOPED_TRACE(refused[i]);
    // Here the name stands in the message at its own length, unlike the 40-column field in the
    // messages for existing and invalid names.
    EXPECT_EQ(TrimRight(shots[i + 1].rows[22].substr(9)), "*** File " + refused[i] + " is one of TALVEN's own files.");
    EXPECT_EQ(TrimRight(shots[i + 1].rows[23].substr(9)), "*** Please use a different file name.");
  }
  for (const char* made : {"_STACKS.TMP", "_NUCLIDES.TMP", "TALVEN.CFG"}) {
    EXPECT_FALSE(std::filesystem::exists(dir.path() / made)) << made;
  }
  EXPECT_FALSE(IsOwnFileName(run, "MY.LIS"));
  Close();
}

}  // namespace
}  // namespace talven
