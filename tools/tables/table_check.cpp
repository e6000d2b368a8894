/*
 * Runs a fixed list of checks over a loaded table set and turns broken rules into messages. The
 * checks here share no state: they read the set and append to the caller's list. Several start
 * from ListedNuclides, which pairs names with index records by position, and follow the index
 * numbers from there into the other files. PointsInside filters out record numbers that lead
 * nowhere, so that a check can decode the record it asks for, while CheckIndexNumbers reports the
 * bad ones. ReadChain and HalfLifeOf make the same kind of walk for one chain and one name.
 */
#include "tools/tables/table_check.h"

#include <cstdio>
#include <map>

#include "tools/tables/chain_numerics.h"

namespace talven {

namespace {

// "TREE.DAT record 7"
std::string Where(Table table, int64_t record) {
  return std::string(InfoOf(table).fileName) + " record " + std::to_string(record);
}

std::string Quote(std::string_view text) { return "'" + Trimmed(text) + "'"; }

std::string YearsText(float years) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(years));
  return buf;
}

bool Present(const TableSet& set, Table table) {
  return set.present[static_cast<size_t>(table)];
}

// An index number that is a record number in another file.
struct Pointer {
  int number;        // index number, 1 to 16
  Table table;       // the file it points into
  bool zeroAllowed;  // 0 = no entry for the lower levels
};

// The numbers that may be 0 are spelled out again in a message of CheckIndexNumbers, so a change
// of zeroAllowed here has to be made there too.
constexpr Pointer kPointers[] = {
    {3, Table::kTable2, true},    {4, Table::kTable3, true},   {7, Table::kTable7, true},
    {8, Table::kTableB2, false},  {9, Table::kTable21, false}, {10, Table::kTable22, false},
    {11, Table::kTableC5, false}, {12, Table::kTableC6, false}, {13, Table::kTree, false},
    {14, Table::kXmptCon, true},  {15, Table::kXmptPos, true}, {16, Table::kHalfLife, false},
};

// True when index number `number` of the nuclide names a record of `table`.
bool PointsInside(const TableSet& set, const ListedNuclide& n, int number, Table table) {
  if (!n.hasIndex) return false;
  // Index numbers count from 1 and the array from 0, so number 13 is index[12]. A 0, a negative
  // number and a table with no records give false.
  int32_t v = n.index[number - 1];
  return v >= 1 && v <= RecordCount(set, table);
}

void CheckFiles(const TableSet& set, std::vector<std::string>* problems) {
  for (const TableInfo& info : AllTables()) {
    if (!Present(set, info.table)) {
      problems->push_back(std::string(info.fileName) + ": missing");
      continue;
    }
    // RecordCount leaves the incomplete tail out, so a file reported here still has its whole
    // records checked by the other functions.
    if (size_t tail = TailLength(set, info.table); tail != 0) {
      problems->push_back(std::string(info.fileName) + ": " +
                          std::to_string(BytesOf(set, info.table).size()) +
                          " bytes is not a whole number of " + std::to_string(info.recordLength) +
                          "-byte records (" + std::to_string(RecordCount(set, info.table)) +
                          " records and " + std::to_string(tail) + " bytes more)");
    }
  }
}

void CheckNameList(const TableSet& set, std::vector<std::string>* problems) {
  if (!Present(set, Table::kNucs)) return;
  // The flag is false both for a file that ends without END and for one whose END comes after
  // record kMaxNames, where ReadNameList stops.
  if (!ReadNameList(set).endFound) {
    problems->push_back("NUCS.DAT: no END record within the first " + std::to_string(kMaxNames) +
                        " records (the file has " +
                        std::to_string(RecordCount(set, Table::kNucs)) +
                        "); the list holds at most " + std::to_string(kMaxNames - 1) +
                        " names followed by END");
  }
}

void CheckIndexNumbers(const TableSet& set, std::vector<std::string>* problems) {
  // A missing file is left to CheckFiles. Going on without INDX.DAT would give a message for each
  // listed name.
  if (!Present(set, Table::kNucs) || !Present(set, Table::kIndx)) return;
  for (const ListedNuclide& n : ListedNuclides(set)) {
    const std::string who = Trimmed(n.name);
    if (!n.hasIndex) {
      problems->push_back("INDX.DAT: no record " + std::to_string(n.position) + " for " + who +
                          " (name " + std::to_string(n.position) + " of the list; the file has " +
                          std::to_string(RecordCount(set, Table::kIndx)) + " records)");
      continue;
    }
    // This number decides how zeros are judged: when it is 0, a 0 in the others is accepted.
    // Values other than 0 are range-checked either way.
    const bool available = n.index[kIdxAvailable] != 0;
    const std::string where = Where(Table::kIndx, n.position) + " (" + who + ")";
    for (const Pointer& p : kPointers) {
      if (!Present(set, p.table)) continue;
      const int32_t v = n.index[p.number - 1];
      const std::string number = "index number " + std::to_string(p.number);
      const std::string file = InfoOf(p.table).fileName;
      // Zero is settled before the range test, which would report it as outside. For an available
      // nuclide a 0 is a problem in number 9 but not in number 3.
      if (v == 0) {
        if (!p.zeroAllowed && available) {
          problems->push_back(where + ": " + number + " is 0, but it must name a record of " +
                              file + " (only 3, 4, 7, 14 and 15 may be 0 unless index number 1 is 0)");
        }
        continue;
      }
      const int64_t count = RecordCount(set, p.table);
      // With 120 records, 121 and -1 are both reported.
      if (v < 1 || v > count) {
        problems->push_back(where + ": " + number + " = " + std::to_string(v) +
                            " is outside " + file +
                            (count == 0 ? std::string(" (which has no records)")
                                        : " (records 1 to " + std::to_string(count) + ")"));
      }
    }
  }
}

void CheckForms(const TableSet& set, std::vector<std::string>* problems) {
  if (!Present(set, Table::kTable21)) return;
  const int64_t count = RecordCount(set, Table::kTable21);
  std::map<int64_t, std::string> headers;  // header record -> first nuclide pointing at it
  for (const ListedNuclide& n : ListedNuclides(set)) {
    // Nuclides may share a header. emplace keeps the first name for a record, so a faulty header
    // is reported once, under the nuclide listed first.
    if (PointsInside(set, n, 9, Table::kTable21)) {
      headers.emplace(n.index[kIdxFormHeader], Trimmed(n.name));
    }
  }
  for (const auto& [h, who] : headers) {
    const std::string where = Where(Table::kTable21, h) + " (form header of " + who + ")";
    const int32_t forms = DecodeFormHeaderRecord(RecordAt(set, Table::kTable21, h)).formCount;
    if (forms < 1) {
      problems->push_back(where + ": " + std::to_string(forms) + " forms (at least 1 needed)");
      continue;
    }
    // The forms follow their header directly, so count - h records are left for them. Header 10
    // with 3 forms needs records 11 to 13; in a file of 12 records 3 > 2 holds and it is reported.
    // Past this test the loop below meets existing records.
    if (forms > count - h) {
      problems->push_back(where + ": its " + std::to_string(forms) + " forms (records " +
                          std::to_string(h + 1) + " to " + std::to_string(h + forms) +
                          ") run past the end of the file (" + std::to_string(count) +
                          " records)");
      continue;
    }
    std::vector<int64_t> defaults;
    for (int64_t r = h + 1; r <= h + forms; ++r) {
      if (DecodeFormRecord(RecordAt(set, Table::kTable21, r)).flag == '*') defaults.push_back(r);
    }
    // A header with no marked form is accepted. The marked records are gathered first so that one
    // message can name them together.
    if (defaults.size() > 1) {
      std::string records;
      for (int64_t r : defaults) records += (records.empty() ? "" : ", ") + std::to_string(r);
      problems->push_back(where + ": " + std::to_string(defaults.size()) +
                          " default forms (flag * on records " + records +
                          "); at most one may be the default");
    }
  }
}

void CheckChains(const TableSet& set, std::vector<std::string>* problems) {
  if (!Present(set, Table::kTree) || !Present(set, Table::kNucs)) return;
  const int64_t count = RecordCount(set, Table::kTree);
  const NameList list = ReadNameList(set);
  std::map<int64_t, std::string> headers;  // header record -> first nuclide pointing at it
  const std::vector<ListedNuclide> nuclides = ListedNuclides(set);
  for (const ListedNuclide& n : nuclides) {
    if (PointsInside(set, n, 13, Table::kTree)) headers.emplace(n.index[kIdxChain], Trimmed(n.name));
  }
  for (const auto& [h, who] : headers) {
    const std::string where = Where(Table::kTree, h) + " (chain of " + who + ")";
    const int32_t members = DecodeChainHeaderRecord(RecordAt(set, Table::kTree, h)).memberCount;
    if (members < 1 || members > kMaxChainMembers) {
      problems->push_back(where + ": " + std::to_string(members) + " members (1 to " +
                          std::to_string(kMaxChainMembers) + " allowed)");
      continue;
    }
    if (members > count - h) {
      problems->push_back(where + ": its " + std::to_string(members) + " members (records " +
                          std::to_string(h + 1) + " to " + std::to_string(h + members) +
                          ") run past the end of the file (" + std::to_string(count) +
                          " records)");
      continue;
    }
    std::vector<std::string> names;
    // The two tests above cover the cases in which ReadChain fails for an existing header, so its
    // result needs no test here.
    ReadChain(set, h, &names);
    std::vector<float> halfLife(names.size());
    std::vector<bool> known(names.size(), false);
    // Entry k is record h + 1 + k: for header 40, k = 2 is record 43 and member 3.
    for (size_t k = 0; k < names.size(); ++k) {
      if (FindName(list, names[k]) == 0) {
        problems->push_back(Where(Table::kTree, h + 1 + static_cast<int64_t>(k)) + " (member " +
                            std::to_string(k + 1) + " of the chain of " + who + "): " +
                            Quote(names[k]) + " is not on the name list");
        continue;
      }
      // A missing index or half-life record gives false without a message here; the member then
      // takes no part in the comparison below.
      known[k] = HalfLifeOf(set, list, names[k], &halfLife[k]);
    }
    for (size_t a = 0; a < names.size(); ++a) {
      for (size_t b = a + 1; b < names.size(); ++b) {
        // The stored single-precision values are compared exactly, so half-lives that are merely
        // close pass. Three equal members give three messages, for the pairs 1-2, 1-3 and 2-3.
        if (known[a] && known[b] && halfLife[a] == halfLife[b]) {
          problems->push_back(where + ": members " + std::to_string(a + 1) + " (" +
                              Trimmed(names[a]) + ") and " + std::to_string(b + 1) + " (" +
                              Trimmed(names[b]) + ") have the same half-life, " +
                              YearsText(halfLife[a]) + " years, so equal decay constants");
        }
      }
    }
  }
  // This loop goes by nuclide and not by header: a shared header is looked at once above, but its
  // member 1 has to match each nuclide that points at it. When two different names share a header,
  // at least one of them is reported.
  for (const ListedNuclide& n : nuclides) {
    if (!PointsInside(set, n, 13, Table::kTree)) continue;
    std::vector<std::string> names;
    const int64_t h = n.index[kIdxChain];
    // A chain that cannot be read was reported in the loop above. A true result means at least one
    // member, so names[0] exists.
    if (!ReadChain(set, h, &names)) continue;
    if (LookupForm(names[0]) != n.name) {
      problems->push_back(Where(Table::kTree, h + 1) + " (member 1 of the chain of " +
                          Trimmed(n.name) + "): " + Quote(names[0]) +
                          " is not the nuclide itself");
    }
  }
}

void CheckParameterFile(const TableSet& set, std::vector<std::string>* problems) {
  if (!Present(set, Table::kTableL4)) return;
  const int64_t count = RecordCount(set, Table::kTableL4);
  // An incomplete tail is not counted: 3 records and a few bytes more pass here and are reported
  // by CheckFiles.
  if (count != 3) {
    problems->push_back("TABLEL4.DAT: " + std::to_string(count) +
                        " records (exactly 3 needed: current values, flag and note, "
                        "delivered values)");
  }
}

// Every record a nuclide's index numbers name begins with that nuclide's
// name (TABLEB2: its element's symbol), so that a record number that is off
// by one does not go unnoticed.
void CheckRecordNames(const TableSet& set, std::vector<std::string>* problems) {
  // Numbers 8 and 13 are left out: TABLEB2 holds element symbols and is compared further down, and
  // CheckChains compares the first member of a chain. The zeroAllowed values are not read in this
  // function.
  static constexpr Pointer kNamed[] = {
      {3, Table::kTable2, true},    {4, Table::kTable3, true},    {7, Table::kTable7, true},
      {9, Table::kTable21, true},   {10, Table::kTable22, true},  {11, Table::kTableC5, true},
      {12, Table::kTableC6, true},  {14, Table::kXmptCon, true},  {15, Table::kXmptPos, true},
      {16, Table::kHalfLife, true},
  };
  for (const ListedNuclide& n : ListedNuclides(set)) {
    if (!n.hasIndex) continue;
    const std::string who = Trimmed(n.name);
    // The index record was picked by position, so the name it holds is what shows whether the two
    // files have slipped against each other.
    const std::string indexName = DecodeIndexRecord(RecordAt(set, Table::kIndx, n.position)).name;
    if (LookupForm(indexName) != n.name) {
      problems->push_back(Where(Table::kIndx, n.position) + " (name " +
                          std::to_string(n.position) + " of the list, " + who +
                          ") holds the name " + Quote(indexName));
    }
    for (const Pointer& p : kNamed) {
      // A number that is 0 or out of range names no record to compare; CheckIndexNumbers judges
      // those.
      if (!PointsInside(set, n, p.number, p.table)) continue;
      const int64_t r = n.index[p.number - 1];
      const std::string name = GetText(RecordAt(set, p.table, r), 0, kNameLength);
      if (LookupForm(name) != n.name) {
        problems->push_back(Where(p.table, r) + " (index number " + std::to_string(p.number) +
                            " of " + who + ") holds the name " + Quote(name));
      }
    }
    // The element symbol is the part before the dash. CS-137 has its dash at 2 and gives CS; H-3
    // has it at 1 and gives H with a blank, to match a field of two characters. Names with no dash
    // at these places are not compared.
    const size_t dash = n.name.find('-');
    if ((dash == 1 || dash == 2) && PointsInside(set, n, 8, Table::kTableB2)) {
      const int64_t r = n.index[kIdxTableB2];
      const std::string element = GetText(RecordAt(set, Table::kTableB2, r), 0, 2);
      const std::string wanted = n.name.substr(0, dash) + (dash == 1 ? " " : "");
      if (LookupForm(element).substr(0, 2) != wanted) {
        problems->push_back(Where(Table::kTableB2, r) + " (index number 8 of " + who +
                            ") is for the element " + Quote(element) + ", not " +
                            n.name.substr(0, dash));
      }
    }
  }
}

}  // namespace

// The list is built on the first call and shared afterwards, so the reference stays valid. Its
// order is the order of the messages.
const std::vector<TableCheck>& TableChecks() {
  static const std::vector<TableCheck> kChecks = {
      {"files and record lengths", CheckFiles},
      {"name list", CheckNameList},
      {"index numbers", CheckIndexNumbers},
      {"inhalation forms", CheckForms},
      {"decay chains", CheckChains},
      {"Level 4 parameter file", CheckParameterFile},
      {"record names", CheckRecordNames},
      {"decay chain numerics", CheckChainNumerics},
  };
  return kChecks;
}

bool CheckTableSet(const TableSet& set, std::vector<std::string>* problems) {
  // Messages already in *problems are kept and do not count against this set.
  const size_t before = problems->size();
  for (const TableCheck& check : TableChecks()) check.run(set, problems);
  return problems->size() == before;
}

std::vector<ListedNuclide> ListedNuclides(const TableSet& set) {
  std::vector<ListedNuclide> nuclides;
  const NameList list = ReadNameList(set);
  // Without records in INDX.DAT the count is 0, and the nuclides are still listed, with hasIndex
  // false.
  const int64_t indexCount = RecordCount(set, Table::kIndx);
  for (size_t j = 0; j < list.names.size(); ++j) {
    ListedNuclide n;
    n.position = static_cast<int>(j + 1);
    n.name = list.names[j];
    // Pairing is by position alone: name 5 gets record 5, whatever name that record holds.
    n.hasIndex = n.position <= indexCount;
    if (n.hasIndex) n.index = DecodeIndexRecord(RecordAt(set, Table::kIndx, n.position)).index;
    nuclides.push_back(std::move(n));
  }
  return nuclides;
}

bool ReadChain(const TableSet& set, int64_t header, std::vector<std::string>* members) {
  members->clear();
  std::span<const uint8_t> rec = RecordAt(set, Table::kTree, header);
  if (rec.empty()) return false;
  const int32_t count = DecodeChainHeaderRecord(rec).memberCount;
  // The limits are tested before the first name is stored, so a failure leaves *members empty.
  // Header 98 with 3 members in a file of 100 records fails, since 3 > 2.
  if (count < 1 || count > kMaxChainMembers || count > RecordCount(set, Table::kTree) - header) {
    return false;
  }
  for (int64_t r = header + 1; r <= header + count; ++r) {
    members->push_back(DecodeChainMemberRecord(RecordAt(set, Table::kTree, r)).name);
  }
  return true;
}

bool HalfLifeOf(const TableSet& set, const NameList& list, std::string_view name, float* years) {
  const int position = FindName(list, name);
  // FindName gives 0 for an unknown name and RecordAt answers 0 with an empty span, so one test
  // covers an unlisted name and a missing index record. *years is written only on success.
  std::span<const uint8_t> indexRec = RecordAt(set, Table::kIndx, position);
  if (indexRec.empty()) return false;
  const int32_t r = DecodeIndexRecord(indexRec).index[kIdxHalfLife];
  std::span<const uint8_t> rec = RecordAt(set, Table::kHalfLife, r);
  if (rec.empty()) return false;
  *years = DecodeFactorRecord(rec).value;
  return true;
}

}  // namespace talven
