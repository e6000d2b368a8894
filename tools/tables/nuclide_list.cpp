/*
 * Turns a loaded table set into the Markdown appendix of nuclide names. ListNuclides first makes
 * sure the tables it reads are present, then pairs each name with the index record of the same
 * position, whose numbers lead Describe to the half-life, forms and chain. Describe fills one
 * Entry per name and judges there whether Levels 1 to 3 can screen it and who may enter it. The
 * introduction quotes counts of these judgements, so all entries are made before any text. A
 * missing index record ends the run, while other records not found show as "?" in their cells.
 */
#include "tools/tables/nuclide_list.h"

#include <cmath>

#include "run/text_format.h"

namespace talven {

namespace {

constexpr double kDaysPerYear = 365.0;  // the model's year

// One name as the page shows it.
struct Entry {
  std::string name;
  std::string halfLife;
  std::string forms;
  std::string levels;  // "yes" or "Level 4 only: reasons"
  std::string use;
  std::string chain;
  bool screenable = false;
  // Also the index into uses in ListNuclides, so a further kind needs a larger array there.
  int useKind = 0;  // 0 everyone, 1 privileged user only, 2 no one
};

std::string HalfLifeText(float years) {
  if (!std::isfinite(years) || years <= 0.0f) return "-";
  const double days = years * kDaysPerYear;
  if (days >= kDaysPerYear) return Printf("%.4G y", static_cast<double>(years));
  if (days >= 1.0) return Printf("%.4G d", days);
  const double hours = days * 24.0;
  if (hours >= 1.0) return Printf("%.4G h", hours);
  const double minutes = hours * 60.0;
  if (minutes >= 1.0) return Printf("%.4G min", minutes);
  return Printf("%.4G s", minutes * 60.0);
}

// A text that cannot break the table: a vertical bar is escaped.
std::string Cell(std::string_view text) {
  std::string cell;
  for (char c : text) {
    if (c == '|') cell += '\\';
    cell += c;
  }
  return cell;
}

// The forms of the name whose form header is record `header`; *firstIsDefault
// tells whether a typed name (which gets the first form) has its default.
std::string FormsText(const TableSet& set, int32_t header, bool* firstIsDefault) {
  *firstIsDefault = false;
  // On this and the next early return *firstIsDefault stays false, so Describe also counts the
  // name as one that needs Level 4.
  const auto headerRecord = RecordAt(set, Table::kTable21, header);
  if (headerRecord.empty()) return "?";
  const int32_t count = DecodeFormHeaderRecord(headerRecord).formCount;
  if (count < 1) return "?";
  std::string text;
  // The forms follow their header directly: header 40 with three forms has them in records 41 to
  // 43. The widening to 64 bits comes before the addition, so a large header number cannot
  // overflow.
  for (int32_t j = 1; j <= count; ++j) {
    const auto record = RecordAt(set, Table::kTable21, static_cast<int64_t>(header) + j);
    // The list ends at the first missing record; the forms found so far are kept, followed by ";
    // ?".
    if (record.empty()) return text + (text.empty() ? "?" : "; ?");
    const FormRecord form = DecodeFormRecord(record);
    if (j == 1) *firstIsDefault = form.flag == '*';
    if (!text.empty()) text += "; ";
    // The number shown is the record number, header + j, and not the place in the list.
    text += Printf("%lld: ", static_cast<long long>(header) + j) + std::string(1, form.inhalationClass) +
            (form.flag == '*' ? "*" : "") + " " + Printf("%.2E", static_cast<double>(form.factor));
  }
  return text;
}

// The chain members after the name itself, "-" for a name alone.
std::string ChainText(const TableSet& set, int32_t header) {
  const auto headerRecord = RecordAt(set, Table::kTree, header);
  if (headerRecord.empty()) return "?";
  const int32_t count = DecodeChainHeaderRecord(headerRecord).memberCount;
  if (count < 1) return "?";
  std::string text;
  // Member 1 is the name itself, so the loop starts at 2: header 10 with three members reads
  // records 12 and 13.
  for (int32_t m = 2; m <= count; ++m) {
    const auto record = RecordAt(set, Table::kTree, static_cast<int64_t>(header) + m);
    if (!text.empty()) text += ", ";
    // A missing member shows as "?" and the loop goes on, unlike in FormsText, so later members
    // still appear.
    text += record.empty() ? "?" : Trimmed(DecodeChainMemberRecord(record).name);
  }
  return text.empty() ? "-" : text;
}

Entry Describe(const TableSet& set, const std::string& name, const IndexNumbers& index) {
  Entry e;
  e.name = Trimmed(name);
  const auto halfLife = RecordAt(set, Table::kHalfLife, index[kIdxHalfLife]);
  e.halfLife = halfLife.empty() ? "?" : HalfLifeText(DecodeFactorRecord(halfLife).value);
  bool firstIsDefault = false;
  e.forms = FormsText(set, index[kIdxFormHeader], &firstIsDefault);
  e.chain = ChainText(set, index[kIdxChain]);

  std::vector<std::string> reasons;
  // An index number of 0 counts as nothing there. The tests do not exclude each other, so one name
  // can collect several reasons, as in "Level 4 only: no Level 1 limit, marked for Level 4".
  if (index[kIdxConcentrationLimit] == 0 || index[kIdxPossessionLimit] == 0)
    reasons.push_back("no Level 1 limit");
  if (index[kIdxTable2] == 0 || index[kIdxTable3] == 0 || index[kIdxTable7] == 0) {
    reasons.push_back("no Level 2 and 3 factors");
  }
  if (index[kIdxLowerLevels] == 0) reasons.push_back("marked for Level 4");
  // A typed name gets the first form, so screening needs that form to be the default.
  if (!firstIsDefault) reasons.push_back("first form not the default");
  e.screenable = reasons.empty();
  if (e.screenable) {
    e.levels = "yes";
  } else {
    e.levels = "Level 4 only: ";
    for (size_t i = 0; i < reasons.size(); ++i) e.levels += (i > 0 ? ", " : "") + reasons[i];
  }

  // The lookup's rules, in its order, each later one overriding.
  const std::string padded = PadName(e.name);
  // Everyone needs both numbers to be exactly 1. Any other nonzero kIdxAvailable leaves the
  // privileged user, and 0 leaves no one.
  bool ordinary = index[kIdxAvailable] == 1 && index[kIdxGeneralUse] == 1;
  bool privileged = ordinary || index[kIdxAvailable] != 0;
  // Takes away the ordinary user's right only: RN-222 with both numbers 1 comes out as privileged
  // user only.
  if (padded.compare(0, 2, "RN") == 0) ordinary = false;
  // Grants both rights whatever the index holds, so these two names are open to everyone even with
  // kIdxAvailable 0.
  if (padded == PadName("N-13") || padded == PadName("O-15")) ordinary = privileged = true;
  e.useKind = ordinary ? 0 : privileged ? 1 : 2;
  e.use = ordinary ? "everyone" : privileged ? "privileged user only" : "no one (no usable data)";
  return e;
}

}  // namespace

bool ListNuclides(const TableSet& set, std::string* page, std::string* err) {
  for (Table t : {Table::kNucs, Table::kIndx, Table::kTable21, Table::kTree, Table::kHalfLife}) {
    if (!set.present[static_cast<int>(t)]) {
      *err = std::string(InfoOf(t).fileName) + " is missing";
      return false;
    }
  }
  const NameList list = ReadNameList(set);
  std::vector<Entry> entries;
  for (size_t j = 0; j < list.names.size(); ++j) {
    // List positions count from 0 and records from 1, so the first name belongs to record 1.
    const auto record = RecordAt(set, Table::kIndx, static_cast<int64_t>(j) + 1);
    if (record.empty()) {
      *err = Printf("INDX.DAT has no record %zu for %s", j + 1, Trimmed(list.names[j]).c_str());
      return false;
    }
    entries.push_back(Describe(set, list.names[j], DecodeIndexRecord(record).index));
  }

  int screenable = 0;
  int uses[3] = {0, 0, 0};
  for (const Entry& e : entries) {
    if (e.screenable) ++screenable;
    ++uses[e.useKind];
  }
  // The page is first changed here, so a failure above leaves the caller's text as it was.
  std::string& p = *page;
  p = "# Appendix: the nuclide names\n\n";
  p += "This page is written by `talven-tables list` from the reference tables; do not\n"
       "edit it by hand (the User's Guide, \"Maintaining this guide\", says how to write\n"
       "it again).\n\n";
  p += Printf(
      "The tables list %zu names: %d for everyone, %d for the privileged user only,\n"
      "%d for no one. %d of them can be screened at Levels 1 to 3; any other name in a\n"
      "stack's list sends the run to Level 4.\n\n",
      entries.size(), uses[0], uses[1], uses[2], screenable);
  p += "- **Name**: as typed (upper or lower case); `M` and `N` mark the first and\n"
       "  second metastable states.\n"
       "- **Half-life**: as the tables hold it (s, min, h, d, or y of 365 days).\n"
       "- **Inhalation forms**: in the order of the form screen, each as its form\n"
       "  number (the number a nuclide file gives after the name), its class letter\n"
       "  (see \"Inhalation class letters\" in the User's Guide), `*` for the default\n"
       "  form, and its inhalation dose factor in mrem per curie inhaled. A name\n"
       "  typed or added at the keyboard gets the first form.\n"
       "- **Levels 1-3**: `yes` when Levels 1 to 3 can screen the name; otherwise\n"
       "  why it requires Level 4.\n"
       "- **Who may use it**: whether an ordinary user may enter it, or only the\n"
       "  privileged user; a name for no one is still a chain member.\n"
       "- **Decay chain**: the members after the name itself that Level 4 follows.\n\n";
  p += "| Name | Half-life | Inhalation forms | Levels 1-3 | Who may use it | Decay chain |\n";
  p += "|---|---|---|---|---|---|\n";
  for (const Entry& e : entries) {
    // Only cells with characters taken from the tables go through Cell; the others are made of
    // numbers and fixed words without a bar.
    p += "| " + Cell(e.name) + " | " + e.halfLife + " | " + Cell(e.forms) + " | " + e.levels + " | " + e.use +
         " | " + Cell(e.chain) + " |\n";
  }
  return true;
}

}  // namespace talven
