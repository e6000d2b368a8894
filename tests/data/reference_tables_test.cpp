/*
 * Checks how numbered records are read from the table files and how a run ends when a table is
 * missing or damaged. Most failure tests spoil a file under `dir`, open it through TableFile and
 * pass the failing call to ExpectStop. That helper opens a report first, so a stop can be checked
 * both on the screen, from row 5 on, and in the report lines it returns.
 */
#include "data/reference_tables.h"

#include <gtest/gtest.h>

#include <fstream>

#include "console/console.h"
#include "report/report_file.h"
#include "run/text_format.h"
#include "tests/harness/run_fixture.h"

namespace talven {
namespace {

struct TablesFixture : ::testing::Test, testing::RunFixture {
  TablesFixture() : RunFixture({.tables = testing::FixtureTables(), .date = {}}) {}
  // Runs `read` and returns the report it leaves (the report is open, so an
  // abnormal end closes it with its lines).
  template <typename F>
  std::vector<std::string> ExpectStop(F read) {
    // The answer must be queued before OpenReportFile asks for the report's name, as the end of
    // the keyboard input would itself stop the run.
    screen.AddAnswers({"REPORT.LIS"});
    OpenReportFile(run);
    StartNewPage(run);
    EXPECT_EQ(testing::ExitStatusOf(run, read), kExitAbnormal);
    EXPECT_EQ(run.report.file, nullptr) << "the report must be closed";
    return Report();
  }
};

TEST_F(TablesFixture, RecordsAreReadByNumber) {
  TableFile forms(run, Table::kTable21);
  EXPECT_EQ(forms.RecordCount(), 51);
  // Record 9 is a header announcing 3 forms, and its forms follow it from record 10 on. Names come
  // back padded with blanks to 8 characters.
  FormHeaderRecord header = ReadFormHeader(forms, 9);
  EXPECT_EQ(header.name, "CO-60   ");
  EXPECT_EQ(header.formCount, 3);
  FormRecord first = ReadFormRecord(forms, 10);
  EXPECT_EQ(first.inhalationClass, 'M');
  EXPECT_EQ(first.flag, '*');
  EXPECT_EQ(ReadFormRecord(forms, 11).flag, ' ');
  TableFile tree(run, Table::kTree);
  std::vector<std::string> chain = ReadChain(tree, 44);  // U-238's chain
  ASSERT_EQ(chain.size(), 4u);
  EXPECT_EQ(chain[3], "U-234   ");
}

TEST_F(TablesFixture, RecordOutsideTheFileIsADamagedTable) {
  // Records count from 1, so 0 is already outside, and the count plus 1 is the first number past
  // the end.
  const int beyond = TableFile(run, Table::kTable2).RecordCount() + 1;
  for (int record : {0, -3, beyond}) {
    SCOPED_TRACE(record);
    TableFile table(run, Table::kTable2);
    auto lines = ExpectStop([&] { table.Record(record); });
    EXPECT_EQ(screen.RowText(5), "         *** File TABLE2.DAT is damaged.");
    EXPECT_NE(screen.RowText(6).find("record " + std::to_string(record)), std::string::npos) << screen.RowText(6);
    auto at = std::find(lines.begin(), lines.end(), Fit("*** File TABLE2.DAT is damaged.", 78));
    ASSERT_NE(at, lines.end());
    // The detail naming the record and a blank line stand between, hence 3 lines on.
    EXPECT_EQ(*(at + 3), "*** Abnormal Termination *** ");
    // Each pass opens a report of the same name, so this one must be gone before the next.
    std::filesystem::remove(dir.path() / "REPORT.LIS");
  }
}

TEST_F(TablesFixture, ShortLastRecordIsADamagedTable) {
  std::filesystem::path path = dir.path() / "XMPTCON.DAT";
  auto size = std::filesystem::file_size(path);
  // Records take 12 bytes, so 7 bytes of the last one remain. With 120 bytes, 115 are left:
  // RecordCount gives 9, and record 10 is the one cut short.
  std::filesystem::resize_file(path, size - 5);
  TableFile table(run, Table::kXmptCon);
  int last = static_cast<int>(size / 12);
  EXPECT_EQ(table.RecordCount(), last - 1);
  ExpectStop([&] { table.Record(last); });
  EXPECT_NE(screen.RowText(6).find("cut short"), std::string::npos) << screen.RowText(6);
}

// Within a table session a table is read once, but every open still looks
// for the file: a table removed meanwhile ends the run as if it had never
// been there. After the session a table is read as it is then.
TEST_F(TablesFixture, TableSessionsReadOnceButLookForTheFileEveryTime) {
  const std::filesystem::path path = dir.path() / "XMPTCON.DAT";
  const int records = TableFile(run, Table::kXmptCon).RecordCount();
  std::string shorter = testing::ReadFile(path);
  // Dropping exactly one whole record makes the count differ by 1, so a stale copy would show.
  shorter.resize(shorter.size() - 12);
  {
    TableSession session(run);
    EXPECT_EQ(TableFile(run, Table::kXmptCon).RecordCount(), records);
  }
  WriteFile("XMPTCON.DAT", shorter);
  EXPECT_EQ(TableFile(run, Table::kXmptCon).RecordCount(), records - 1) << "read again after the session";
  TableSession session(run);
  EXPECT_EQ(TableFile(run, Table::kXmptCon).RecordCount(), records - 1);
  std::filesystem::remove(path);
  // The open itself must stop the run, so it stands inside the lambda, and the session already
  // holding the table does not prevent the stop.
  ExpectStop([&] { TableFile table(run, Table::kXmptCon); });
  EXPECT_EQ(screen.RowText(5), "         *** File XMPTCON.DAT not found.");
}

TEST_F(TablesFixture, MissingTableStopsTheRunAndClosesTheReport) {
  std::filesystem::remove(dir.path() / "TABLE7.DAT");
  auto lines = ExpectStop([&] { TableFile table(run, Table::kTable7); });
  EXPECT_EQ(screen.RowText(5), "         *** File TABLE7.DAT not found.");
  EXPECT_EQ(screen.RowText(7), "         Please see the User's Guide for further instructions.");
  auto at = std::find(lines.begin(), lines.end(), Fit("*** File TABLE7.DAT not found.", 78));
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at - 1), " ");
  EXPECT_EQ(*(at + 1), " ");
  EXPECT_EQ(*(at + 2), "*** Abnormal Termination *** ");
  EXPECT_EQ(lines.back(), "\f");
}

TEST_F(TablesFixture, ChainCountOutsideOneToNineteenIsDamaged) {
  std::filesystem::path path = dir.path() / "TREE.DAT";
  // Opening for both reading and writing keeps the rest of the file, so only the count is changed.
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  // The count is stored with its low byte first, so these bytes read as 20, one above the limit.
  const char twenty[4] = {20, 0, 0, 0};
  file.seekp(0);
  file.write(twenty, 4);  // the first chain header
  file.close();
  TableFile tree(run, Table::kTree);
  ExpectStop([&] { ReadChain(tree, 1); });
  EXPECT_NE(screen.RowText(6).find("20 members"), std::string::npos) << screen.RowText(6);
}

}  // namespace
}  // namespace talven
