// Reading the tab-separated reference data files that the importer takes
// its figures from: one header row naming the columns, then one row per
// record, fields separated by single tabs, empty fields kept. Also the
// SHA-256 digest of each file read, so that an import can say exactly which
// copy of the data it used.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "data/sha256.h"

namespace talven {

struct TsvFile {
  std::string path;                   // as opened
  std::string sha256;                 // 64 lower-case hex digits of the file's bytes
  std::vector<std::string> columns;   // header row
  std::vector<std::vector<std::string>> rows;  // each as long as columns
};

// Reads a TSV file. Returns false with *err when it cannot be read, has no
// header, or a row has a different number of fields than the header (the
// message names the line).
bool ReadTsvFile(const std::string& path, TsvFile* file, std::string* err);

// The position of a column, or -1 when the header has no such column.
int ColumnOf(const TsvFile& file, std::string_view column);

// Field access by column name for one row; RequireColumns has checked the
// names first.
class TsvRow {
 public:
  TsvRow(const TsvFile& file, size_t row) : file_(&file), row_(row) {}
  const std::string& operator[](std::string_view column) const;
  size_t line() const { return row_ + 2; }  // line number in the file (header is line 1)

 private:
  const TsvFile* file_;
  size_t row_;
};

// True when every named column is in the header; otherwise false with *err
// naming the first missing one.
bool RequireColumns(const TsvFile& file, const std::vector<std::string_view>& columns,
                    std::string* err);

// A number field as strtod reads it, the whole text; false for an empty
// field, "NA" or trailing characters.
bool ParseNumber(std::string_view text, double* value);

}  // namespace talven
