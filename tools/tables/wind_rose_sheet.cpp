/*
 * Turns a sheet of sixteen wind directions and a calm row into the text of a wind rose file, or
 * into a list of errors. Header fields are first mapped to columns, then each row is checked and
 * stored by its direction index, and only a complete set of rows is normalised, tested against the
 * program's limits and written out. Errors are collected within a stage and end the work at that
 * stage's close, so later stages can rely on what earlier ones checked. The file text is built
 * last and stays empty when there is an error.
 */
#include "tools/tables/wind_rose_sheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>

#include "run/text_format.h"
#include "tools/tables/spreadsheet.h"

namespace talven {

namespace {

constexpr int kDirections = 16;
// The calm takes the slot after the directions, so arrays over all rows have kDirections + 1
// entries, and loops that stop before kDirections leave the calm out.
constexpr int kCalm = kDirections;   // the row index of the calm
constexpr long kWhole = 10000;       // the whole in units of the 4 decimals written
constexpr long kLeastUnits = 100;    // 0.0100: the program reads no frequency of 0.01 or less
constexpr double kLeastSpeed = 0.1;  // nor a speed of 0.1 or less
// The position in this list is the direction's index and also its bearing in steps of 22.5 degrees
// (E is 4, 90 / 22.5), so the order must not change.
constexpr const char* kNames[kDirections] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                             "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};

struct SpeedUnit {
  const char* shown;     // in messages
  // Each name fills exactly 8 characters, which is why knots carries trailing blanks.
  const char* fileName;  // columns 2 to 9 of line 6
  float factor;          // the program's factor to m/s
  // Compared for equality with the result of SheetKey, so each spelling must be in the form
  // SheetKey gives.
  std::vector<std::string> keys;
};
const SpeedUnit kUnits[] = {
    {"m/s",
     "meters/s",
     1.0f,
     {"m/s", "meters/s", "metres/s", "m/sec", "mps", "meters/second", "metres/second"}},
    {"mph", "miles/hr", 0.45f, {"mph", "miles/hr", "mi/h", "miles/hour", "miles per hour"}},
    {"knots", "knots   ", 0.51f, {"knots", "knot", "kn", "kt", "kts"}},
};

// Returns a pointer into kUnits, or null for an unknown spelling. All spellings of one unit give
// the same pointer, so callers can compare units by address.
const SpeedUnit* FindUnit(std::string_view text) {
  const std::string key = SheetKey(text);
  for (const SpeedUnit& unit : kUnits) {
    if (std::find(unit.keys.begin(), unit.keys.end(), key) != unit.keys.end()) return &unit;
  }
  return nullptr;
}

// The first four values index the fields of a row, and the first three also the column names in
// the header's messages; keep their order, with kNone last.
enum class Column { kDirection, kFrequency, kSpeed, kUnit, kNone };

// The text of a header field after its column's word, without brackets:
// "(knots)" of "speed (knots)".
std::string Qualifier(const std::string& key, const std::string& word) {
  const size_t at = key.find(word);
  std::string rest = at == std::string::npos ? std::string() : key.substr(at + word.size());
  // For "speed (knots)" the rest is " (knots)": a is 2, b is 6, and the 5 characters between are
  // "knots". With nothing but blanks and opening brackets left, a is npos and the result is empty.
  const size_t a = rest.find_first_not_of(" ([");
  const size_t b = rest.find_last_not_of(" )]");
  return a == std::string::npos ? std::string() : rest.substr(a, b - a + 1);
}

// Writes *percent only for a frequency column and *unit only for a speed column, so the caller can
// pass the same percent flag for every field without a later column clearing it.
Column HeaderColumn(std::string_view field, bool* percent, std::string* unit) {
  const std::string key = SheetKey(field);
  if (key.rfind("dir", 0) == 0 || key == "from" || key == "wind from" || key == "wind direction") {
    return Column::kDirection;
  }
  // A "%" alone is enough to make a field the frequency column, without the word.
  if (key.rfind("freq", 0) == 0 || key.find('%') != std::string::npos) {
    *percent = key.find('%') != std::string::npos;
    return Column::kFrequency;
  }
  if (key.find("speed") != std::string::npos) {
    *unit = Qualifier(key, "speed");
    return Column::kSpeed;
  }
  if (key == "unit" || key == "units") return Column::kUnit;
  return Column::kNone;
}

// The direction of a field: 0..15, kCalm, or -1 with *problem.
int DirectionOf(const std::string& field, std::string* problem) {
  const std::string key = ToUpper(field);
  if (key == "CALM") return kCalm;
  for (int k = 0; k < kDirections; ++k) {
    if (key == kNames[k]) return k;
  }
  double degrees = 0;
  if (!SheetNumber(field, &degrees)) {
    *problem = "\"" + field + "\" is not a direction (N, NNE, ..., NNW, its bearing in degrees, or CALM)";
    return -1;
  }
  // The nearest step is taken first and the distance to it tested after: 23 degrees gives step 1,
  // half a degree off, so NNE; 30 also gives step 1 but is 7.5 degrees off and refused.
  const double steps = degrees / 22.5;
  const long k = std::lround(steps);
  if (degrees < 0 || degrees > 360 || std::fabs(degrees - k * 22.5) > 1.0) {
    *problem = field + " degrees is not one of the 16 directions (0, 22.5, 45, ... 337.5, within a degree)";
    return -1;
  }
  // Bearings from 359 to 360 round to step 16, which the remainder brings back to 0, N.
  return static_cast<int>(k % kDirections);
}

bool IsDirectionField(const std::string& field) {
  std::string ignored;
  return DirectionOf(field, &ignored) >= 0;
}

// Prints with whole numbers only, so no rounding comes in: 625 gives 0.0625 and 10000 gives
// 1.0000. The units must not be negative.
std::string Units(long units) { return Printf("%ld.%04ld", units / kWhole, units % kWhole); }

struct Row {
  // 0 means that no row was given for this direction; the duplicate and missing-row checks rest on
  // it.
  int line = 0;
  double frequency = 0;
  double speed = 0;
  bool hasSpeed = false;
};

}  // namespace

WindRoseSheet ReadWindRoseSheet(std::string_view text, std::string_view inputName) {
  WindRoseSheet result;
  std::vector<std::string>& errors = result.errors;
  auto lineError = [&errors](int line, const std::string& what) {
    errors.push_back("line " + std::to_string(line) + ": " + what);
  };
  // Errors found while splitting the sheet go into the same list, so they too stop the work at the
  // next check of errors.
  const std::vector<SheetLine> lines = ReadSheet(text, &errors);

  std::vector<Column> columns = {Column::kDirection, Column::kFrequency, Column::kSpeed, Column::kUnit};
  bool percentHeader = false;
  std::string headerUnit;
  size_t first = 0;
  while (first < lines.size() && lines[first].blank) ++first;
  // The first row that is not blank counts as a header when its first field is no direction;
  // otherwise it is already data and the default column order holds.
  if (first < lines.size() && !lines[first].fields.empty() && !IsDirectionField(lines[first].fields[0])) {
    const SheetLine& header = lines[first];
    columns.clear();
    std::map<Column, int> seen;
    for (const std::string& field : header.fields) {
      std::string unit;
      const Column column = HeaderColumn(field, &percentHeader, &unit);
      // Unnamed columns are pushed too, so that the position in columns stays the position in the
      // row.
      columns.push_back(column);
      if (column == Column::kNone) {
        if (!field.empty()) {
          lineError(header.number, "\"" + field +
                                       "\" is not a column (the columns are direction, frequency, "
                                       "speed and unit)");
        }
        continue;
      }
      if (seen.count(column)) lineError(header.number, "column \"" + field + "\" is named twice");
      seen[column] = 1;
      if (column == Column::kSpeed && !unit.empty()) {
        if (FindUnit(unit) == nullptr) {
          lineError(header.number, "the speed's unit \"" + unit + "\" is not m/s, mph or knots");
        } else {
          headerUnit = unit;
        }
      }
    }
    // The unit column is not required here, since the unit may stand in the speed's header; its
    // absence is judged after the rows.
    for (Column c : {Column::kDirection, Column::kFrequency, Column::kSpeed}) {
      if (!seen.count(c)) {
        static const char* const kColumnNames[] = {"direction", "frequency", "speed"};
        lineError(header.number,
                  std::string("the header names no column \"") + kColumnNames[static_cast<int>(c)] + "\"");
      }
    }
    ++first;
    if (!errors.empty()) return result;  // the rows cannot be read without their columns
  }

  std::array<Row, kDirections + 1> rows{};
  const SpeedUnit* unit = headerUnit.empty() ? nullptr : FindUnit(headerUnit);
  // 0 while the unit comes from the header or is not yet known; otherwise the line that first gave
  // it, for the message about mixed units.
  int unitLine = 0;
  for (size_t n = first; n < lines.size(); ++n) {
    const SheetLine& line = lines[n];
    if (line.blank) continue;
    std::string fields[4];
    bool extra = false;
    for (size_t c = 0; c < line.fields.size(); ++c) {
      // Fields past the last known column count as kNone. Empty ones are harmless, so trailing
      // separators do not spoil a row.
      const Column column = c < columns.size() ? columns[c] : Column::kNone;
      if (column == Column::kNone) {
        extra = extra || !line.fields[c].empty();
      } else {
        fields[static_cast<int>(column)] = line.fields[c];
      }
    }
    if (extra) {
      lineError(line.number, "a value in a column that is not direction, frequency, speed or unit");
      continue;
    }
    std::string problem;
    const int k = DirectionOf(fields[0], &problem);
    if (k < 0) {
      lineError(line.number, problem);
      continue;
    }
    const std::string name = k == kCalm ? "CALM" : kNames[k];
    if (rows[k].line != 0) {
      lineError(line.number, name + " is given on line " + std::to_string(rows[k].line) + " already");
      continue;
    }
    Row row;
    row.line = line.number;
    if (fields[1].empty() || !SheetNumber(fields[1], &row.frequency)) {
      lineError(line.number, name + ": the frequency \"" + fields[1] + "\" is not a number");
      continue;
    }
    if (row.frequency < 0) {
      lineError(line.number, name + ": the frequency " + fields[1] + " is negative");
      continue;
    }
    // The calm's speed is neither required nor looked at, but a unit in its row is checked below
    // and can set the unit for the sheet.
    if (k != kCalm) {
      if (fields[2].empty() || !SheetNumber(fields[2], &row.speed)) {
        lineError(line.number, name + ": the speed \"" + fields[2] + "\" is not a number");
        continue;
      }
      row.hasSpeed = true;
    }
    if (!fields[3].empty()) {
      const SpeedUnit* given = FindUnit(fields[3]);
      if (given == nullptr) {
        lineError(line.number, name + ": the unit \"" + fields[3] + "\" is not m/s, mph or knots");
        continue;
      }
      if (unit != nullptr && given != unit) {
        lineError(line.number, std::string(name) + ": the speeds must all be in one unit (" + given->shown +
                                   " here, " + unit->shown +
                                   (unitLine > 0 ? " on line " + std::to_string(unitLine)
                                                 : std::string(" in the header")) +
                                   ")");
        continue;
      }
      // Must come before the assignment, while a null unit still shows that this row is the first
      // to name one.
      if (unit == nullptr) unitLine = line.number;
      unit = given;
    }
    // Stored only after every check of the row has passed.
    rows[k] = row;
  }
  // Returns before the search for missing rows, as a refused row was not stored and would be
  // reported a second time as missing.
  if (!errors.empty()) return result;

  std::string missing;
  for (int k = 0; k < kDirections; ++k) {
    if (rows[k].line == 0) missing += std::string(missing.empty() ? "" : ", ") + kNames[k];
  }
  if (!missing.empty()) {
    errors.push_back("no row for the direction" +
                     std::string(missing.find(',') != std::string::npos ? "s " : " ") + missing);
  }
  if (rows[kCalm].line == 0) {
    errors.push_back("no row CALM (give it the calm hours, or 0 when the table has none)");
  }
  if (unit == nullptr) {
    errors.push_back(
        "no unit for the speeds: give it in a column unit or in the speed column's header "
        "(m/s, mph or knots)");
  }
  if (!errors.empty()) return result;

  // Fractions, percent or counts, and the normalisation with the calm.
  double sum = 0;
  for (const Row& row : rows) sum += row.frequency;
  // Written as a negation so that a sum that is not a number is refused too, before the division.
  if (!(sum > 0)) {
    errors.push_back("every frequency is 0: the wind rose cannot be normalised");
    return result;
  }
  // Serves the note alone: whichever kind is found, the values are divided by the same sum. A sum
  // of 99.4 is called percent, one of 8760 counts.
  std::string kind;
  if (percentHeader) {
    kind = Printf("percent (the header says %%; they sum to %.6g)", sum);
  } else if (std::fabs(sum - 1.0) <= 0.01) {
    kind = Printf("fractions (they sum to %.6g)", sum);
  } else if (std::fabs(sum - 100.0) <= 1.0) {
    kind = Printf("percent (they sum to %.6g)", sum);
  } else {
    kind = Printf("counts (they sum to %.6g, neither 1 +- 0.01 nor 100 +- 1)", sum);
  }
  // Each value over the sum in units of 1E-4, rounded down; the units left
  // go to the largest remainders, so that the 17 written sum to 1.0000.
  std::array<long, kDirections + 1> units{};
  std::array<double, kDirections + 1> remainder{};
  long given = 0;
  for (int k = 0; k <= kCalm; ++k) {
    const double exact = rows[k].frequency / sum * static_cast<double>(kWhole);
    // With 17 equal frequencies each exact value is 588.235, rounded down to 588; together they
    // make 9996, and 4 units are left to hand out.
    units[k] = static_cast<long>(std::floor(exact));
    remainder[k] = exact - static_cast<double>(units[k]);
    given += units[k];
  }
  std::array<int, kDirections + 1> order{};
  for (int k = 0; k <= kCalm; ++k) order[k] = k;
  // Stable, so equal remainders keep the table's order: in the case of 17 equal values, N, NNE, NE
  // and ENE get the 4 units and become 589.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return remainder[a] > remainder[b]; });
  // Each remainder is below 1, so fewer than 17 units are left and i stays within order.
  for (long left = kWhole - given, i = 0; left > 0; --left, ++i) ++units[order[static_cast<size_t>(i)]];

  std::string rare;
  std::string slow;
  std::string huge;
  for (int k = 0; k < kDirections; ++k) {
    // Tests the rounded units, as these are what the file will hold: 100 is refused, 101 passes.
    // The calm is outside this loop and may be 0.
    if (units[k] <= kLeastUnits)
      rare += std::string(rare.empty() ? "" : ", ") + kNames[k] + " " + Units(units[k]);
    // The speed is formatted as it will be in the file and read back as a float, so the limits are
    // tested on the written value. For example, 0.2 mph passes in its own unit but comes to 0.09
    // m/s and is listed as slow. The finite test comes first because an infinite value would pass
    // the lower limit.
    const std::string speed = Printf("%.6g", rows[k].speed);
    const float read = std::strtof(speed.c_str(), nullptr);
    if (!std::isfinite(read) || !std::isfinite(read * unit->factor)) {
      // The program reads its numbers as 4-byte reals: a speed beyond their
      // range makes the direction's line wrong.
      huge += std::string(huge.empty() ? "" : ", ") + kNames[k] + " " + speed + " " + unit->shown;
    } else if (!(read > kLeastSpeed) || !(read * unit->factor > kLeastSpeed)) {
      slow += std::string(slow.empty() ? "" : ", ") + kNames[k] + " " + speed + " " + unit->shown;
    }
  }
  if (!rare.empty()) {
    errors.push_back(
        "the program reads no direction whose frequency is 0.01 or less of the whole, and here " + rare +
        " (calm included, after the normalisation). Raise each above 0.01 in the sheet (the hours "
        "taken from the largest directions or the calm), or run Level 4 with the average wind speed; "
        "the User's Guide says what each choice does to the doses");
  }
  if (!slow.empty()) {
    errors.push_back("the program reads no speed of 0.1 or less (in its unit and in m/s), and here " + slow +
                     ". Check the sheet's speeds and their unit; hours without wind belong to the calm");
  }
  if (!huge.empty()) {
    errors.push_back("the program reads no speed beyond 3.4E+38 (the largest number it holds), and here " +
                     huge + ". Check the sheet's speeds and their unit");
  }
  if (!errors.empty()) return result;

  std::string& f = result.windRoseFile;
  f = std::string(TrimRight(Fit(" WIND ROSE FROM THE SPREADSHEET " + std::string(inputName), 78))) + "\n";
  f += " " + std::string(TrimRight(Fit(inputName, 48))) + "\n";
  f += " \n \n \n";
  // The leading blank puts the unit's name in columns 2 to 9.
  f += " " + std::string(unit->fileName) + "\n";
  f += Units(units[kCalm]) + "\n";
  f += " DIR-FROM  FREQUENCY   SPEED\n";
  for (int k = 0; k < kDirections; ++k) {
    // The speed must keep the format used in the limit checks above, or the file could hold a
    // value that was not tested. It is written in the sheet's unit, unconverted.
    f += Fit("'" + std::string(kNames[k]) + "'", 6) + Units(units[k]) + "  " + Printf("%.6g", rows[k].speed) +
         "\n";
  }
  result.notes.push_back("frequencies read as " + kind + "; with the calm, each divided by their sum and " +
                         "written to 4 decimals, so that the 17 values of the file sum to 1.0000");
  result.notes.push_back(
      std::string("speeds in ") + unit->shown + ", kept in that unit (the program converts " +
      (unit->factor == 1.0f ? std::string("nothing") : Printf("with x %.2f to m/s", unit->factor)) + ")");
  return result;
}

}  // namespace talven
