/*
 * Gives the table tests scratch directories, whole-file access, the fixture set and edits of
 * single fields in its bytes. A nuclide name leads to a field in steps: PositionOf gives its place
 * on the name list, INDX.DAT has the record of that number, and the index number read there points
 * into another table. Failed expectations are recorded without leaving the helper.
 */
#include "tests/tools/tables_test_util.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace talven {

namespace fs = std::filesystem;

TempDir::TempDir() {
  // mkdtemp replaces the X's in place, so the pattern must be a writable string.
  std::string pattern = (fs::temp_directory_path() / "talven-tables-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed for " << pattern;
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code a failed removal does not throw out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string ReadFileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot open " << path;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFileText(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  EXPECT_TRUE(out) << "cannot write " << path;
}

TableSet LoadFixtureTables() {
  TableSet set;
  std::string err;
  EXPECT_TRUE(LoadTableSet(TALVEN_FIXTURE_TABLES, &set, &err)) << err;
  return set;
}

std::string FixtureSource(std::string_view stem) {
  return ReadFileText(fs::path(TALVEN_FIXTURE_TABLE_SOURCES) / (std::string(stem) + ".tbl"));
}

void CopyFixtureSources(const fs::path& dir) {
  for (const TableInfo& info : AllTables()) {
    const std::string name = std::string(info.stem) + ".tbl";
    fs::copy_file(fs::path(TALVEN_FIXTURE_TABLE_SOURCES) / name, dir / name,
                  fs::copy_options::overwrite_existing);
  }
}

int PositionOf(const TableSet& set, std::string_view name) {
  // Positions count from 1; 0 means the name is absent.
  int position = FindName(ReadNameList(set), name);
  EXPECT_NE(position, 0) << name << " is not on the fixture's name list";
  return position;
}

int32_t IndexNumberOf(const TableSet& set, std::string_view name, int number) {
  std::span<const uint8_t> rec = RecordAt(set, Table::kIndx, PositionOf(set, name));
  return rec.empty() ? 0 : DecodeIndexRecord(rec).index[number - 1];
}

void SetIndexNumber(TableSet* set, std::string_view name, int number, int32_t value) {
  // The numbers follow the 8-byte name: number 13 is at byte 8 + 4 * 12 = 56.
  PutRecordInt(set, Table::kIndx, PositionOf(*set, name), 8 + 4 * (number - 1), value);
}

void PutRecordInt(TableSet* set, Table table, int64_t n, size_t offset, int32_t value) {
  PutInt32(&BytesOf(set, table), (n - 1) * InfoOf(table).recordLength + offset, value);
}

void PutRecordReal(TableSet* set, Table table, int64_t n, size_t offset, float value) {
  PutFloat32(&BytesOf(set, table), (n - 1) * InfoOf(table).recordLength + offset, value);
}

int RunTablesTool(const std::vector<std::string>& args, std::string* out, std::string* err) {
  TempDir capture;
  // Single quotes stop the shell from splitting or expanding a word, so an argument must not
  // contain one itself.
  std::string command = std::string("'") + TALVEN_TABLES_TOOL + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " >'" + (capture / "out") + "' 2>'" + (capture / "err") + "' </dev/null";
  int status = std::system(command.c_str());
  *out = ReadFileText(capture / "out");
  *err = ReadFileText(capture / "err");
  // Without a normal exit there is no status to pass on; -1 cannot be mistaken for one, as those
  // run from 0 to 255.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace talven
