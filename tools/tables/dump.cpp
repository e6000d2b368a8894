/*
 * Turns a loaded binary table set back into source text, one text per table. The parameter table
 * has its own writer, since one of its lines draws on two records; the other tables share a writer
 * that goes record by record. Both writers first collect rows of cells, with verbatim lines
 * between them, and a single renderer then aligns the columns, because a width is known only once
 * the last row is in. For the two tables made of header groups, a pass over the name list first
 * settles which records belong to which header. The dump renders every table in memory before it
 * hands the files over to be written.
 */
#include "tools/tables/dump.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "tools/tables/source_layout.h"
#include "tools/tables/source_text.h"

namespace talven {

namespace {

struct Cell {
  std::string text;
  bool right = false;  // right-justified (numbers)
};

// One line of output. Rows of one group are aligned column by column; a
// row without a group is written as its text alone.
struct Row {
  std::string group;
  std::vector<Cell> cells;
  std::string comment;  // without the "# "
  std::string text;     // the whole line, for a row without a group
};

// Works in two passes: the first finds the widest cell of each column per group, the second writes
// the lines padded to those widths.
std::string Render(const std::vector<Row>& rows) {
  std::map<std::string, std::vector<size_t>> widths;
  for (const Row& row : rows) {
    if (row.group.empty()) continue;
    std::vector<size_t>& w = widths[row.group];
    // Rows of one group can differ in length: a record with a non-blank pad has two cells more
    // than its neighbours.
    if (w.size() < row.cells.size()) w.resize(row.cells.size(), 0);
    for (size_t i = 0; i < row.cells.size(); ++i) w[i] = std::max(w[i], row.cells[i].text.size());
  }
  // The record numbers line up across all groups of a file.
  size_t numberWidth = 0;
  for (const Row& row : rows) {
    if (!row.group.empty() && !row.cells.empty() && row.cells[0].right) {
      numberWidth = std::max(numberWidth, row.cells[0].text.size());
    }
  }
  std::string out;
  for (const Row& row : rows) {
    if (row.group.empty()) {
      out += row.text + "\n";
      continue;
    }
    const std::vector<size_t>& w = widths[row.group];
    std::string line;
    for (size_t i = 0; i < row.cells.size(); ++i) {
      const Cell& cell = row.cells[i];
      // Only a right-justified first cell is a record number and takes the file-wide width: with
      // records up to 120, record 7 is written as two blanks and a 7. A keyword in first place
      // keeps its own group's width.
      size_t width = (i == 0 && cell.right) ? numberWidth : w[i];
      bool last = i + 1 == row.cells.size();
      std::string fill(width - std::min(width, cell.text.size()), ' ');
      if (i > 0) line += ' ';
      if (cell.right) {
        line += fill + cell.text;
      } else {
        line += cell.text;
        // A left-justified last cell is filled only when a comment follows, so that lines do not
        // end in blanks.
        if (!last || !row.comment.empty()) line += fill;
      }
    }
    if (!row.comment.empty()) {
      // Pad to the group's full width so that the comments line up too.
      for (size_t i = row.cells.size(); i < w.size(); ++i) line += std::string(w[i] + 1, ' ');
      line += "  # " + row.comment;
    }
    out += line + "\n";
  }
  return out;
}

Row Verbatim(std::string text) {
  Row row;
  row.text = std::move(text);
  return row;
}

// Adds the quotes where FormatText returned a bare word, so that the text is quoted in either
// case. The call of front() needs FormatText to return at least one character.
std::string Quoted(std::string_view bytes, bool trimBlanks) {
  std::string text = FormatText(bytes, trimBlanks);
  return text.front() == '"' ? text : "\"" + text + "\"";
}

// True for an empty span too, so a pad of no bytes counts as blank.
bool AllBlank(std::span<const uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == ' '; });
}

std::string AsText(std::span<const uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The cells of a record written as a line of the given kind.
std::vector<Cell> KindCells(const RecordKind& kind, std::span<const uint8_t> rec) {
  std::vector<Cell> cells;
  if (!kind.keyword.empty()) cells.push_back({std::string(kind.keyword)});
  for (const SourceField& f : kind.fields) {
    switch (f.type) {
      case FieldType::kText:
        cells.push_back({FormatText(AsText(rec.subspan(f.offset, f.width)), true)});
        break;
      case FieldType::kInteger:
        cells.push_back({std::to_string(GetInt32(rec, f.offset)), true});
        break;
      case FieldType::kReal:
        // The four bytes go to FormatReal as a bit pattern and are never converted to a float
        // here.
        cells.push_back({FormatReal(static_cast<uint32_t>(GetInt32(rec, f.offset))), true});
        break;
    }
  }
  // A negative padOffset means that the kind has no pad. A pad of blanks is left out of the line;
  // any other content must be written or its bytes would be lost.
  if (kind.padOffset >= 0 && !AllBlank(rec.subspan(kind.padOffset))) {
    cells.push_back({"pad"});
    cells.push_back({Quoted(AsText(rec.subspan(kind.padOffset)), true)});
  }
  return cells;
}

Row RecordRow(int64_t number, const RecordKind& kind, std::span<const uint8_t> rec) {
  Row row;
  // The keyword is the group, so each kind of line gets its own column widths; kinds without a
  // keyword share "record".
  row.group = std::string(kind.keyword.empty() ? "record" : kind.keyword);
  row.cells.push_back({std::to_string(number), true});
  for (Cell& c : KindCells(kind, rec)) row.cells.push_back(std::move(c));
  return row;
}

// The bytes are quoted without trimming, so blanks at the end of the record stay visible. A number
// of 0 leaves the record number out, as WriteParameters needs for its raw lines.
Row RawRow(int64_t number, std::span<const uint8_t> rec, std::string comment) {
  Row row;
  row.group = "raw";
  if (number > 0) row.cells.push_back({std::to_string(number), true});
  row.cells.push_back({"raw"});
  row.cells.push_back({Quoted(AsText(rec), false)});
  row.comment = std::move(comment);
  return row;
}

void AddTail(const TableSet& set, Table table, std::vector<Row>* rows) {
  const std::vector<uint8_t>& bytes = BytesOf(set, table);
  size_t tail = TailLength(set, table);
  if (tail == 0) return;
  std::string_view rest(reinterpret_cast<const char*>(bytes.data()) + bytes.size() - tail, tail);
  rows->push_back(Verbatim("tail " + Quoted(rest, false) +
                           "  # bytes after the last whole record"));
}

// How a TABLE21 or TREE record is written: as part of a header's group, or
// raw with the reason.
struct Roles {
  // The pointers are compared by address with RecordKindsOf(table)[0], here and in WriteNumbered,
  // so they must point into the table's own list of kinds, not to copies.
  std::vector<const RecordKind*> kind;  // by record number; nullptr = raw
  std::vector<std::string> comment;     // by record number
};

// Follows index number `indexNumber` (9 or 13) of every listed name to its
// header record and takes the header and the records its count covers,
// unless they run past the end of the file or another header has already
// taken one of them.
Roles FindRoles(const TableSet& set, Table table, int indexNumber, size_t countOffset) {
  const int64_t n = RecordCount(set, table);
  const RecordKind* header = &RecordKindsOf(table)[0];
  const RecordKind* body = &RecordKindsOf(table)[1];
  // One entry more than there are records, so that record numbers from 1 index directly; entry 0
  // is unused.
  Roles roles{std::vector<const RecordKind*>(n + 1, nullptr), std::vector<std::string>(n + 1)};
  std::vector<bool> taken(n + 1, false);
  const NameList list = ReadNameList(set);
  // The name list and INDX can differ in length; only names that have an index record are
  // followed.
  const int64_t listed = std::min<int64_t>(list.names.size(), RecordCount(set, Table::kIndx));
  for (int64_t j = 1; j <= listed; ++j) {
    const int32_t h = DecodeIndexRecord(RecordAt(set, Table::kIndx, j)).index[indexNumber - 1];
    // Several names may share a header: the first on the name list takes the group and gives it
    // its comment, the later ones are skipped.
    if (h < 1 || h > n || roles.kind[h] == header) continue;
    const std::string who = Trimmed(list.names[j - 1]);
    const int32_t count = GetInt32(RecordAt(set, table, h), countOffset);
    // Compared with n - h because h + count could overflow 32 bits. With 10 records and a header
    // at 8, a count of 2 fits (records 8 to 10) and a count of 3 does not.
    if (count < 0 || count > n - h) {
      if (!taken[h]) {
        roles.comment[h] = "header of " + who + ", but its count of " + std::to_string(count) +
                           " does not fit in the file";
      }
      continue;
    }
    bool free = true;
    // The whole range is checked before any of it is taken, so a group is accepted whole or not at
    // all.
    for (int64_t r = h; r <= h + count; ++r) free = free && !taken[r];
    if (!free) {
      if (!taken[h]) roles.comment[h] = "header of " + who + ", but it overlaps another group";
      continue;
    }
    for (int64_t r = h; r <= h + count; ++r) {
      taken[r] = true;
      roles.kind[r] = r == h ? header : body;
      // An earlier name may have left a refusal here; now that the record has a role, that reason
      // no longer holds.
      roles.comment[r].clear();
    }
    roles.comment[h] = who;
  }
  for (int64_t r = 1; r <= n; ++r) {
    if (roles.kind[r] == nullptr && roles.comment[r].empty()) roles.comment[r] = "not reached from INDX";
  }
  return roles;
}

std::vector<Row> Heading(Table table) {
  std::vector<Row> rows;
  rows.push_back(Verbatim("# " + std::string(InfoOf(table).fileName) + ": " +
                          std::string(TableDescription(table)) + "."));
  if (table == Table::kIndx) {
    rows.push_back(Verbatim(
        "# index numbers: 1 available, 2 general use, 3 TABLE2, 4 TABLE3, 5 unused,"));
    rows.push_back(Verbatim(
        "#   6 lower levels (0 = Level 4 only), 7 TABLE7, 8 TABLEB2, 9 TABLE21 header,"));
    rows.push_back(Verbatim(
        "#   10 TABLE22, 11 TABLEC5, 12 TABLEC6, 13 TREE header, 14 XMPTCON, 15 XMPTPOS, 16 HALFLIFE"));
  }
  return rows;
}

std::string WriteNumbered(const TableSet& set, Table table) {
  std::vector<Row> rows = Heading(table);
  const int64_t n = RecordCount(set, table);
  const bool grouped = table == Table::kTable21 || table == Table::kTree;
  Roles roles;
  if (table == Table::kTable21) roles = FindRoles(set, table, 9, 8);
  if (table == Table::kTree) roles = FindRoles(set, table, 13, 0);
  const NameList list = ReadNameList(set);
  bool endMarked = false;
  for (int64_t r = 1; r <= n; ++r) {
    std::span<const uint8_t> rec = RecordAt(set, table, r);
    if (!grouped) {
      Row row = RecordRow(r, RecordKindsOf(table).front(), rec);
      // The end marker is the record right after the last name: with 3 names it is record 4.
      if (table == Table::kNucs && !endMarked && list.endFound &&
          r == static_cast<int64_t>(list.names.size()) + 1) {
        row.comment = "end of the name list";
        endMarked = true;
      }
      if (table == Table::kIndx && r > static_cast<int64_t>(list.names.size())) {
        row.comment = "not on the name list";
      }
      rows.push_back(std::move(row));
      continue;
    }
    if (roles.kind[r] == nullptr) {
      rows.push_back(RawRow(r, rec, roles.comment[r]));
      continue;
    }
    Row row = RecordRow(r, *roles.kind[r], rec);
    if (table == Table::kTree && roles.kind[r] == &RecordKindsOf(table)[0]) {
      // A chain header names its first member.
      int32_t count = GetInt32(rec, 0);
      // Record r + 1 exists when count is above 0, since FindRoles accepts only counts that fit in
      // the file.
      row.comment = count > 0 ? Trimmed(DecodeChainMemberRecord(RecordAt(set, table, r + 1)).name)
                              : "no members (chain of " + roles.comment[r] + ")";
    }
    rows.push_back(std::move(row));
  }
  AddTail(set, table, &rows);
  return Render(rows);
}

std::string WriteParameters(const TableSet& set) {
  std::vector<Row> rows = Heading(Table::kTableL4);
  const int64_t n = RecordCount(set, Table::kTableL4);
  int64_t firstRaw = 1;
  // The param, modified and note lines need records 1 to 3 together; with fewer, firstRaw stays 1
  // and the loop below writes what there is.
  if (n < 3) {
    rows.push_back(Verbatim("# fewer than three whole records: every record is written raw"));
  } else {
    std::span<const uint8_t> current = RecordAt(set, Table::kTableL4, 1);
    std::span<const uint8_t> flags = RecordAt(set, Table::kTableL4, 2);
    std::span<const uint8_t> delivered = RecordAt(set, Table::kTableL4, 3);
    rows.push_back(Verbatim("# param NAME current delivered"));
    for (int k = 0; k < kParameterCount; ++k) {
      Row row;
      row.group = "param";
      row.cells = {{"param"},
                   {std::string(ParameterNames()[k])},
                   {FormatReal(static_cast<uint32_t>(GetInt32(current, 4 * k))), true},
                   {FormatReal(static_cast<uint32_t>(GetInt32(delivered, 4 * k))), true}};
      row.comment = std::string(ParameterUnit(k));
      rows.push_back(std::move(row));
    }
    rows.push_back(Verbatim("modified " + std::to_string(GetInt32(flags, 0)) +
                            "  # 0 false, -1 true"));
    std::string note = "note " + Quoted(AsText(flags.subspan(4, kTableNoteLength)), true);
    // What follows the flag and the note in record 2 is written only when it is not blank, as with
    // the pads of other records.
    if (!AllBlank(flags.subspan(4 + kTableNoteLength))) {
      note += " pad " + Quoted(AsText(flags.subspan(4 + kTableNoteLength)), true);
    }
    rows.push_back(Verbatim(note));
    firstRaw = 4;
  }
  for (int64_t r = firstRaw; r <= n; ++r) {
    rows.push_back(RawRow(0, RecordAt(set, Table::kTableL4, r), "record " + std::to_string(r)));
  }
  AddTail(set, Table::kTableL4, &rows);
  return Render(rows);
}

}  // namespace

std::string WriteSource(const TableSet& set, Table table) {
  return table == Table::kTableL4 ? WriteParameters(set) : WriteNumbered(set, table);
}

bool DumpTables(const std::string& dir, const std::string& outDir, std::string* err) {
  TableSet set;
  if (!LoadTableSet(dir, &set, err)) return false;
  std::vector<std::pair<std::string, std::string>> files;
  for (const TableInfo& info : AllTables()) {
    // A successful load does not mean that every file was there, so presence is checked for each
    // table.
    if (!set.present[static_cast<size_t>(info.table)]) {
      *err = dir + ": " + info.fileName + " is missing (dump needs all fifteen files)";
      return false;
    }
    files.emplace_back(std::string(info.stem) + ".tbl", WriteSource(set, info.table));
  }
  // Reached only when all the texts exist, so a missing table leaves outDir untouched.
  return WriteFilesAtomically(outDir, files, err);
}

}  // namespace talven
