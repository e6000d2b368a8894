/*
 * Reads a tab-separated file into memory whole and gives access to its fields by column name.
 * ReadTsvFile makes every stored row as long as the header, which lets TsvRow index a row with any
 * position ColumnOf finds. ColumnOf searches the header anew for each access.
 */
#include "tools/tables/import_tsv.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace talven {

namespace {

// A line with n tabs gives n + 1 fields, so empty ones keep their place; an empty line gives one
// empty field.
std::vector<std::string> SplitTabs(std::string_view line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.emplace_back(line.substr(start));
      return fields;
    }
    fields.emplace_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

// SHA-256 (FIPS 180-4): round constants and the compression of one block.
}  // namespace

bool ReadTsvFile(const std::string& path, TsvFile* file, std::string* err) {
  // Binary mode leaves the bytes as they are, so that the digest is of the file itself; a CR is
  // taken off each line later.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *err = path + ": cannot be read";
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  file->path = path;
  file->sha256 = Sha256Hex(text);
  file->columns.clear();
  file->rows.clear();
  size_t start = 0;
  size_t lineNumber = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    ++lineNumber;
    if (lineNumber == 1) {
      file->columns = SplitTabs(line);
      continue;
    }
    if (line.empty()) continue;
    std::vector<std::string> fields = SplitTabs(line);
    if (fields.size() != file->columns.size()) {
      *err = path + ":" + std::to_string(lineNumber) + ": " + std::to_string(fields.size()) +
             " fields, the header has " + std::to_string(file->columns.size());
      return false;
    }
    file->rows.push_back(std::move(fields));
  }
  // An empty file leaves no columns, and a blank first line leaves one empty column.
  if (file->columns.empty() || (file->columns.size() == 1 && file->columns[0].empty())) {
    *err = path + ": no header row";
    return false;
  }
  return true;
}

int ColumnOf(const TsvFile& file, std::string_view column) {
  for (size_t i = 0; i < file.columns.size(); ++i) {
    if (file.columns[i] == column) return static_cast<int>(i);
  }
  return -1;
}

const std::string& TsvRow::operator[](std::string_view column) const {
  // Static because a reference to it is returned.
  static const std::string kEmpty;
  const int c = ColumnOf(*file_, column);
  return c < 0 ? kEmpty : file_->rows[row_][static_cast<size_t>(c)];
}

bool RequireColumns(const TsvFile& file, const std::vector<std::string_view>& columns,
                    std::string* err) {
  for (std::string_view c : columns) {
    if (ColumnOf(file, c) < 0) {
      *err = file.path + ": no column '" + std::string(c) + "'";
      return false;
    }
  }
  return true;
}

bool ParseNumber(std::string_view text, double* value) {
  if (text.empty() || text == "NA") return false;
  // strtod needs a terminating null, which a string_view need not have. It stops at the x of 1.5x,
  // short of the end, and the field is refused.
  const std::string copy(text);
  char* end = nullptr;
  const double v = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return false;
  *value = v;
  return true;
}

}  // namespace talven
