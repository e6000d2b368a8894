/*
 * Turns a sheet of nuclide names, classes and rates into the text of a nuclide file and, when
 * rates are given, the answer lines for them. ReadNuclideSheet settles which column means what,
 * then takes each row through LookUp, the choice of a form and the rate checks into an Entry.
 * Faults gather in one error list so that one run can report many of them, and the two output
 * texts are built only while that list is empty. Notes about restricted names do not stop the
 * output.
 */
#include "tools/tables/nuclide_sheet.h"

#include <cfloat>
#include <cmath>
#include <map>
#include <optional>

#include "run/scratch_records.h"
#include "run/text_format.h"
#include "tools/tables/spreadsheet.h"

namespace talven {

namespace {

// A year of 365 days has 31,536,000 seconds, so this is a rounded value. Both per-second units and
// the range test of the rates use it, and another value would shift each converted rate.
constexpr double kSecondsPerYear = 3.15E7;  // the program's year, as its rate question converts
constexpr double kBecquerelsPerCurie = 3.7E10;
constexpr int kMostNuclides = 9999;    // the count of a nuclide file has 4 columns
constexpr int kMostFormRecord = 9999;  // and so has a form number
constexpr int kReviewPage = 7;         // rates shown per page of the review

// The first four values serve as indexes into the four-element fields array of ReadNuclideSheet,
// so their order must stay 0 to 3 and kNone must stay after them.
enum class Column { kName, kClass, kRate, kUnit, kNone };

struct Unit {
  const char* name;
  double toCuriesPerYear;
};
// The names must be spelled as SheetKey returns a text, or FindUnit will not match them. For
// example 3.7E10 Bq/yr gives 1 Ci/yr, and 1 Bq/s gives 3.15E7 / 3.7E10, about 8.5E-4 Ci/yr.
constexpr Unit kUnits[] = {{"ci/yr", 1.0},
                           {"ci/s", kSecondsPerYear},
                           {"bq/yr", 1.0 / kBecquerelsPerCurie},
                           {"bq/s", kSecondsPerYear / kBecquerelsPerCurie}};
constexpr const char* kUnitNames = "Ci/yr, Ci/s, Bq/yr or Bq/s";

const Unit* FindUnit(std::string_view text) {
  const std::string key = SheetKey(text);
  for (const Unit& unit : kUnits) {
    if (key == unit.name) return &unit;
  }
  return nullptr;
}

// A header field: the column it names, and for "rate (Ci/yr)" the unit.
Column HeaderColumn(std::string_view field, std::string* unit) {
  const std::string key = SheetKey(field);
  if (key == "name") return Column::kName;
  if (key == "class") return Column::kClass;
  if (key == "unit") return Column::kUnit;
  // A search limited to position 0 makes this a prefix test. Whatever follows "rate" is handed
  // back as a unit, and the caller reports it if no such unit exists.
  if (key.rfind("rate", 0) != 0) return Column::kNone;
  std::string rest = key.substr(4);
  // Blanks and brackets around the unit are dropped: from " (ci/yr)" the kept part runs from index
  // 2 to 6, "ci/yr". A plain "rate" leaves nothing and gives an empty unit.
  size_t a = rest.find_first_not_of(" ([");
  size_t b = rest.find_last_not_of(" )]");
  *unit = a == std::string::npos ? std::string() : rest.substr(a, b - a + 1);
  return Column::kRate;
}

// One known column name is enough. A header with a misspelled column is therefore still taken as a
// header and gets a message for that field, instead of being read as a nuclide row.
bool LooksLikeHeader(const SheetLine& line) {
  for (const std::string& field : line.fields) {
    std::string unit;
    if (HeaderColumn(field, &unit) != Column::kNone) return true;
  }
  return false;
}

struct Form {
  int record = 0;
  char letter = ' ';
  bool isDefault = false;
};

// One name of the table set: its index numbers and its forms.
struct Name {
  IndexNumbers index{};
  std::vector<Form> forms;
  int useKind = 0;  // 0 everyone, 1 the privileged user only, 2 no one
};

// Returns nothing in two different cases: with *problem untouched when the name is not on the
// list, and with *problem set when a table lacks its record or forms. The caller tells them apart
// by an empty text, so *problem must be empty on entry.
std::optional<Name> LookUp(const TableSet& tables, const NameList& list, const std::string& name,
                           std::string* problem) {
  const int position = FindName(list, name);
  if (position == 0) return std::nullopt;
  const auto indexRecord = RecordAt(tables, Table::kIndx, position);
  if (indexRecord.empty()) {
    *problem = "INDX.DAT has no record for " + name;
    return std::nullopt;
  }
  Name found;
  found.index = DecodeIndexRecord(indexRecord).index;
  // The lookup's rules, each later one overriding (data/nuclide_lookup.h).
  const std::string padded = LookupForm(name);
  // Example: first flag 1 and second flag 0 gives ordinary false and privileged true, hence
  // useKind 1. A first flag of 0 gives useKind 2 unless the N-13 and O-15 rule below applies.
  bool ordinary = found.index[kIdxAvailable] == 1 && found.index[kIdxGeneralUse] == 1;
  bool privileged = ordinary || found.index[kIdxAvailable] != 0;
  // Only the ordinary user's right is taken away here; the privileged flag keeps its value.
  if (padded.compare(0, 2, "RN") == 0) ordinary = false;
  if (padded == LookupForm("N-13") || padded == LookupForm("O-15")) ordinary = privileged = true;
  found.useKind = ordinary ? 0 : privileged ? 1 : 2;
  const int header = found.index[kIdxFormHeader];
  const auto headerRecord = RecordAt(tables, Table::kTable21, header);
  // A missing header record counts as no forms, so the name ends with the "no inhalation form"
  // message below.
  const int count = headerRecord.empty() ? 0 : DecodeFormHeaderRecord(headerRecord).formCount;
  // The forms follow their header directly, form j at record header + j. The limit of 100 bounds
  // the loop whatever count the header holds, and the 64-bit sum cannot overflow for a large
  // header number.
  for (int j = 1; j <= count && j <= 100; ++j) {
    const auto record = RecordAt(tables, Table::kTable21, static_cast<int64_t>(header) + j);
    // The forms read before a missing record are kept.
    if (record.empty()) break;
    const FormRecord form = DecodeFormRecord(record);
    found.forms.push_back({header + j, form.inhalationClass, form.flag == '*'});
  }
  if (found.forms.empty()) {
    *problem = "TABLE21.DAT has no inhalation form for " + name;
    return std::nullopt;
  }
  return found;
}

std::string Letters(const Name& name) {
  std::string letters;
  for (const Form& form : name.forms) {
    if (!letters.empty()) letters += ' ';
    letters += form.letter;
  }
  return letters;
}

// The letters that more than one form of the name has, with those forms.
std::string RepeatedLetters(const Name& name) {
  // The map sorts by letter, so the message has a fixed order. Forms D at 12, W at 13 and W at 14
  // give "W: forms 13, 14"; an empty result means that each letter is unique.
  std::map<char, std::vector<int>> byLetter;
  for (const Form& form : name.forms) byLetter[form.letter].push_back(form.record);
  std::string text;
  for (const auto& [letter, records] : byLetter) {
    if (records.size() < 2) continue;
    if (!text.empty()) text += "; ";
    text += std::string(1, letter) + ": forms";
    for (size_t i = 0; i < records.size(); ++i) text += (i == 0 ? " " : ", ") + std::to_string(records[i]);
  }
  return text;
}

struct Entry {
  int line = 0;
  std::string name;    // upper case
  std::string letter;  // as given, upper case; "" the default
  int form = 0;        // the chosen form's record
  char formLetter = ' ';
  bool hasRate = false;
  double curiesPerYear = 0;
  std::string rateAsGiven;  // "3.7E10 Bq/yr"
};

}  // namespace

// An empty error list is the sign of success; otherwise both output texts stay empty. Only a
// missing table or a fault known by the end of the header stops the reading early; faults in rows
// are collected to the last line.
NuclideSheet ReadNuclideSheet(const TableSet& tables, std::string_view text, std::string_view inputName,
                              std::string_view outputName) {
  NuclideSheet result;
  for (Table t : {Table::kNucs, Table::kIndx, Table::kTable21}) {
    if (!tables.present[static_cast<int>(t)]) {
      result.errors.push_back(std::string("the table set lacks ") + InfoOf(t).fileName);
      return result;
    }
  }
  const NameList list = ReadNameList(tables);
  std::vector<std::string>& errors = result.errors;
  const std::vector<SheetLine> lines = ReadSheet(text, &errors);
  auto lineError = [&errors](int line, const std::string& what) {
    errors.push_back("line " + std::to_string(line) + ": " + what);
  };

  // The columns: by the header's names, or by position.
  std::vector<Column> columns = {Column::kName, Column::kClass, Column::kRate, Column::kUnit};
  // Stands in for the unit of rows that give a rate but leave their own unit empty.
  std::string headerUnit;
  size_t first = 0;
  while (first < lines.size() && lines[first].blank) ++first;
  if (first < lines.size() && LooksLikeHeader(lines[first])) {
    const SheetLine& header = lines[first];
    columns.clear();
    std::map<Column, int> seen;
    for (size_t c = 0; c < header.fields.size(); ++c) {
      std::string unit;
      const Column column = HeaderColumn(header.fields[c], &unit);
      columns.push_back(column);
      if (column == Column::kNone) {
        // An unnamed header field is no fault in itself. It stays in the list as kNone so that the
        // columns to its right keep their positions.
        if (!header.fields[c].empty()) {
          lineError(header.number, "\"" + header.fields[c] +
                                       "\" is not a column (the columns are name, class, "
                                       "rate and unit)");
        }
        continue;
      }
      if (seen.count(column)) {
        lineError(header.number, "column \"" + header.fields[c] + "\" is named twice");
      }
      seen[column] = static_cast<int>(c);
      if (column == Column::kRate && !unit.empty()) {
        if (FindUnit(unit) == nullptr) {
          lineError(header.number, "the rate's unit \"" + unit + "\" is not one of " + kUnitNames);
        } else {
          headerUnit = unit;
        }
      }
    }
    if (!seen.count(Column::kName)) lineError(header.number, "the header names no column \"name\"");
    ++first;
    // The list may also hold messages from ReadSheet, so with a header those end the work here
    // too.
    if (!errors.empty()) return result;  // the rows cannot be read without their columns
  }

  std::vector<Entry> entries;
  std::map<std::pair<std::string, int>, int> listed;  // (name, form) -> its line
  for (size_t n = first; n < lines.size(); ++n) {
    const SheetLine& line = lines[n];
    if (line.blank) continue;
    // Cells that a short row does not have stay empty here, which means the default form, no rate
    // or no unit.
    std::string fields[4];
    bool extra = false;
    for (size_t c = 0; c < line.fields.size(); ++c) {
      const Column column = c < columns.size() ? columns[c] : Column::kNone;
      if (column == Column::kNone) {
        // Empty cells beyond the known columns are harmless; only a value there makes the row
        // wrong.
        extra = extra || !line.fields[c].empty();
        continue;
      }
      fields[static_cast<int>(column)] = line.fields[c];
    }
    if (extra) {
      lineError(line.number, "a value in a column that is not name, class, rate or unit");
      continue;
    }
    Entry entry;
    entry.line = line.number;
    entry.name = ToUpper(fields[0]);
    // From the choice of the form on, a fault clears this flag instead of leaving the loop, so one
    // row can report both a bad class and a bad rate. The checks before that leave at once, as the
    // later ones need a valid name.
    bool ok = true;
    if (entry.name.empty()) {
      lineError(line.number, "no name");
      continue;
    }
    // The nuclide file gives a name 8 columns, and a longer one would push the form number out of
    // its place.
    if (entry.name.size() > 8 || entry.name.find(' ') != std::string::npos) {
      lineError(line.number, "\"" + fields[0] + "\" is not a nuclide name (at most 8 characters, no blanks)");
      continue;
    }
    std::string problem;
    const std::optional<Name> name = LookUp(tables, list, entry.name, &problem);
    if (!name) {
      lineError(line.number, problem.empty() ? entry.name + " is not on the list of the tables" : problem);
      continue;
    }
    if (name->useKind == 2) {
      lineError(line.number,
                entry.name + " has no data that any user may screen (it is only a decay-chain member)");
      continue;
    }
    if (name->useKind == 1) {
      result.notes.push_back("line " + std::to_string(line.number) + ": " + entry.name +
                             " may be used by the privileged user only; an ordinary user's run stops on this "
                             "file (\"Invalid nuclide file\")");
    }
    // The form.
    entry.letter = ToUpper(fields[1]);
    // Starts from the first form and lets the first one flagged as default replace it. With forms
    // 12 (no flag) and 13 (flagged) the result is 13; with no flag at all it stays 12. LookUp
    // returns no name without forms, so forms[0] exists.
    if (entry.letter.empty()) {
      entry.form = name->forms[0].record;
      entry.formLetter = name->forms[0].letter;
      for (const Form& form : name->forms) {
        if (form.isDefault) {
          entry.form = form.record;
          entry.formLetter = form.letter;
          break;
        }
      }
    } else if (entry.letter.size() != 1) {
      lineError(line.number, "the class \"" + fields[1] + "\" is not one letter (" + entry.name + ": " +
                                 Letters(*name) + ")");
      ok = false;
    } else if (const std::string repeated = RepeatedLetters(*name); !repeated.empty()) {
      // This holds for the whole name, not just for the letter given: with forms D, W and W, class
      // D is refused as well.
      lineError(line.number, "a class cannot pick a form of " + entry.name +
                                 ": its forms do not all have a letter of their own (" + repeated +
                                 "); leave the class empty for the default form, or choose the form in the "
                                 "program's review");
      ok = false;
    } else {
      for (const Form& form : name->forms) {
        // The given letter is already in upper case, so the table's letter must be raised too
        // before they are compared.
        if (ToUpper(std::string(1, form.letter)) == entry.letter) {
          entry.form = form.record;
          entry.formLetter = form.letter;
        }
      }
      // 0 is the untouched starting value and means that no form matched.
      if (entry.form == 0) {
        lineError(line.number, entry.name + " has no form of class " + entry.letter +
                                   " (its classes: " + Letters(*name) + ")");
        ok = false;
      }
    }
    if (ok && entry.form > kMostFormRecord) {
      lineError(line.number, Printf("the form number %d of %s does not fit a nuclide file's 4 columns",
                                    entry.form, entry.name.c_str()));
      ok = false;
    }
    // The rate.
    const std::string& unitField = fields[3];
    if (!fields[2].empty()) {
      double rate = 0;
      // The row's own unit wins over the one in the header.
      const std::string unitText = unitField.empty() ? headerUnit : unitField;
      const Unit* unit = FindUnit(unitText);
      if (!SheetNumber(fields[2], &rate)) {
        lineError(line.number, "the rate \"" + fields[2] + "\" is not a number");
        ok = false;
      } else if (!(rate > 0)) {
        // The test is written as "not above 0" so that a NaN, which fails every comparison, is
        // refused too.
        lineError(line.number,
                  "the rate " + fields[2] + " is not above 0 (the program asks for a rate above 0)");
        ok = false;
      } else if (unitText.empty()) {
        lineError(line.number, "the rate " + fields[2] + " has no unit (" + kUnitNames + ")");
        ok = false;
      } else if (unit == nullptr) {
        lineError(line.number, "the unit \"" + unitText + "\" is not one of " + kUnitNames);
        ok = false;
      } else {
        entry.curiesPerYear = rate * unit->toCuriesPerYear;
        // As the program holds it: a 4-byte real per year, and per second.
        const float perYear = static_cast<float>(entry.curiesPerYear);
        const float perSecond = perYear / static_cast<float>(kSecondsPerYear);
        // The yearly rate must not overflow, and the rate per second must be a normal number,
        // neither 0 nor subnormal. The second condition sets the lower limit, FLT_MIN times
        // 3.15E7, about 3.7E-31 Ci/yr.
        if (!std::isfinite(perYear) || !std::isnormal(perSecond)) {
          lineError(line.number,
                    Printf("the rate %s is %.3G Ci/yr, beyond what the program can hold (%.1E to "
                           "%.1E Ci/yr)",
                           (fields[2] + " " + unitText).c_str(), entry.curiesPerYear,
                           FLT_MIN * kSecondsPerYear, static_cast<double>(FLT_MAX)));
          ok = false;
        } else {
          entry.hasRate = true;
          entry.rateAsGiven = fields[2] + " " + unitText;
        }
      }
    } else if (!unitField.empty() && FindUnit(unitField) == nullptr) {
      // A known unit without a rate is accepted, and the row then counts as having no rate.
      lineError(line.number, "the unit \"" + unitField + "\" is not one of " + kUnitNames);
      ok = false;
    }
    if (!ok) continue;
    // The key holds the form that was chosen, not the class as typed. A name once without a class
    // and once with its default form's letter is therefore a duplicate.
    const auto key = std::make_pair(entry.name, entry.form);
    auto earlier = listed.find(key);
    if (earlier != listed.end()) {
      lineError(line.number, entry.name + " (class " + std::string(1, entry.formLetter) +
                                 ") is listed on line " + std::to_string(earlier->second) + " already");
      continue;
    }
    // Only accepted rows are remembered, so a correct row after a faulty one of the same name is
    // not called a repeat.
    listed[key] = line.number;
    entries.push_back(entry);
  }

  size_t withRates = 0;
  for (const Entry& e : entries) withRates += e.hasRate ? 1 : 0;
  // Rates are all or none. With two rates among three entries, the third gets a message; with no
  // rates at all the sheet is valid and only the nuclide file is made.
  if (withRates > 0 && withRates < entries.size()) {
    for (const Entry& e : entries) {
      if (!e.hasRate) lineError(e.line, "no rate, while other lines give one (the answers need every rate)");
    }
  }
  // Said only when nothing else is wrong, so a sheet whose rows all failed shows just their own
  // messages.
  if (errors.empty() && entries.empty()) errors.push_back("no nuclide is listed");
  if (errors.empty() && entries.size() > static_cast<size_t>(kMostNuclides)) {
    errors.push_back(Printf("%zu nuclides: a nuclide file holds at most %d", entries.size(), kMostNuclides));
  }
  if (!errors.empty()) return result;

  // The count stands right-aligned in 4 columns. Each following line has the name padded to 8
  // columns and the form in 4, in the order of the sheet; the rate answers below must keep that
  // same order.
  result.nuclideFile = Printf("%4d\n", static_cast<int>(entries.size()));
  for (const Entry& e : entries) result.nuclideFile += Printf("%-8s%4d\n", e.name.c_str(), e.form);
  if (withRates == 0) return result;

  std::string& a = result.rateAnswers;
  const std::string input(inputName);
  const std::string output(outputName);
  a = "# The release rates of the stack whose nuclides " + output + " lists (from " + input +
      "),\n"
      "# in curies per year, in the order the program asks them; then the answers\n"
      "# of the rates' review. Put these lines into the answer file (talven --answers)\n"
      "# where that stack's rates are asked. Before the first stack's rates, once per\n"
      "# run: Y at \"Please type in a Y OR S: \" (curies per year) and, for the\n"
      "# privileged user, N at \"Do you want all release rates identical ?\".\n";
  for (const Entry& e : entries) {
    a += "# " + e.name + " (" + std::string(1, e.formLetter) + "), line " + std::to_string(e.line) + ": " +
         e.rateAsGiven + "\n";
    // Nine significant digits are enough to tell any two 4-byte reals apart.
    a += Printf("%.9G\n", e.curiesPerYear);
  }
  // Division rounded up: 7 entries give 1 page, 8 give 2, and 15 give (15 + 6) / 7 = 3.
  const int pages = (static_cast<int>(entries.size()) + kReviewPage - 1) / kReviewPage;
  if (pages > 1) {
    a += Printf("# The review shows the rates %d a page: Enter after each page but the last.\n", kReviewPage);
    // Each empty line is itself an answer, the Enter that turns the page; 15 entries need two of
    // them.
    for (int page = 1; page < pages; ++page) a += "\n";
  }
  a += "# \"Are all release rates OK?\"\nY\n";
  return result;
}

}  // namespace talven
