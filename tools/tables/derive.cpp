#include "tools/tables/derive.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>

#include "physics/decay_chain.h"
#include "physics/deposition.h"
#include "physics/food_chain.h"
#include "physics/level4_parameters.h"
#include "physics/level4_pathways.h"
#include "tools/tables/chain_numerics.h"
#include "tools/tables/compile.h"
#include "tools/tables/import_writer.h"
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

}  // namespace

bool ReadModelMember(const TableSet& set, const NameList& list, const std::string& name,
                     PathwayMember* pathway, FoodMember* food, std::string* err) {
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

namespace {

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

bool ReadNuclideModel(const TableSet& set, const ListedNuclide& nuclide, NuclideModel* model,
                      std::string* err) {
  const std::string who = Who(nuclide);
  model->who = who;
  if (!nuclide.hasIndex) {
    *err = who + ": no INDX.DAT record";
    return false;
  }
  const std::span<const uint8_t> record1 = RecordAt(set, Table::kTableL4, 1);
  if (record1.empty()) {
    *err = who + ": TABLEL4.DAT has no record 1 (the Level 4 parameters)";
    return false;
  }
  model->p = Level4ParametersFromRecord(DecodeParameterRecord(record1).value);

  std::vector<std::string> names;
  const int32_t header = nuclide.index[kIdxChain];
  if (!ReadChain(set, header, &names)) {
    *err = who + ": index number 13 = " + std::to_string(header) +
           " is not the header of a whole chain of 1 to " + std::to_string(kMaxChainMembers) +
           " members in TREE.DAT";
    return false;
  }
  const NameList list = ReadNameList(set);
  model->pathway.assign(names.size(), PathwayMember());
  model->food.assign(names.size(), FoodMember());
  for (size_t m = 0; m < names.size(); ++m) {
    std::string why;
    if (!ReadModelMember(set, list, names[m], &model->pathway[m], &model->food[m], &why)) {
      *err = who + ": chain member " + std::to_string(m + 1) + " (" + Trimmed(names[m]) + ", " +
             Where(Table::kTree, header + 1 + static_cast<int64_t>(m)) + ") " + why;
      return false;
    }
  }
  if (!Level4ChainIsSolvable(model->pathway, model->p) || !FoodChainIsSolvable(model->food, model->p)) {
    std::string halfLives;
    for (const PathwayMember& m : model->pathway) {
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
  return true;
}

namespace {

// The TABLE3 factor at a receptor travel time: immersion + inhalation +
// ground per unit air concentration, member 1 inhaling in its first form.
double ReceptorFactorAt(const NuclideModel& model, double days) {
  ReceptorInput receptor = kUnitConcentrationReceptor;
  receptor.travelTime = static_cast<float>(days);
  const ReceptorDoses d =
      ReceptorPathwayDoses(model.pathway, model.pathway[0].inhalationFactor, receptor, model.p);
  return d.immersion + d.inhalation + d.ground;
}

struct FoodFactors {
  double vegetable = 0;
  double milkMeat = 0;
};

// The TABLE7 factors with all three farms at a travel time.
FoodFactors FoodFactorsAt(const NuclideModel& model, double days) {
  FarmInputs farms = kUnitConcentrationFarms;
  const float t = static_cast<float>(days);
  farms.vegetables.travelTime = farms.milk.travelTime = farms.meat.travelTime = t;
  const IngestionDoses d = IngestionDoseByFood(model.food, 0.0f, farms, model.p);
  return {d.vegetables, d.milk + d.meat};
}

// The factors along the travel times, for the search of their maxima.
// Every step of the model after the transport is linear in the activities
// that reach the receptor or the farm, X = SolveChain(A = (1, 0, ..., 0),
// T = t), and a unit activity of member m alone there gives the factors of
// the chain that starts at m (at no travel time, member m inhaling in its
// first form): so the factors at t are the sum over m of X_m(t) x those of
// member m, for the price of one chain solution. Tritium and carbon
// members follow specific-activity food models that do not depend on X; the
// food of a chain with one is evaluated directly.
class FactorsAlongTheWay {
 public:
  explicit FactorsAlongTheWay(const NuclideModel& model) : model_(model) {
    const size_t n = model.food.size();
    linearFood_ = true;
    for (const FoodMember& m : model.food) {
      linearFood_ = linearFood_ && !IsTritium(m.name) && !IsCarbon(m.name);
    }
    for (size_t m = 0; m < n; ++m) {
      lambda_[m] = DecayConstant(model.pathway[m].halfLife);
      const auto pathway = std::span<const PathwayMember>(model.pathway).subspan(m);
      const ReceptorDoses r =
          ReceptorPathwayDoses(pathway, pathway[0].inhalationFactor, kUnitConcentrationReceptor, model.p);
      receptor_[m] = r.immersion + r.inhalation + r.ground;
      if (!linearFood_) continue;
      const IngestionDoses d = IngestionDoseByFood(std::span<const FoodMember>(model.food).subspan(m), 0.0f,
                                                   kUnitConcentrationFarms, model.p);
      vegetable_[m] = d.vegetables;
      milkMeat_[m] = d.milk + d.meat;
    }
  }

  double Receptor(double days) const { return Sum(receptor_, Transported(days)); }

  FoodFactors Food(double days) const {
    if (!linearFood_) return FoodFactorsAt(model_, days);
    const ChainVector x = Transported(days);
    return {Sum(vegetable_, x), Sum(milkMeat_, x)};
  }

 private:
  ChainVector Transported(double days) const {
    ChainVector unit{};
    unit[0] = 1.0;
    return SolveChain(static_cast<int>(model_.pathway.size()), lambda_, lambda_, unit, ChainVector{},
                      static_cast<float>(days));
  }

  double Sum(const ChainVector& perMember, const ChainVector& x) const {
    double sum = 0.0;
    for (size_t m = 0; m < model_.pathway.size(); ++m) sum += x[m] * perMember[m];
    return sum;
  }

  const NuclideModel& model_;
  bool linearFood_ = false;
  ChainVector lambda_{}, receptor_{}, vegetable_{}, milkMeat_{};
};

// The factors rounded to 4-byte reals, TABLE2 their sum; false with *err
// when one is not a finite 4-byte real.
bool ToFactors(const std::string& who, double level3, double vegetable, double milkMeat,
               ScreeningFactors* factors, std::string* err) {
  if (!FitsReal(level3) || !FitsReal(vegetable) || !FitsReal(milkMeat)) {
    *err = who + ": a derived factor is not a finite 4-byte real (" + Doses("receptor", level3) + ", " +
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

// A largest value and the travel time it was found at.
struct Maximum {
  double value = 0;
  double at = 0;  // [days]
};

// The travel times searched over [0, tMax]: 0, then kGridPointsPerDecade
// times per decade from a tenth of the chain's shortest half-life (or tMax
// when that is shorter) up to tMax, so that a daughter that lives a
// microsecond has its peak on the grid as much as one that lives an hour.
std::vector<double> GridTimes(double tMax, double shortestHalfLife) {
  std::vector<double> times = {0.0};
  const double first = std::min(tMax, 0.1 * shortestHalfLife);
  if (!(first > 0.0)) {
    times.push_back(tMax);
    return times;
  }
  const int steps = std::max(1, static_cast<int>(std::ceil(std::log10(tMax / first) * kGridPointsPerDecade)));
  for (int k = 0; k <= steps; ++k)
    times.push_back(first * std::pow(tMax / first, static_cast<double>(k) / steps));
  times.back() = tMax;
  return times;
}

// The largest of a function f over the grid times, refined by a
// golden-section search of f between the neighbours of the best grid
// time. A value that is not a number wins, so that it reaches the
// finiteness check.
template <typename F>
Maximum Largest(F f, const std::vector<double>& times) {
  Maximum best{f(times[0]), times[0]};
  size_t bestAt = 0;
  for (size_t k = 1; k < times.size() && !std::isnan(best.value); ++k) {
    const double value = f(times[k]);
    if (value > best.value || std::isnan(value)) {
      best = {value, times[k]};
      bestAt = k;
    }
  }
  if (std::isnan(best.value)) return best;
  auto consider = [&best](double t, double value) {
    if (value > best.value || std::isnan(value)) best = {value, t};
  };
  const double golden = (std::sqrt(5.0) - 1.0) / 2.0;
  double low = times[bestAt == 0 ? 0 : bestAt - 1];
  double high = times[std::min(bestAt + 1, times.size() - 1)];
  double a = high - golden * (high - low), b = low + golden * (high - low);
  double fa = f(a), fb = f(b);
  consider(a, fa);
  consider(b, fb);
  for (int i = 0; i < kGoldenSectionSteps; ++i) {
    if (fa >= fb) {
      high = b;
      b = a;
      fb = fa;
      a = high - golden * (high - low);
      fa = f(a);
      consider(a, fa);
    } else {
      low = a;
      a = b;
      fa = fb;
      b = low + golden * (high - low);
      fb = f(b);
      consider(b, fb);
    }
  }
  return best;
}

double ShortestHalfLife(const NuclideModel& model) {
  double shortest = HUGE_VAL;
  for (const PathwayMember& m : model.pathway) shortest = std::min(shortest, m.halfLife);
  return shortest;
}

// The factors multiplied by k, each rounded to a 4-byte real, TABLE2 the
// sum of the other three.
ScreeningFactors Scaled(const ScreeningFactors& f, double k) {
  ScreeningFactors s;
  s.level3 = static_cast<float>(k * f.level3);
  s.vegetable = static_cast<float>(k * f.vegetable);
  s.milkMeat = static_cast<float>(k * f.milkMeat);
  s.level2 = static_cast<float>(static_cast<double>(s.level3) + s.vegetable + s.milkMeat);
  return s;
}

}  // namespace

double MaxReceptorTravelDays() { return kMaxReceptorDistance / static_cast<double>(kMinWindSpeed) / 86400.0; }

double MaxFarmTravelDays() { return kMaxFarmDistance / static_cast<double>(kMinWindSpeed) / 86400.0; }

bool DeriveFactorsAt(const TableSet& set, const ListedNuclide& nuclide, double receptorTravelDays,
                     double farmTravelDays, ScreeningFactors* factors, std::string* err) {
  NuclideModel model;
  if (!ReadNuclideModel(set, nuclide, &model, err)) return false;
  const FoodFactors food = FoodFactorsAt(model, farmTravelDays);
  return ToFactors(model.who, ReceptorFactorAt(model, receptorTravelDays), food.vegetable, food.milkMeat,
                   factors, err);
}

bool DeriveBoundingFactors(const TableSet& set, const ListedNuclide& nuclide, BoundingFactors* bounding,
                           std::string* err) {
  NuclideModel model;
  if (!ReadNuclideModel(set, nuclide, &model, err)) return false;
  // The maxima are found on the grid and refined; each factor is then the
  // model's own value at the time found.
  const FactorsAlongTheWay along(model);
  const double shortest = ShortestHalfLife(model);
  const std::vector<double> receptorTimes = GridTimes(MaxReceptorTravelDays(), shortest);
  const std::vector<double> farmTimes = GridTimes(MaxFarmTravelDays(), shortest);
  Maximum level3 = Largest([&](double t) { return along.Receptor(t); }, receptorTimes);
  Maximum vegetable = Largest([&](double t) { return along.Food(t).vegetable; }, farmTimes);
  Maximum milkMeat = Largest([&](double t) { return along.Food(t).milkMeat; }, farmTimes);
  level3.value = ReceptorFactorAt(model, level3.at);
  vegetable.value = FoodFactorsAt(model, vegetable.at).vegetable;
  milkMeat.value = FoodFactorsAt(model, milkMeat.at).milkMeat;
  bounding->receptorDays = level3.at;
  bounding->vegetableDays = vegetable.at;
  bounding->milkMeatDays = milkMeat.at;
  return ToFactors(model.who, level3.value, vegetable.value, milkMeat.value, &bounding->factors, err);
}

ScreeningFactors ApplyRegulationFloor(const ScreeningFactors& factors, float concentrationLimit,
                                      double* floor) {
  *floor = 1.0;
  if (!(concentrationLimit > 0.0f)) return factors;
  const double limit = concentrationLimit;
  if (!(factors.level2 > 0.0f)) {
    // Nothing to multiply (a nuclide whose coefficients are all 0): the
    // receptor factor carries the floor alone.
    *floor = HUGE_VAL;
    ScreeningFactors floored;
    floored.level3 = floored.level2 = static_cast<float>(kFloorDose / limit);
    while (limit * floored.level3 < kFloorDose) {
      floored.level3 = floored.level2 = std::nextafter(floored.level3, HUGE_VALF);
    }
    return floored;
  }
  double k = (kFloorDose / limit) / factors.level2;
  if (k <= 1.0) return factors;
  ScreeningFactors scaled = Scaled(factors, k);
  // Rounding the scaled factors may leave C x TABLE2 a unit of the last
  // place short of 10; a few steps of 2^-23 up restore it.
  for (int i = 0; i < 64 && limit * scaled.level2 < kFloorDose; ++i) {
    k *= 1.0 + 0x1p-23;
    scaled = Scaled(factors, k);
  }
  *floor = k;
  return scaled;
}

bool DeriveScreeningFactors(const TableSet& set, const ListedNuclide& nuclide, DerivedFactors* derived,
                            std::string* err) {
  *derived = DerivedFactors();
  if (!DeriveBoundingFactors(set, nuclide, &derived->bounding, err)) return false;
  const int32_t record = nuclide.index[kIdxConcentrationLimit];
  if (record != 0) {
    const std::span<const uint8_t> limit = RecordAt(set, Table::kXmptCon, record);
    if (limit.empty()) {
      *err =
          Who(nuclide) + ": index number 14 = " + std::to_string(record) + " is not a record of XMPTCON.DAT";
      return false;
    }
    derived->concentrationLimit = DecodeFactorRecord(limit).value;
  }
  derived->shipped =
      ApplyRegulationFloor(derived->bounding.factors, derived->concentrationLimit, &derived->floor);
  return true;
}

bool DeriveScreeningRecords(const TableSet& set, DerivedRecords* records, std::vector<std::string>* errors) {
  *records = DerivedRecords();
  const size_t before = errors->size();
  for (const ListedNuclide& n : ListedNuclides(set)) {
    if (!n.hasIndex) continue;
    const int32_t r2 = n.index[kIdxTable2], r3 = n.index[kIdxTable3], r7 = n.index[kIdxTable7];
    if (r2 == 0 && r3 == 0 && r7 == 0) continue;
    DerivedFactors derived;
    std::string err;
    if (!DeriveScreeningFactors(set, n, &derived, &err)) {
      errors->push_back(err);
      continue;
    }
    const ScreeningFactors& f = derived.shipped;
    if (derived.concentrationLimit > 0.0f) {
      records->floors.push_back(
          {Trimmed(n.name), derived.concentrationLimit,
           static_cast<double>(derived.concentrationLimit) * derived.bounding.factors.level2, derived.floor});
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

std::string FloorNotes(const std::vector<FloorEntry>& floors) {
  auto figure = [](double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", value);
    return std::string(buf);
  };
  std::string out = std::string(kFloorSectionHeading) +
                    "\n\n"
                    "Written by `talven-tables derive` (the rule is in PROVENANCE.md). For each\n"
                    "name of XMPTCON with Level 2 and 3 factors: C, its concentration in the\n"
                    "regulation's table; the Level 2 dose at C with the factors the model gives\n"
                    "(the bounding factors, before the floor); and k, by which its TABLE2, TABLE3\n"
                    "and TABLE7 factors are multiplied so that C x TABLE2 is at least 10 mrem/yr\n"
                    "(1: the model's factors are kept).\n\n";
  struct Bin {
    const char* what;
    double above, upTo;
    int count;
  };
  Bin bins[] = {{"k = 1", 0, 1, 0},        {"1 < k <= 2", 1, 2, 0},       {"2 < k <= 5", 2, 5, 0},
                {"5 < k <= 10", 5, 10, 0}, {"10 < k <= 100", 10, 100, 0}, {"k > 100", 100, DBL_MAX, 0}};
  std::vector<double> raised;
  const FloorEntry* largest = nullptr;
  int zero = 0;
  for (const FloorEntry& f : floors) {
    if (std::isinf(f.floor)) {
      ++zero;
      continue;
    }
    for (Bin& b : bins) {
      if (f.floor > b.above && f.floor <= b.upTo) {
        ++b.count;
        break;
      }
    }
    if (f.floor > 1) raised.push_back(f.floor);
    if (!largest || f.floor > largest->floor) largest = &f;
  }
  std::sort(raised.begin(), raised.end());
  out += "- Names: " + std::to_string(floors.size()) + "\n";
  for (const Bin& b : bins) out += "- " + std::string(b.what) + ": " + std::to_string(b.count) + "\n";
  out += "- All factors 0, TABLE3 = TABLE2 = 10 / C: " + std::to_string(zero) + "\n";
  if (!raised.empty()) {
    const size_t n = raised.size();
    const double median = n % 2 ? raised[n / 2] : 0.5 * (raised[n / 2 - 1] + raised[n / 2]);
    out += "- Median k of the names raised: " + figure(median) + "; largest: " + figure(largest->floor) +
           " (" + largest->name + ")\n";
  }
  out +=
      "\n| name | C [Ci/m3] | Level 2 dose at C before the floor [mrem/yr] | k |\n"
      "| --- | --- | --- | --- |\n";
  for (const FloorEntry& f : floors) {
    out += "| " + f.name + " | " + Real(f.limit) + " | " + figure(f.unflooredDose) + " | " +
           (f.floor == 1          ? std::string("1")
            : std::isinf(f.floor) ? std::string("all 0: 10 / C")
                                  : figure(f.floor)) +
           " |\n";
  }
  return out;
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
  // The import notes end with the floor section, which is rewritten.
  const fs::path notesPath = fs::path(srcDir) / "IMPORT-NOTES.md";
  if (fs::exists(notesPath)) {
    std::string notes, err;
    const std::string heading = "\n" + std::string(kFloorSectionHeading) + "\n";
    if (!ReadText(notesPath, &notes, &err)) {
      errors->push_back(err);
      ok = false;
    } else if (const size_t at = notes.find(heading); at == std::string::npos) {
      errors->push_back(notesPath.string() + ": no section \"" + std::string(kFloorSectionHeading) +
                        "\" to write the floors into (import again)");
      ok = false;
    } else {
      files.emplace_back("IMPORT-NOTES.md", notes.substr(0, at + 1) + FloorNotes(records.floors));
    }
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
  // The floor itself, on the stored values.
  for (const ListedNuclide& n : ListedNuclides(set)) {
    if (!n.hasIndex || n.index[kIdxTable2] == 0 || n.index[kIdxConcentrationLimit] == 0) continue;
    const std::span<const uint8_t> factor = RecordAt(set, Table::kTable2, n.index[kIdxTable2]);
    const std::span<const uint8_t> limit = RecordAt(set, Table::kXmptCon, n.index[kIdxConcentrationLimit]);
    if (factor.empty() || limit.empty()) continue;  // reported by the table check
    const float c = DecodeFactorRecord(limit).value, level2 = DecodeFactorRecord(factor).value;
    if (static_cast<double>(c) * level2 >= kFloorDose) continue;
    char dose[32];
    std::snprintf(dose, sizeof dose, "%.6g", static_cast<double>(c) * level2);
    problems->push_back(Who(n) + ": at its XMPTCON.DAT concentration " + Real(c) +
                        " Ci/m3 the TABLE2 factor " + Real(level2) + " gives " + dose + " mrem/yr, below 10");
  }
}

}  // namespace talven
