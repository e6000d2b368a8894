// Helpers shared by the table tool tests: temporary directories, whole-file
// reading and writing, the fixture set and edits of single fields.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "data/table_layouts.h"
#include "tools/tables/table_set.h"

namespace talven {

// A fresh empty directory under the system's temporary directory, removed
// with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

std::string ReadFileText(const std::filesystem::path& path);
void WriteFileText(const std::filesystem::path& path, std::string_view text);

// The fixture set as built by the project (TALVEN_FIXTURE_TABLES).
TableSet LoadFixtureTables();

// The text of one fixture source, "TREE" -> tests/fixtures/tables/TREE.tbl.
std::string FixtureSource(std::string_view stem);

// Copies the fixture sources into dir.
void CopyFixtureSources(const std::filesystem::path& dir);

// Position of a name on the set's name list (fails the test when absent).
int PositionOf(const TableSet& set, std::string_view name);

// Index number `number` (1 to 16) of the named nuclide, read and written
// in the set's INDX.DAT bytes.
int32_t IndexNumberOf(const TableSet& set, std::string_view name, int number);
void SetIndexNumber(TableSet* set, std::string_view name, int number, int32_t value);

// Writes a 4-byte integer or a real at a byte offset of record n (from 1).
void PutRecordInt(TableSet* set, Table table, int64_t n, size_t offset, int32_t value);
void PutRecordReal(TableSet* set, Table table, int64_t n, size_t offset, float value);

// Runs the real talven-tables binary with the arguments (each quoted for
// the shell); returns its exit status and fills what it wrote.
int RunTablesTool(const std::vector<std::string>& args, std::string* out, std::string* err);

}  // namespace talven
