/*
 * Turns the text of a saved spreadsheet into rows of cleaned fields, and reads single fields as
 * numbers or as keys. ReadSheet cuts the text into lines, picks one separator for the whole text
 * and passes the lines to SplitLine, which stops at the first fault in a line. Quotes are looked
 * at after the lines are cut, so a quoted field cannot run on over a line feed.
 */
#include "tools/tables/spreadsheet.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace talven {

namespace {

std::string Trim(std::string_view text) {
  size_t start = 0;
  size_t end = text.size();
  while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
  while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return std::string(text.substr(start, end - start));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Splits one line; false with *problem when a quote is not closed or a
// closing quote is followed by text.
bool SplitLine(std::string_view line, char separator, std::vector<std::string>* fields,
               std::string* problem) {
  size_t i = 0;
  // Blanks are skipped but tabs are not: a tab may be the separator, and skipping it would lose an
  // empty field.
  for (;;) {
    while (i < line.size() && line[i] == ' ') ++i;
    std::string field;
    if (i < line.size() && line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        // The doubled quote has to be tested before the closing one, so that "a""b" reads as a"b.
        if (line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"') {
          field += '"';
          i += 2;
        } else if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        } else {
          field += line[i++];
        }
      }
      if (!closed) {
        *problem = "a quoted field is not closed";
        return false;
      }
      while (i < line.size() && line[i] == ' ') ++i;
      if (i < line.size() && line[i] != separator) {
        *problem = "text after the closing quote of a field";
        return false;
      }
      fields->push_back(Trim(field));
    } else {
      const size_t end = line.find(separator, i);
      fields->push_back(
          Trim(line.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i)));
      i = end == std::string_view::npos ? line.size() : end;
    }
    // A separator at the very end leaves one more round, which adds an empty field: "a," gives "a"
    // and "". An empty line gives one empty field.
    if (i >= line.size()) return true;
    ++i;  // the separator
  }
}

}  // namespace

std::vector<SheetLine> ReadSheet(std::string_view text, std::vector<std::string>* errors) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  // One tab, even inside quotes, makes the whole text tab-separated, so the lines are searched
  // before the first is split.
  char separator = ',';
  for (std::string_view line : lines) {
    if (line.find('\t') != std::string_view::npos) {
      separator = '\t';
      break;
    }
  }
  std::vector<SheetLine> sheet;
  for (size_t n = 0; n < lines.size(); ++n) {
    SheetLine line;
    line.number = static_cast<int>(n) + 1;
    std::string problem;
    if (!SplitLine(lines[n], separator, &line.fields, &problem)) {
      errors->push_back("line " + std::to_string(line.number) + ": " + problem);
      continue;
    }
    line.blank = true;
    for (const std::string& field : line.fields) line.blank = line.blank && field.empty();
    sheet.push_back(line);
  }
  return sheet;
}

bool SheetNumber(std::string_view field, double* value) {
  size_t i = 0;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
  size_t digits = 0;
  while (i < field.size() && IsDigit(field[i])) ++i, ++digits;
  if (i < field.size() && field[i] == '.') {
    ++i;
    while (i < field.size() && IsDigit(field[i])) ++i, ++digits;
  }
  // The count covers both sides of the point, so "5." and ".5" pass while "." and "+" fail.
  if (digits == 0) return false;
  if (i < field.size() && (field[i] == 'E' || field[i] == 'e' || field[i] == 'D' || field[i] == 'd')) {
    ++i;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < field.size() && IsDigit(field[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  if (i != field.size()) return false;
  std::string text(field);
  // strtod does not know the D exponent; without this step "1.5D3" would read as 1.5 instead of
  // 1500.
  for (char& c : text) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  const double read = std::strtod(text.c_str(), nullptr);
  // Overflow comes back from strtod as infinity. A negative zero passes and is stored as plain 0.
  if (!std::isfinite(read)) return false;
  *value = read == 0.0 ? 0.0 : read;
  return true;
}

std::string SheetKey(std::string_view field) {
  std::string key;
  for (char c : field) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // At most one blank can be left at the end, which the loop below removes.
    if (c == ' ' && (key.empty() || key.back() == ' ')) continue;
    key += c;
  }
  while (!key.empty() && key.back() == ' ') key.pop_back();
  return key;
}

}  // namespace talven
