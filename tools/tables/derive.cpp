#include "tools/tables/derive.h"

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>

#include "physics/food_chain.h"
#include "physics/level4_parameters.h"
#include "physics/level4_pathways.h"
#include "tools/tables/chain_numerics.h"
#include "tools/tables/compile.h"
#include "tools/tables/source_layout.h"
#include "tools/tables/source_text.h"

namespace talven {

namespace fs = std::filesystem;

namespace {

// The check of a derived set allows a relative difference of 1E-6 between
// a stored factor and a fresh derivation. The factors are 4-byte reals, so
// a fresh derivation by the same build reproduces them bit for bit; 1E-6,
// about 8 to 16 units in the last place of a 4-byte real, leaves room for
// another compiler or library (x87 or SSE arithmetic, fused multiply-adds,
// an exp that differs in its last bit) to move an 8-byte result by about
// 1E-15 and so its 4-byte rounding by a unit, and for that unit to add up
// in the TABLE2 sum. A change of data, parameter or formula that matters
// moves a factor by far more.
constexpr double kDerivedTolerance = 1e-6;

// "INDX.DAT record 17 (CS-137)"
std::string Who(const ListedNuclide& n) {
  return "INDX.DAT record " + std::to_string(n.position) + " (" + Trimmed(n.name) + ")";
}

std::string Where(Table table, int64_t record) {
  return std::string(InfoOf(table).fileName) + " record " + std::to_string(record);
}

// The shortest decimal in E notation that reads back to the same 4-byte
// real ("2.925972E+09", "0"); FormatReal's spelling where that is none.
std::string Real(float value) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  if (ec == std::errc() && std::isfinite(value)) {
    std::string text(buf, end);
    for (char& c : text) {
      if (c == 'e') c = 'E';
    }
    if (value == 0.0f && !std::signbit(value)) text = "0";
    uint32_t back = 0;
    std::string ignored;
    if (ParseReal(text, &back, &ignored) && back == std::bit_cast<uint32_t>(value)) return text;
  }
  return FormatReal(std::bit_cast<uint32_t>(value));
}

// The record that index number `number` (1 to 16) names, or an empty span
// with *err saying so.
std::span<const uint8_t> Pointed(const TableSet& set, const IndexNumbers& index, int number, Table table,
                                 std::string* err) {
  const int32_t record = index[number - 1];
  std::span<const uint8_t> rec = RecordAt(set, table, record);
  if (rec.empty()) {
    *err = "index number " + std::to_string(number) + " = " + std::to_string(record) +
           " is not a record of " + InfoOf(table).fileName;
  }
  return rec;
}

// The data of one chain member, read through its own index numbers as the
// Level 4 model reads them.
bool ReadMember(const TableSet& set, const NameList& list, const std::string& name, PathwayMember* pathway,
                FoodMember* food, std::string* err) {
  const int position = FindName(list, name);
  if (position == 0) {
    *err = "is not on the name list";
    return false;
  }
  const std::span<const uint8_t> indexRec = RecordAt(set, Table::kIndx, position);
  if (indexRec.empty()) {
    *err = "has no INDX.DAT record (name " + std::to_string(position) + " of the list)";
    return false;
  }
  const IndexNumbers index = DecodeIndexRecord(indexRec).index;
  std::span<const uint8_t> rec;
  if ((rec = Pointed(set, index, 16, Table::kHalfLife, err)).empty()) return false;
  const double halfLife = HalfLifeDays(DecodeFactorRecord(rec).value);
  if ((rec = Pointed(set, index, 11, Table::kTableC5, err)).empty()) return false;
  const float immersion = DecodeFactorRecord(rec).value;
  if ((rec = Pointed(set, index, 12, Table::kTableC6, err)).empty()) return false;
  const float ground = DecodeFactorRecord(rec).value;
  if ((rec = Pointed(set, index, 10, Table::kTable22, err)).empty()) return false;
  const float ingestion = DecodeFactorRecord(rec).value;
  if ((rec = Pointed(set, index, 8, Table::kTableB2, err)).empty()) return false;
  const TransferRecord transfer = DecodeTransferRecord(rec);
  if ((rec = Pointed(set, index, 9, Table::kTable21, err)).empty()) return false;
  const int32_t header = index[kIdxFormHeader];
  const int32_t forms = DecodeFormHeaderRecord(rec).formCount;
  const std::span<const uint8_t> firstForm = RecordAt(set, Table::kTable21, int64_t{header} + 1);
  if (forms < 1 || firstForm.empty()) {
    *err = "has no first inhalation form (" + Where(Table::kTable21, header) + " holds " +
           std::to_string(forms) + " forms" + (firstForm.empty() ? ", and is the last record" : "") + ")";
    return false;
  }
  const float inhalation = DecodeFormRecord(firstForm).factor;

  const std::string padded = PadName(name);
  *pathway = {padded, halfLife, immersion, inhalation, ground};
  *food = {padded, halfLife, transfer.vegetable, transfer.dryForage, transfer.milk, transfer.meat, ingestion};
  return true;
}

bool FitsReal(double value) { return std::isfinite(value) && std::fabs(value) <= FLT_MAX; }

// "ground 1.5e+12"
std::string Doses(const char* what, double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%s%.6g", what, *what ? " " : "", value);
  return buf;
}

// Adds one derived record; false with a message when the record already
// holds other values.
bool AddRecord(std::map<int64_t, DerivedRecord>* records, Table table, int64_t record,
               const DerivedRecord& derived, std::vector<std::string>* errors) {
  const auto [it, added] = records->emplace(record, derived);
  if (added || it->second.value == derived.value) return true;
  errors->push_back(Where(table, record) + " is the record of both " + Trimmed(it->second.name) + " and " +
                    Trimmed(derived.name) + ", whose derived factors differ");
  return false;
}

// The byte ranges [first, second) of the tokens of a line that SplitLine
// accepted, by the same rules.
std::vector<std::pair<size_t, size_t>> TokenSpans(std::string_view line) {
  std::vector<std::pair<size_t, size_t>> spans;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (c == '#') break;
    const size_t begin = i;
    if (c == '"') {
      ++i;
      while (i < line.size()) {
        if (line[i] == '"') {
          ++i;
          break;
        }
        if (line[i] == '\\') {
          i += (i + 1 < line.size() && line[i + 1] == 'x') ? 4 : 2;
          continue;
        }
        ++i;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '#') ++i;
    }
    spans.emplace_back(begin, std::min(i, line.size()));
  }
  return spans;
}

// The line with the tokens of `replace` (token index -> new text) changed;
// a token after a changed one keeps its column where the new text leaves
// room, and is otherwise one blank further on.
std::string ReplaceTokens(std::string_view line, const std::vector<std::pair<size_t, size_t>>& spans,
                          const std::map<size_t, std::string>& replace) {
  const size_t comment = line.find('#', spans.empty() ? 0 : spans.back().second);
  std::string out(line.substr(0, spans.empty() ? 0 : spans.front().first));
  for (size_t t = 0; t < spans.size(); ++t) {
    const auto [begin, end] = spans[t];
    const auto found = replace.find(t);
    out += found != replace.end() ? found->second : std::string(line.substr(begin, end - begin));
    const bool last = t + 1 == spans.size();
    const size_t next = last ? comment : spans[t + 1].first;
    if (next == std::string_view::npos) {
      out += line.substr(end);  // trailing blanks, as they were
      break;
    }
    if (out.size() == end) {
      out += line.substr(end, next - end);  // nothing moved: the gap as it was
    } else if (out.size() + 1 <= next) {
      out.append(next - out.size(), ' ');
    } else {
      out += ' ';
    }
    if (last) out += line.substr(next);  // the comment
  }
  return out;
}

// The records of a compiled table, for comparing two versions of it.
std::vector<std::span<const uint8_t>> Records(Table table, const std::vector<uint8_t>& bytes) {
  std::vector<std::span<const uint8_t>> records;
  const size_t length = InfoOf(table).recordLength;
  for (size_t at = 0; at + length <= bytes.size(); at += length) {
    records.push_back(std::span<const uint8_t>(bytes).subspan(at, length));
  }
  return records;
}

const std::map<int64_t, DerivedRecord>& RecordsOf(const DerivedRecords& records, Table table) {
  return table == Table::kTable2 ? records.table2 : table == Table::kTable3 ? records.table3 : records.table7;
}

int ValueCount(Table table) { return table == Table::kTable7 ? 2 : 1; }

// The compiled new text holds exactly the old records with the derived
// values in place. Counts the values that changed.
bool VerifyRewrite(Table table, std::string_view before, std::string_view after,
                   const std::map<int64_t, DerivedRecord>& derived, int* changed,
                   std::vector<std::string>* errors) {
  std::vector<uint8_t> oldBytes, newBytes;
  std::vector<std::string> ignored;
  if (!CompileSource(table, before, &oldBytes, &ignored) || !CompileSource(table, after, &newBytes, errors)) {
    errors->push_back(std::string(InfoOf(table).stem) + ".tbl: the rewritten text does not compile");
    return false;
  }
  const auto oldRecords = Records(table, oldBytes);
  const auto newRecords = Records(table, newBytes);
  bool same = oldRecords.size() == newRecords.size() && oldBytes.size() == newBytes.size();
  for (size_t r = 0; same && r < newRecords.size(); ++r) {
    const auto found = derived.find(static_cast<int64_t>(r + 1));
    if (found == derived.end()) {
      same = std::equal(oldRecords[r].begin(), oldRecords[r].end(), newRecords[r].begin());
      continue;
    }
    same = std::equal(oldRecords[r].begin(), oldRecords[r].begin() + kNameLength, newRecords[r].begin());
    for (int v = 0; v < ValueCount(table); ++v) {
      const float now = GetFloat32(newRecords[r], kNameLength + 4 * v);
      const float was = GetFloat32(oldRecords[r], kNameLength + 4 * v);
      same = same && std::bit_cast<uint32_t>(now) == std::bit_cast<uint32_t>(found->second.value[v]);
      if (std::bit_cast<uint32_t>(now) != std::bit_cast<uint32_t>(was)) ++*changed;
    }
  }
  if (!same) {
    errors->push_back(std::string(InfoOf(table).stem) +
                      ".tbl: the rewritten text does not hold the old records with the derived "
                      "values in place");
  }
  return same;
}

bool ReadText(const fs::path& path, std::string* text, std::string* err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *err = path.string() + ": cannot be read";
    return false;
  }
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

double RelativeDifference(float stored, float fresh) {
  const double a = stored, b = fresh;
  const double scale = std::max(std::fabs(a), std::fabs(b));
  return scale == 0.0 ? 0.0 : std::fabs(a - b) / scale;
}

void CompareRecords(const TableSet& set, Table table, const std::map<int64_t, DerivedRecord>& derived,
                    std::vector<std::string>* problems) {
  static constexpr const char* kWhat[2][2] = {{"whole-body factor", ""},
                                              {"vegetable factor", "milk/meat factor"}};
  const int kind = table == Table::kTable7 ? 1 : 0;
  for (const auto& [record, fresh] : derived) {
    const std::span<const uint8_t> rec = RecordAt(set, table, record);
    const std::string where = Where(table, record) + " (" + Trimmed(fresh.name) + ")";
    if (rec.empty()) {
      problems->push_back(where + ": no such record to compare with the derived factors");
      continue;
    }
    for (int v = 0; v < ValueCount(table); ++v) {
      const float stored = GetFloat32(rec, kNameLength + 4 * v);
      const double difference = RelativeDifference(stored, fresh.value[v]);
      if (difference <= kDerivedTolerance) continue;
      char relative[32];
      std::snprintf(relative, sizeof relative, "%.1E", difference);
      problems->push_back(where + ": " + kWhat[kind][v] + " " + Real(stored) + ", a fresh derivation gives " +
                          Real(fresh.value[v]) + " (relative difference " + relative + ")");
    }
  }
}

}  // namespace

bool DeriveScreeningFactors(const TableSet& set, const ListedNuclide& nuclide, ScreeningFactors* factors,
                            std::string* err) {
  const std::string who = Who(nuclide);
  if (!nuclide.hasIndex) {
    *err = who + ": no INDX.DAT record";
    return false;
  }
  const std::span<const uint8_t> record1 = RecordAt(set, Table::kTableL4, 1);
  if (record1.empty()) {
    *err = who + ": TABLEL4.DAT has no record 1 (the Level 4 parameters)";
    return false;
  }
  const Level4Parameters p = Level4ParametersFromRecord(DecodeParameterRecord(record1).value);

  std::vector<std::string> names;
  const int32_t header = nuclide.index[kIdxChain];
  if (!ReadChain(set, header, &names)) {
    *err = who + ": index number 13 = " + std::to_string(header) +
           " is not the header of a whole chain of 1 to " + std::to_string(kMaxChainMembers) +
           " members in TREE.DAT";
    return false;
  }
  const NameList list = ReadNameList(set);
  std::vector<PathwayMember> pathway(names.size());
  std::vector<FoodMember> food(names.size());
  for (size_t m = 0; m < names.size(); ++m) {
    std::string why;
    if (!ReadMember(set, list, names[m], &pathway[m], &food[m], &why)) {
      *err = who + ": chain member " + std::to_string(m + 1) + " (" + Trimmed(names[m]) + ", " +
             Where(Table::kTree, header + 1 + static_cast<int64_t>(m)) + ") " + why;
      return false;
    }
  }
  if (!Level4ChainIsSolvable(pathway, p) || !FoodChainIsSolvable(food, p)) {
    std::string halfLives;
    for (const PathwayMember& m : pathway) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%s%s %.6g days", halfLives.empty() ? "" : ", ", Trimmed(m.name).c_str(),
                    m.halfLife);
      halfLives += buf;
    }
    *err = who +
           ": its chain cannot be solved (a half-life that is not positive, or two equal "
           "removal constants): " +
           halfLives;
    return false;
  }

  // Member 1 inhales in its first form, the default.
  const ReceptorDoses receptor =
      ReceptorPathwayDoses(pathway, pathway[0].inhalationFactor, kUnitConcentrationReceptor, p);
  const IngestionDoses ingestion = IngestionDoseByFood(food, 0.0f, kUnitConcentrationFarms, p);
  const double level3 = receptor.immersion + receptor.inhalation + receptor.ground;
  const double vegetable = ingestion.vegetables;
  const double milkMeat = ingestion.milk + ingestion.meat;
  if (!FitsReal(level3) || !FitsReal(vegetable) || !FitsReal(milkMeat)) {
    *err = who + ": a derived factor is not a finite 4-byte real (" + Doses("immersion", receptor.immersion) +
           ", " + Doses("inhalation", receptor.inhalation) + ", " + Doses("ground", receptor.ground) + ", " +
           Doses("vegetables", vegetable) + ", " + Doses("milk and meat", milkMeat) + " mrem/yr per Ci/m3)";
    return false;
  }
  factors->level3 = static_cast<float>(level3);
  factors->vegetable = static_cast<float>(vegetable);
  factors->milkMeat = static_cast<float>(milkMeat);
  const double level2 = static_cast<double>(factors->level3) + factors->vegetable + factors->milkMeat;
  if (!FitsReal(level2)) {
    *err = who + ": the Level 2 factor " + Doses("", level2) + " is not a finite 4-byte real";
    return false;
  }
  factors->level2 = static_cast<float>(level2);
  return true;
}

bool DeriveScreeningRecords(const TableSet& set, DerivedRecords* records, std::vector<std::string>* errors) {
  *records = DerivedRecords();
  const size_t before = errors->size();
  for (const ListedNuclide& n : ListedNuclides(set)) {
    if (!n.hasIndex) continue;
    const int32_t r2 = n.index[kIdxTable2], r3 = n.index[kIdxTable3], r7 = n.index[kIdxTable7];
    if (r2 == 0 && r3 == 0 && r7 == 0) continue;
    ScreeningFactors f;
    std::string err;
    if (!DeriveScreeningFactors(set, n, &f, &err)) {
      errors->push_back(err);
      continue;
    }
    if (r2 != 0) AddRecord(&records->table2, Table::kTable2, r2, {n.name, {f.level2, 0}}, errors);
    if (r3 != 0) AddRecord(&records->table3, Table::kTable3, r3, {n.name, {f.level3, 0}}, errors);
    if (r7 != 0) {
      AddRecord(&records->table7, Table::kTable7, r7, {n.name, {f.vegetable, f.milkMeat}}, errors);
    }
  }
  return errors->size() == before;
}

bool RewriteFactorSource(Table table, std::string_view text, const DerivedRecords& records,
                         std::string* rewritten, std::vector<std::string>* errors) {
  const std::map<int64_t, DerivedRecord>& derived = RecordsOf(records, table);
  const std::string file = std::string(InfoOf(table).stem) + ".tbl";
  const int values = ValueCount(table);
  const size_t before = errors->size();
  std::map<int64_t, bool> seen;
  rewritten->clear();
  size_t start = 0;
  int lineNumber = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    const bool lastLine = end == std::string_view::npos;
    if (lastLine) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    ++lineNumber;
    const std::string at = file + ":" + std::to_string(lineNumber) + ": ";
    std::string out(line);

    std::vector<Token> tokens;
    std::string err;
    int32_t number = 0;
    if (!SplitLine(line, &tokens, &err)) {
      errors->push_back(at + err);
    } else if (!tokens.empty() && !tokens[0].quoted && ParseInteger(tokens[0].text, &number)) {
      const auto found = derived.find(number);
      if (found != derived.end()) {
        seen[number] = true;
        const auto spans = TokenSpans(line);
        if (tokens.size() >= 2 && !tokens[1].quoted && tokens[1].text == "raw") {
          errors->push_back(at + "record " + std::to_string(number) + " (" + Trimmed(found->second.name) +
                            ") is written raw; derive rewrites only NAME value lines");
        } else if (tokens.size() != static_cast<size_t>(2 + values) || spans.size() != tokens.size()) {
          errors->push_back(at + "record " + std::to_string(number) + " is not a '" +
                            std::string(RecordKindsOf(table).front().description) + "' line");
        } else if (LookupForm(tokens[1].text) != LookupForm(found->second.name)) {
          errors->push_back(at + "record " + std::to_string(number) + " holds the name " +
                            Trimmed(tokens[1].text) + ", but index numbers make it the record of " +
                            Trimmed(found->second.name));
        } else {
          std::map<size_t, std::string> replace;
          for (int v = 0; v < values; ++v) replace[2 + v] = Real(found->second.value[v]);
          out = ReplaceTokens(line, spans, replace);
        }
      }
    }
    *rewritten += out;
    if (lastLine) break;
    *rewritten += '\n';
    start = end + 1;
  }
  for (const auto& [record, d] : derived) {
    if (!seen.count(record)) {
      errors->push_back(file + ": no line for record " + std::to_string(record) + " (" + Trimmed(d.name) +
                        ")");
    }
  }
  return errors->size() == before;
}

bool DeriveSources(const std::string& srcDir, std::string* summary, std::vector<std::string>* errors) {
  TableSet set;
  if (!CompileSources(srcDir, &set, errors)) return false;
  DerivedRecords records;
  if (!DeriveScreeningRecords(set, &records, errors)) return false;

  std::vector<std::pair<std::string, std::string>> files;
  int changed = 0;
  bool ok = true;
  for (Table table : {Table::kTable2, Table::kTable3, Table::kTable7}) {
    const std::string name = std::string(InfoOf(table).stem) + ".tbl";
    std::string text, err, rewritten;
    if (!ReadText(fs::path(srcDir) / name, &text, &err)) {
      errors->push_back(err);
      ok = false;
      continue;
    }
    if (!RewriteFactorSource(table, text, records, &rewritten, errors) ||
        !VerifyRewrite(table, text, rewritten, RecordsOf(records, table), &changed, errors)) {
      ok = false;
      continue;
    }
    files.emplace_back(name, std::move(rewritten));
  }
  if (!ok) return false;
  std::string err;
  if (!WriteFilesAtomically(srcDir, files, &err)) {
    errors->push_back(err);
    return false;
  }
  *summary = "derived " + std::to_string(records.table2.size()) + " TABLE2, " +
             std::to_string(records.table3.size()) + " TABLE3 and " + std::to_string(records.table7.size()) +
             " TABLE7 records in " + srcDir + "; " + std::to_string(changed) + " value" +
             (changed == 1 ? "" : "s") + " changed";
  return true;
}

void CheckDerivedFactors(const TableSet& set, std::vector<std::string>* problems) {
  DerivedRecords records;
  DeriveScreeningRecords(set, &records, problems);
  CompareRecords(set, Table::kTable2, records.table2, problems);
  CompareRecords(set, Table::kTable3, records.table3, problems);
  CompareRecords(set, Table::kTable7, records.table7, problems);
}

}  // namespace talven
