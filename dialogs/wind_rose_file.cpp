#include "dialogs/wind_rose_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "console/console.h"
#include "dialogs/user_files.h"
#include "run/text_format.h"

namespace talven {

namespace {

constexpr size_t kShownLineLength = 78;  // characters of a faulty line shown

const std::array<SpeedUnits, 3> kUnits = {{
    {"    1) meters/second", "meters/s", "meters/s", 1.0f},
    {"    2) miles/hour", "miles/hr", "miles/hr", 0.45f},
    {"    3) knots", "knots   ", " knots  ", 0.51f},
}};

// The lines of a file being read, with the number of lines used so far.
struct FileLines {
  std::vector<std::string> lines;
  size_t next = 0;  // index of the next line to read
};

// Takes the next line; false at the end of the file.
bool TakeLine(FileLines* file, std::string* line) {
  if (file->next >= file->lines.size()) return false;
  *line = file->lines[file->next++];
  return true;
}

// The text of columns `from` (1-based) on, `length` characters, padded.
std::string Columns(const std::string& line, size_t from, size_t length) {
  return Fit(line.size() >= from ? std::string_view(line).substr(from - 1) : std::string_view(), length);
}

enum class ItemKind { kName, kNumber };

// One value of a free-format read.
struct Item {
  bool given = false;  // false: left out (two commas, a slash, the end)
  std::string text;    // a name as read
  float value = 0.0f;  // a number
};

enum class ListStatus {
  kRead,      // every value was read (some may have been left out)
  kBadValue,  // a value is not of its kind
  kEnded,     // the file ended before every value was read
};

// Reads one free-format value from `line` at *pos (which stands on its
// first character) into *token; a name in apostrophes gives its content
// (a doubled apostrophe inside is one apostrophe). Returns false when a
// quoted name does not end on the line.
bool TakeToken(const std::string& line, size_t* pos, std::string* token, bool* quoted) {
  token->clear();
  *quoted = line[*pos] == '\'';
  if (*quoted) {
    size_t i = *pos + 1;
    for (;;) {
      if (i >= line.size()) return false;
      if (line[i] == '\'') {
        if (i + 1 < line.size() && line[i + 1] == '\'') {
          *token += '\'';
          i += 2;
          continue;
        }
        *pos = i + 1;
        return true;
      }
      *token += line[i++];
    }
  }
  size_t end = *pos;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != ',' && line[end] != '/') {
    ++end;
  }
  *token = line.substr(*pos, end - *pos);
  *pos = end;
  return true;
}

// A free-format read of values of the given kinds from the next lines of
// the file. A line with too few values continues on the next line; a slash
// ends the read with the remaining values left out; a comma without a value
// before it leaves a value out. *lastLine becomes the last line taken ("" if
// none).
ListStatus ReadList(FileLines* file, const std::vector<ItemKind>& kinds, std::vector<Item>* items,
                    std::string* lastLine) {
  items->assign(kinds.size(), Item());
  lastLine->clear();
  size_t i = 0;
  bool afterValue = false;  // a value was read and no separator has followed yet
  std::string line;
  while (i < kinds.size()) {
    if (!TakeLine(file, &line)) return ListStatus::kEnded;
    *lastLine = line;
    size_t pos = 0;
    while (i < kinds.size()) {
      while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
      if (pos >= line.size()) break;  // the read goes on with the next line
      char c = line[pos];
      if (c == '/') return ListStatus::kRead;
      if (c == ',') {
        ++pos;
        if (afterValue) {
          afterValue = false;
        } else {
          ++i;  // left out
        }
        continue;
      }
      std::string token;
      bool quoted = false;
      if (!TakeToken(line, &pos, &token, &quoted)) return ListStatus::kBadValue;
      Item& item = (*items)[i];
      if (kinds[i] == ItemKind::kName) {
        item.text = token;
      } else {
        bool empty = false;
        if (quoted || ParseNumber(token, &item.value, &empty) != NumberRead::kValue) {
          return ListStatus::kBadValue;
        }
      }
      item.given = true;
      afterValue = true;
      ++i;
    }
  }
  return ListStatus::kRead;
}

[[noreturn]] void StopForDataLine(Run& run, std::string_view name, int dataLine, const std::string& text) {
  ClearScreen(run);
  ShowText(run, 1, 8, Printf("There is something wrong with DATA line %2d", dataLine));
  ShowText(run, 2, 8, "Check file " + Fit(name, kWindRoseFileNameLength));
  ShowText(run, 4, 8, "Points to check:");
  ShowText(run, 5, 8, "   1. Directions NOT enclosed in '; i.e., NE instead of 'NE'.");
  ShowText(run, 6, 8, "   2. Frequency < or = 0.01.");
  ShowText(run, 7, 8, "      Speed     < or = 0.1.");
  ShowText(run, 8, 8, "   3. Improper separation; i.e., 1.02.0 or 1.0,,2.0");
  ShowText(run, 9, 8, "                                   --         --   ");
  ShowText(run, 10, 8, "   4. Improper number; i.e. a Y for a 6.");
  ShowText(run, 11, 8, "   5. Missing title or wind rose identification line(s), or calm value.");
  ShowText(run, 13, 8, "   6. Was the windrose created by an earlier version of TALVEN ?");
  ShowText(run, 14, 8, "      If so, please re-enter it from the keyboard.");
  ShowText(run, 16, 8, "Here is what you put in:");
  ShowText(run, 18, 8, text.substr(0, std::min(text.size(), kShownLineLength)));
  AbortRun(run, "Problem stopped due to error in WINDROSE FILE");
}

[[noreturn]] void StopForCalm(Run& run, std::string_view name, float calm) {
  ClearScreen(run);
  ShowText(run, 1, 8, "There is something wrong the percentage CALM value: " + Printf("%.3E", calm));
  ShowText(run, 3, 8, "The value must be positive and less than 1.0.");
  ShowText(run, 5, 8, "Check file " + Fit(name, kWindRoseFileNameLength) + " for errors.");
  AbortRun(run, "Problem stopped due to CALM value error in WIND ROSE FILE");
}

// An identification text as the report can print it: a tab becomes a
// blank, any other byte that is not printable ASCII (a byte beyond ASCII
// too, which the lines keep) a question mark.
std::string PrintableText(std::string text) {
  for (char& c : text) {
    if (c == '\t') {
      c = ' ';
    } else if (c < 0x20 || c > 0x7e) {
      c = '?';
    }
  }
  return text;
}

int UnitsFromFile(const std::string& text) {
  if (text == "meters/s") return kMetersPerSecond;
  if (text == "miles/hr") return kMilesPerHour;
  return kKnots;
}

}  // namespace

const std::array<std::string, kDirectionCount>& WindDirectionNames() {
  static const std::array<std::string, kDirectionCount> names = {"N  ", "NNE", "NE ", "ENE", "E  ", "ESE",
                                                                 "SE ", "SSE", "S  ", "SSW", "SW ", "WSW",
                                                                 "W  ", "WNW", "NW ", "NNW"};
  return names;
}

const SpeedUnits& UnitsOf(int code) {
  if (code == kMetersPerSecond) return kUnits[0];
  if (code == kMilesPerHour) return kUnits[1];
  return kUnits[2];
}

std::string UnitsName(int code) { return std::string(TrimRight(UnitsOf(code).name)); }

bool ReadWindRoseFile(Run& run, std::string_view name, WindRose* rose) {
  std::string text;
  if (!ReadUserFile(run, name, &text)) return false;
  FileLines file;
  file.lines = TextLines(text);
  std::string line;

  // Title, identification lines, units, calm and heading.
  if (!TakeLine(&file, &line)) StopForDataLine(run, name, 0, "");
  for (std::string& identification : rose->identification) {
    if (!TakeLine(&file, &line)) StopForDataLine(run, name, 0, "");
    identification = PrintableText(Columns(line, 2, kIdentificationLength));
  }
  if (!TakeLine(&file, &line)) StopForDataLine(run, name, 0, "");
  rose->units = UnitsFromFile(Columns(line, 2, 8));
  std::vector<Item> items;
  std::string lastLine;
  ListStatus status = ReadList(&file, {ItemKind::kNumber}, &items, &lastLine);
  if (status != ListStatus::kRead || !items[0].given) StopForDataLine(run, name, 0, lastLine);
  rose->calm = items[0].value;
  if (!TakeLine(&file, &line)) StopForDataLine(run, name, 0, "");
  if (rose->calm < 0.0f || rose->calm >= 1.0f) StopForCalm(run, name, rose->calm);

  // The sixteen direction lines.
  const std::vector<ItemKind> kinds = {ItemKind::kName, ItemKind::kNumber, ItemKind::kNumber};
  for (int k = 0; k < kDirectionCount; ++k) {
    status = ReadList(&file, kinds, &items, &lastLine);
    bool ok = status == ListStatus::kRead && items[0].given && items[1].given && items[2].given &&
              items[1].value > 0.01f && items[2].value > 0.1f && items[0].text.size() <= 3 &&
              Fit(items[0].text, 3) == WindDirectionNames()[k];
    if (!ok) StopForDataLine(run, name, k + 1, lastLine);
    rose->frequency[k] = items[1].value;
    rose->speed[k] = items[2].value;
  }
  return true;
}

std::string CalmFileText(float calm) {
  if (calm == 0.0f) return " 0.00E+00";
  // d.dE+xx, then moved to the 0.ddE+xx form.
  std::string e = Printf("%.1E", static_cast<double>(calm));
  size_t ePos = e.find('E');
  bool negative = e[0] == '-';
  size_t first = negative ? 1 : 0;
  int exponent = std::atoi(e.c_str() + ePos + 1) + 1;
  std::string text =
      std::string(negative ? "-" : "") + "0." + e[first] + e[first + 2] + Printf("E%+03d", exponent);
  return Printf("%9s", text.c_str());
}

std::array<std::string, 24> WindRoseFileLines(const WindRose& rose) {
  std::array<std::string, 24> lines;
  lines[0] = " WIND ROSE FILE CREATED FROM KEYBOARD.";
  for (int i = 0; i < 4; ++i) lines[1 + i] = " " + Fit(rose.identification[i], kIdentificationLength);
  lines[5] = std::string(" ") + UnitsOf(rose.units).name;
  lines[6] = CalmFileText(rose.calm);
  lines[7] = " DIR-FROM  FREQUENCY   SPEED       ";
  for (int k = 0; k < kDirectionCount; ++k) {
    lines[8 + k] = Printf("'%s'     %9.2E   %9.2E", WindDirectionNames()[k].c_str(),
                          static_cast<double>(rose.frequency[k]), static_cast<double>(rose.speed[k]));
  }
  return lines;
}

FileSave WriteWindRoseFile(const Run& run, std::string_view name, const WindRose& rose) {
  std::string text;
  for (const std::string& line : WindRoseFileLines(rose)) text += line + "\n";
  return SaveNewFile(run, name, text);
}

}  // namespace talven
