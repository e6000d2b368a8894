#include "tools/tables/import_dataset.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "dose/decay_chain.h"
#include "tools/tables/source_layout.h"
#include "tools/tables/source_text.h"
#include "tools/tables/table_set.h"

namespace talven {

namespace {

constexpr char kNoCoefficientClass = '-';  // form record of a name without inhalation data

std::string Real(float value) { return FormatReal(std::bit_cast<uint32_t>(value)); }

// "%.4g"-style text of a figure for comments.
std::string Figure(double value) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.6g", value);
  return buf;
}

std::string Pad(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string RightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

bool IsNobleElement(const std::string& element) {
  static const std::set<std::string> kNoble = {"HE", "NE", "AR", "KR", "XE", "RN"};
  return kNoble.count(element) != 0;
}

std::string UpperElement(const std::string& element) {
  std::string e = element;
  for (char& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return e;
}

// ---- Level 4 parameters --------------------------------------------------

// Which way each parameter makes the screening dose larger, and so which
// value of a pair of sources is the conservative one.
enum class Larger { kValue, kSmaller };
struct ParameterRule {
  const char* name;
  Larger conservative;
  const char* why;
};
constexpr ParameterRule kParameterRules[kParameterCount] = {
    {"RMCONR", Larger::kSmaller, "less removal keeps more activity in the soil"},
    {"DEPTIM", Larger::kValue, "a longer buildup puts more activity in the soil"},
    {"VDEPN", Larger::kValue, "faster deposition puts more on the ground"},
    {"VDEPI", Larger::kValue, "faster deposition puts more on the ground"},
    {"VDEPP", Larger::kValue, "faster deposition puts more on the ground"},
    {"FRVEG", Larger::kValue, "more of the deposit is held on the crop"},
    {"FRMLK", Larger::kValue, "more of the deposit is held on the forage"},
    {"FRMEA", Larger::kValue, "more of the deposit is held on the forage"},
    {"TWEATH", Larger::kValue, "slower weathering keeps more on the plants"},
    {"TEVEG", Larger::kValue, "a longer exposure period builds up more on the plants"},
    {"TEMLK", Larger::kValue, "a longer exposure period builds up more on the plants"},
    {"TEMEA", Larger::kValue, "a longer exposure period builds up more on the plants"},
    {"YVEG", Larger::kSmaller, "a smaller yield concentrates the deposit"},
    {"YMLK", Larger::kSmaller, "a smaller yield concentrates the deposit"},
    {"YMEA", Larger::kSmaller, "a smaller yield concentrates the deposit"},
    {"PVEG", Larger::kSmaller, "a thinner root zone concentrates the soil activity"},
    {"PMLK", Larger::kSmaller, "a thinner root zone concentrates the soil activity"},
    {"PMEA", Larger::kSmaller, "a thinner root zone concentrates the soil activity"},
    {"QMLK", Larger::kValue, "a cow eating more feed takes in more activity"},
    {"QMEA", Larger::kValue, "an animal eating more feed takes in more activity"},
    {"QWMLK", Larger::kSmaller, "less drinking water dilutes tritium less"},
    {"QWMEA", Larger::kSmaller, "less drinking water dilutes tritium less"},
    {"CH20", Larger::kSmaller, "less water in air raises the tritium specific activity"},
    {"CCARB", Larger::kSmaller, "less carbon in air raises the carbon-14 specific activity"},
    {"FHVEG", Larger::kValue, "more hydrogen in food carries more tritium"},
    {"FHMEAT", Larger::kValue, "more hydrogen in food carries more tritium"},
    {"FHMILK", Larger::kValue, "more hydrogen in food carries more tritium"},
    {"FHFEED", Larger::kValue, "more hydrogen in feed carries more tritium"},
    {"FCVEG", Larger::kValue, "more carbon in food carries more carbon-14"},
    {"FCMEAT", Larger::kValue, "more carbon in food carries more carbon-14"},
    {"FCMILK", Larger::kValue, "more carbon in food carries more carbon-14"},
    {"CVEG1", Larger::kValue, "eating more takes in more"},
    {"CMILK1", Larger::kValue, "drinking more takes in more"},
    {"CMEAT1", Larger::kValue, "eating more takes in more"},
    {"BREATH", Larger::kValue, "breathing more takes in more"},
    {"DELVEG", Larger::kSmaller, "a shorter delay leaves less time for decay"},
    {"DELMLK", Larger::kSmaller, "a shorter delay leaves less time for decay"},
    {"DELMEA", Larger::kSmaller, "a shorter delay leaves less time for decay"},
    {"RAINRT", Larger::kValue, "more rain washes more out of the plume"},
};

bool IsRecalled(const std::string& status) { return status.rfind("recalled", 0) == 0; }

bool BuildParameters(const RefData& data, ImportedDataset* dataset, std::string* err) {
  if (data.parameters.size() != static_cast<size_t>(kParameterCount)) {
    *err = "params/level4.tsv: " + std::to_string(data.parameters.size()) +
           " parameters, " + std::to_string(kParameterCount) + " needed";
    return false;
  }
  for (int k = 0; k < kParameterCount; ++k) {
    const ParameterRow& row = data.parameters[static_cast<size_t>(k)];
    const ParameterRule& rule = kParameterRules[k];
    if (row.name != ParameterNames()[static_cast<size_t>(k)] || row.name != rule.name) {
      *err = "params/level4.tsv:" + std::to_string(row.line) + ": parameter " +
             std::to_string(k + 1) + " is " + row.name + ", expected " + rule.name;
      return false;
    }
    ImportedParameter p;
    p.name = row.name;
    p.unit = row.unit;
    double value = row.value;
    bool altKept = false;
    if (row.alt) {
      double alt = *row.alt;
      if (row.altBasis.rfind("m/s", 0) == 0) alt *= 86400.0;  // deposition velocity
      const bool altBetter = rule.conservative == Larger::kValue ? alt > value : alt < value;
      if (altBetter) {
        value = alt;
        altKept = true;
      }
    }
    p.value = static_cast<float>(value);
    p.recalledUsed = IsRecalled(altKept ? row.altStatus : row.status);
    p.recalledInvolved = IsRecalled(row.status) || (row.alt && IsRecalled(row.altStatus));
    p.comment = "[" + row.unit + "] " +
                (altKept ? "second value of level4.tsv:" : "value of level4.tsv:") +
                std::to_string(row.line) + " (" + (altKept ? row.altStatus : row.status) + ")";
    if (row.alt) {
      p.comment += altKept ? "; first value " + Figure(row.value) + " (" + row.status + ") not kept"
                           : "; second value " + Figure(*row.alt) + " (" + row.altStatus + ")" +
                                 (*row.alt == row.value ? " the same" : " not kept");
      p.comment += std::string("; larger dose with the ") +
                   (rule.conservative == Larger::kValue ? "larger" : "smaller") + " value: " +
                   rule.why;
    }
    dataset->parameters.push_back(std::move(p));
  }
  return true;
}

// ---- Element transfer factors --------------------------------------------

// Chemical analogues for elements the transfer-factor compilation has no
// value for.
struct Analogue {
  const char* element;
  const char* analogue;
  const char* why;
};
constexpr Analogue kAnalogues[] = {
    {"LI", "NA", "alkali metal"},         {"O", "N", "light gas-forming element"},
    {"AL", "GA", "group 13"},             {"TI", "ZR", "group 4"},
    {"V", "NB", "group 5"},               {"GE", "SN", "group 14"},
    {"TM", "CE", "lanthanide"},           {"YB", "CE", "lanthanide"},
    {"LU", "CE", "lanthanide"},           {"PT", "PD", "group 10"},
    {"AT", "I", "halogen"},               {"FR", "CS", "alkali metal"},
    {"BK", "AM", "actinide"},             {"ES", "AM", "actinide"},
    {"FM", "AM", "actinide"},             {"MD", "AM", "actinide"},
};

const Analogue* AnalogueOf(const std::string& element) {
  for (const Analogue& a : kAnalogues) {
    if (element == a.element) return &a;
  }
  return nullptr;
}

struct CropValue {
  double value = 0;  // fresh weight
  std::string how;
};

// The fresh-weight vegetable factor of the diet: the consumption-weighted
// mean over leafy vegetables, other (root) vegetables, fruit and grain of
// each crop's dry-weight factor times its dry fraction. A crop without a
// factor of its own takes the leafy one. None without a leafy factor.
std::optional<CropValue> VegetableFactor(const ElementRow& row) {
  if (!row.bv) return std::nullopt;
  struct Crop {
    std::optional<double> dry;
    double fraction;
    double diet;
    const char* name;
  };
  const Crop crops[] = {{row.bv, kDryFractionLeafy, kDietLeafy, "leafy"},
                        {row.bvRoot, kDryFractionOtherVegetables, kDietOtherVegetables, "root"},
                        {row.bvFruit, kDryFractionFruit, kDietFruit, "fruit"},
                        {row.bvGrain, kDryFractionGrain, kDietGrain, "grain"}};
  double sum = 0, diet = 0;
  std::string how = "veg diet mean of dry";
  for (const Crop& c : crops) {
    const double dry = c.dry.value_or(*row.bv);
    sum += c.diet * dry * c.fraction;
    diet += c.diet;
    how += std::string(" ") + c.name + " " + Figure(dry) + (c.dry ? "" : " (as leafy)");
  }
  return CropValue{sum / diet, how};
}

bool TransferFactors(const RefData& data, const std::string& symbol, int depth,
                     ImportedTransfer* t, std::string* err) {
  t->symbol = symbol;
  if (IsNobleElement(symbol)) {
    t->comment = "noble gas: not taken up by plants or animals";
    return true;
  }
  const auto found = data.elements.find(symbol);
  const ElementRow* row = found == data.elements.end() ? nullptr : &found->second;
  if (row) t->z = row->z;
  if (symbol == "H" || symbol == "C") {
    // Tritium and carbon members use the specific-activity models, which
    // read no transfer factor; the element's own figures are kept where
    // the compilation has them.
    const std::optional<CropValue> veg = row ? VegetableFactor(*row) : std::nullopt;
    t->vegetable = veg ? static_cast<float>(veg->value) : 0.0f;
    t->forage = row && row->bf ? static_cast<float>(*row->bf * kDryFractionForage) : 0.0f;
    t->milk = row && row->fm ? static_cast<float>(*row->fm) : 0.0f;
    t->meat = row && row->ff ? static_cast<float>(*row->ff) : 0.0f;
    t->comment = "not read by the model (" + std::string(symbol == "H" ? "tritium" : "carbon") +
                 " specific-activity model); the compilation's own figures, 0 where it has none";
    return true;
  }
  const Analogue* analogue = AnalogueOf(symbol);
  ImportedTransfer like;
  const bool needsAnalogue = !row || !VegetableFactor(*row) || !(row->fm || row->altFm) ||
                             !(row->ff || row->altFf);
  if (needsAnalogue) {
    if (!analogue || depth > 0) {
      *err = "transfer/elements.tsv: element " + symbol +
             " lacks transfer factors and has no chemical analogue";
      return false;
    }
    if (!TransferFactors(data, analogue->analogue, depth + 1, &like, err)) return false;
  }
  const std::string from = analogue ? std::string(analogue->analogue) + " (" + analogue->why + ")"
                                    : std::string();
  std::vector<std::string> parts;
  // Vegetables.
  if (const std::optional<CropValue> veg = row ? VegetableFactor(*row) : std::nullopt) {
    t->vegetable = static_cast<float>(veg->value);
    parts.push_back(veg->how);
  } else {
    t->vegetable = like.vegetable;
    parts.push_back("veg as " + from);
    t->fallbacks.push_back("vegetables: value of " + from);
  }
  // Dry forage, as fresh forage.
  if (row && row->bf) {
    t->forage = static_cast<float>(*row->bf * kDryFractionForage);
    parts.push_back("forage " + Figure(*row->bf) + " dry x " + Figure(kDryFractionForage));
  } else if (row && row->bv) {
    t->forage = static_cast<float>(*row->bv * kDryFractionForage);
    parts.push_back("forage = leafy " + Figure(*row->bv) + " dry x " + Figure(kDryFractionForage));
    t->fallbacks.push_back("forage: no forage factor, the leafy vegetable factor (dry) taken");
  } else {
    t->forage = like.forage;
    parts.push_back("forage as " + from);
    t->fallbacks.push_back("forage: value of " + from);
  }
  // Milk and meat.
  struct Animal {
    const char* name;
    std::optional<double> own, alt;
    float like;
    float* out;
  };
  Animal animals[] = {{"milk", row ? row->fm : std::nullopt, row ? row->altFm : std::nullopt,
                       like.milk, &t->milk},
                      {"meat", row ? row->ff : std::nullopt, row ? row->altFf : std::nullopt,
                       like.meat, &t->meat}};
  for (Animal& a : animals) {
    if (a.own) {
      *a.out = static_cast<float>(*a.own);
      parts.push_back(std::string(a.name) + " " + Figure(*a.own));
    } else if (a.alt) {
      *a.out = static_cast<float>(*a.alt);
      parts.push_back(std::string(a.name) + " " + Figure(*a.alt) + " NUREG/CR-5512");
      t->fallbacks.push_back(std::string(a.name) + ": the NUREG/CR-5512 value");
    } else {
      *a.out = a.like;
      parts.push_back(std::string(a.name) + " as " + from);
      t->fallbacks.push_back(std::string(a.name) + ": value of " + from);
    }
  }
  for (const std::string& p : parts) t->comment += (t->comment.empty() ? "" : "; ") + p;
  if (row) t->comment += "; elements.tsv:" + std::to_string(row->line);
  return true;
}

// ---- Nuclides --------------------------------------------------------------

struct Selection {
  std::map<std::string, const DecayNuclide*> decay;  // every listed name
  std::set<std::string> initial;                     // listed for their own sake
};

bool HasInhalation(const RefData& d, const std::string& n) { return d.inhalation.count(n) != 0; }
bool HasIngestion(const RefData& d, const std::string& n) { return d.ingestion.count(n) != 0; }
bool HasImmersion(const RefData& d, const std::string& n) { return d.submersion.count(n) != 0; }
bool HasGround(const RefData& d, const std::string& n) { return d.ground.count(n) != 0; }

// Complete: data for every pathway. A noble gas has no internal
// coefficients in the sources (its dose is external), so immersion and
// ground make it complete.
bool IsComplete(const RefData& d, const DecayNuclide& n) {
  if (!HasImmersion(d, n.name) || !HasGround(d, n.name)) return false;
  if (IsNobleElement(UpperElement(n.element))) return true;
  return HasInhalation(d, n.name) && HasIngestion(d, n.name);
}

float StoredHalfLife(const DecayNuclide& n) {
  return static_cast<float>(n.halfLifeDays / kTableDaysPerYear);
}

// The linear chain of a nuclide by the chain rules, before any numerical
// shortening.
ImportedChain BuildChain(const RefData& data, const DecayNuclide& first) {
  ImportedChain chain;
  std::vector<float> halfLives = {StoredHalfLife(first)};
  chain.members.push_back(first.name);
  const DecayNuclide* current = &first;
  while (true) {
    if (chain.members.size() == static_cast<size_t>(kMaxChainMembers)) {
      chain.end = "19 members";
      break;
    }
    const DecayBranch* best = nullptr;
    for (const DecayBranch& b : current->branches) {
      if (b.status == "radioactive" && (!best || b.fraction > best->fraction)) best = &b;
    }
    if (!best) {
      chain.end = current->name + " has no radioactive daughter";
      break;
    }
    if (best->fraction < kMinorBranchThreshold) {
      chain.end = current->name + " -> " + best->daughter + " branch " + Figure(best->fraction) +
                  " below " + Figure(kMinorBranchThreshold);
      break;
    }
    const DecayNuclide& next = data.nuclides.at(best->daughter);
    const float h = StoredHalfLife(next);
    if (std::find(halfLives.begin(), halfLives.end(), h) != halfLives.end()) {
      chain.end = "before " + next.name + ": its decay constant equals a member's";
      break;
    }
    chain.members.push_back(next.name);
    chain.fractions.push_back(best->fraction);
    halfLives.push_back(h);
    current = &next;
  }
  chain.builtMembers = static_cast<int>(chain.members.size());
  return chain;
}

void SelectNames(const RefData& data, Selection* sel) {
  for (const auto& [name, n] : data.nuclides) {
    const bool wanted = IsComplete(data, n) || name == "N-13" || name == "O-15" ||
                        (UpperElement(n.element) == "RN" && HasImmersion(data, name));
    if (wanted) {
      sel->initial.insert(name);
      sel->decay.emplace(name, &n);
    }
  }
  std::vector<std::string> todo(sel->initial.begin(), sel->initial.end());
  while (!todo.empty()) {
    const std::string name = todo.back();
    todo.pop_back();
    for (const std::string& m : BuildChain(data, *sel->decay.at(name)).members) {
      if (sel->decay.emplace(m, &data.nuclides.at(m)).second) todo.push_back(m);
    }
  }
}

std::string Lines(size_t line) { return std::to_string(line); }

void FillFactors(const RefData& data, ImportedNuclide* n) {
  const std::string& name = n->name;
  n->hasInhalation = HasInhalation(data, name);
  n->hasIngestion = HasIngestion(data, name);
  n->hasImmersion = HasImmersion(data, name);
  n->hasGround = HasGround(data, name);
  // Inhalation forms: every row, the largest coefficient first (the
  // default), the others in source order.
  if (n->hasInhalation) {
    const std::vector<InhalationRow>& rows = data.inhalation.at(name);
    size_t largest = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
      if (rows[i].svPerBq > rows[largest].svPerBq) largest = i;
    }
    std::vector<size_t> order = {largest};
    for (size_t i = 0; i < rows.size(); ++i) {
      if (i != largest) order.push_back(i);
    }
    for (size_t i : order) {
      const InhalationRow& r = rows[i];
      ImportedForm f;
      f.factor = static_cast<float>(r.svPerBq * kMremPerCiPerSvPerBq);
      f.absorptionClass = r.absorptionClass;
      f.isDefault = i == largest;
      f.comment = std::string(1, r.absorptionClass) + (r.form.empty() ? "" : " " + r.form) +
                  ", f1 " + r.f1 + ", " + Figure(r.svPerBq) + " Sv/Bq, inhalation.tsv:" +
                  Lines(r.line);
      n->forms.push_back(std::move(f));
    }
  } else {
    ImportedForm f;
    f.absorptionClass = n->noble ? 'V' : kNoCoefficientClass;
    f.isDefault = true;
    f.comment = n->noble ? "noble gas: no inhalation coefficient (dose by immersion)"
                         : "no inhalation coefficient in the source";
    n->forms.push_back(std::move(f));
  }
  if (n->hasIngestion) {
    const std::vector<IngestionRow>& rows = data.ingestion.at(name);
    size_t largest = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
      if (rows[i].svPerBq > rows[largest].svPerBq) largest = i;
    }
    const IngestionRow& r = rows[largest];
    n->ingestion = static_cast<float>(r.svPerBq * kMremPerCiPerSvPerBq);
    n->ingestionComment = Figure(r.svPerBq) + " Sv/Bq, f1 " + r.f1 +
                          (r.form.empty() ? "" : ", " + r.form) + ", ingestion.tsv:" +
                          Lines(r.line) +
                          (rows.size() > 1 ? " (largest of " + std::to_string(rows.size()) +
                                                 " rows)"
                                           : "");
  } else {
    n->ingestionComment = n->noble ? "noble gas: no ingestion coefficient"
                                   : "no ingestion coefficient in the source";
  }
  const double perYear = kMremPerSv * kBqPerCi * kSecondsPerDoseYear;
  if (n->hasImmersion) {
    const ExternalRow& r = data.submersion.at(name);
    n->immersion = static_cast<float>(r.si * perYear);
    n->immersionComment = Figure(r.si) + " Sv m3/(Bq s), submersion.tsv:" + Lines(r.line);
  } else {
    n->immersionComment = "no submersion coefficient in the source";
  }
  if (n->hasGround) {
    const ExternalRow& r = data.ground.at(name);
    n->ground = static_cast<float>(r.si * perYear);
    n->groundComment = Figure(r.si) + " Sv m2/(Bq s), ground_surface.tsv:" + Lines(r.line);
  } else {
    n->groundComment = "no ground-surface coefficient in the source";
  }
}

void FillLimits(const RefData& data, ImportedNuclide* n) {
  if (const auto c = data.concentrationLimits.find(n->name); c != data.concentrationLimits.end()) {
    n->concentrationLimit = static_cast<float>(c->second.ciPerM3);
    n->concentrationComment = "concentration.tsv:" + Lines(c->second.line);
  }
  if (const auto p = data.possessionLimits.find(n->name); p != data.possessionLimits.end()) {
    const PossessionLimitRow& r = p->second;
    // The regulation lists the noble gases as gases only: whatever form
    // they are held in, they count as gases, so L and S carry the G limit.
    n->possessionLimit = std::array<float, 3>{static_cast<float>(r.gas),
                                              static_cast<float>(r.liquid.value_or(r.gas)),
                                              static_cast<float>(r.solid.value_or(r.gas))};
    n->possessionComment = "possession.tsv:" + Lines(r.line) +
                           (r.liquid && r.solid ? "" : " (gas only: L and S = G)");
  }
}

void AssignIndexNumbers(ImportedDataset* dataset, const std::map<std::string, int>& elementRecord) {
  int level23 = 0, concentration = 0, possession = 0;
  int formRecord = 1, chainRecord = 1;
  for (size_t i = 0; i < dataset->nuclides.size(); ++i) {
    ImportedNuclide& n = dataset->nuclides[i];
    const int position = static_cast<int>(i + 1);
    IndexNumbers& x = n.index;
    x = {};
    const bool any = n.hasInhalation || n.hasIngestion || n.hasImmersion || n.hasGround;
    x[kIdxAvailable] = any ? 1 : 0;
    x[kIdxGeneralUse] = n.complete ? 1 : 0;
    if (n.complete) {
      ++level23;
      x[kIdxTable2] = level23;
      x[kIdxTable3] = level23;
      x[kIdxTable7] = level23;
    }
    x[kIdxTableB2] = elementRecord.at(n.element);
    x[kIdxFormHeader] = formRecord;
    formRecord += 1 + static_cast<int>(n.forms.size());
    x[kIdxTable22] = position;
    x[kIdxTableC5] = position;
    x[kIdxTableC6] = position;
    x[kIdxChain] = chainRecord;
    chainRecord += 1 + static_cast<int>(n.chain.members.size());
    if (n.concentrationLimit) x[kIdxConcentrationLimit] = ++concentration;
    if (n.possessionLimit) x[kIdxPossessionLimit] = ++possession;
    x[kIdxHalfLife] = position;
    x[kIdxLowerLevels] = (x[kIdxTable2] != 0 && x[kIdxTable3] != 0 && x[kIdxTable7] != 0 &&
                          x[kIdxConcentrationLimit] != 0 && x[kIdxPossessionLimit] != 0)
                             ? 1
                             : 0;
  }
}

}  // namespace

bool BuildDataset(const RefData& data, ImportedDataset* dataset, std::string* err) {
  *dataset = ImportedDataset();
  dataset->files = data.files;
  if (!BuildParameters(data, dataset, err)) return false;
  // The vegetable transfer factors average over a diet whose total must be
  // the vegetable consumption kept.
  const double dietPerYear =
      (kDietLeafy + kDietOtherVegetables + kDietFruit + kDietGrain) * kTableDaysPerYear;
  const float cveg1 = dataset->parameters[31].value;
  if (std::fabs(cveg1 - dietPerYear) > 0.5) {
    *err = "CVEG1 = " + Real(cveg1) + " kg/year is not the vegetable diet of the transfer "
           "factors (" + Figure(dietPerYear) + " kg/year)";
    return false;
  }

  Selection sel;
  SelectNames(data, &sel);
  if (sel.decay.size() > static_cast<size_t>(kMaxNames - 1)) {
    *err = std::to_string(sel.decay.size()) + " names selected; the name list holds at most " +
           std::to_string(kMaxNames - 1);
    return false;
  }
  std::vector<const DecayNuclide*> ordered;
  for (const auto& [name, n] : sel.decay) ordered.push_back(n);
  std::sort(ordered.begin(), ordered.end(), [](const DecayNuclide* a, const DecayNuclide* b) {
    return std::tie(a->z, a->a, a->isomer) < std::tie(b->z, b->a, b->isomer);
  });

  std::map<std::string, int> elementRecord;
  for (const DecayNuclide* d : ordered) {
    ImportedNuclide n;
    n.name = d->name;
    n.element = UpperElement(d->element);
    n.z = d->z;
    n.a = d->a;
    n.isomer = d->isomer;
    n.noble = IsNobleElement(n.element);
    n.initial = sel.initial.count(n.name) != 0;
    n.complete = IsComplete(data, *d);
    n.halfLifeYears = StoredHalfLife(*d);
    n.halfLifeComment = d->halfLifeText + " " + d->halfLifeUnit + " = " +
                        Figure(d->halfLifeDays) + " d, nuclides.tsv:" + Lines(d->line);
    FillFactors(data, &n);
    FillLimits(data, &n);
    n.chain = BuildChain(data, *d);
    if (elementRecord.count(n.element) == 0) {
      ImportedTransfer t;
      if (!TransferFactors(data, n.element, 0, &t, err)) return false;
      t.z = d->z;
      dataset->elements.push_back(std::move(t));
      elementRecord.emplace(n.element, static_cast<int>(dataset->elements.size()));
    }
    dataset->nuclides.push_back(std::move(n));
  }
  AssignIndexNumbers(dataset, elementRecord);
  return true;
}

// ---- Writing the sources ---------------------------------------------------

namespace {

const char kImportedLine[] =
    "# Imported from the public reference figures by `talven-tables import`; see PROVENANCE.md.\n"
    "# Do not edit by hand: change the importer or the figures and import again.\n";

std::string Header(Table table) {
  return "# " + std::string(TableDescription(table)) + "\n" + kImportedLine;
}

std::string Number(int record, int width) { return RightAligned(std::to_string(record), width); }

std::string Status(const ImportedNuclide& n) {
  if (n.complete) return "complete";
  std::vector<std::string> missing;
  if (!n.hasInhalation) missing.push_back("inhalation");
  if (!n.hasIngestion) missing.push_back("ingestion");
  if (!n.hasImmersion) missing.push_back("immersion");
  if (!n.hasGround) missing.push_back("ground");
  std::string text = "partial data, no ";
  for (size_t i = 0; i < missing.size(); ++i) text += (i ? ", " : "") + missing[i];
  return text;
}

}  // namespace

std::string WriteDatasetSource(const ImportedDataset& dataset, Table table) {
  std::string out = Header(table);
  const std::vector<ImportedNuclide>& nuclides = dataset.nuclides;
  const int w = 4;
  auto factorTable = [&](auto value, auto comment) {
    for (size_t i = 0; i < nuclides.size(); ++i) {
      const ImportedNuclide& n = nuclides[i];
      out += Number(static_cast<int>(i + 1), w) + " " + Pad(n.name, 8) + " " +
             Pad(Real(value(n)), 13) + " # " + comment(n) + "\n";
    }
  };
  switch (table) {
    case Table::kNucs: {
      for (size_t i = 0; i < nuclides.size(); ++i) {
        const ImportedNuclide& n = nuclides[i];
        out += Number(static_cast<int>(i + 1), w) + " " + Pad(n.name, 8) + " # " + Status(n) +
               (n.initial ? "" : "; chain member") + "\n";
      }
      out += Number(static_cast<int>(nuclides.size() + 1), w) + " END\n";
      break;
    }
    case Table::kIndx: {
      out += "# index numbers: 1 available, 2 general use, 3 TABLE2, 4 TABLE3, 5 unused,\n"
             "#   6 lower levels (0 = Level 4 only), 7 TABLE7, 8 TABLEB2, 9 TABLE21 header,\n"
             "#   10 TABLE22, 11 TABLEC5, 12 TABLEC6, 13 TREE header, 14 XMPTCON, 15 XMPTPOS,\n"
             "#   16 HALFLIFE\n";
      for (size_t i = 0; i < nuclides.size(); ++i) {
        const ImportedNuclide& n = nuclides[i];
        out += Number(static_cast<int>(i + 1), w) + " " + Pad(n.name, 8);
        for (int k = 0; k < 16; ++k) {
          out += " " + RightAligned(std::to_string(n.index[static_cast<size_t>(k)]),
                                    k < 2 || k == 4 || k == 5 ? 1 : 4);
        }
        out += "\n";
      }
      break;
    }
    case Table::kTable2:
    case Table::kTable3:
    case Table::kTable7: {
      out += "# Values written by `talven-tables derive` from the other tables (0 until then).\n";
      int record = 0;
      for (const ImportedNuclide& n : nuclides) {
        if (n.index[kIdxTable2] == 0) continue;
        out += Number(++record, w) + " " + Pad(n.name, 8) +
               (table == Table::kTable7 ? " 0 0\n" : " 0\n");
      }
      break;
    }
    case Table::kTable21: {
      int record = 0;
      for (const ImportedNuclide& n : nuclides) {
        out += Number(++record, w) + " forms " + Pad(n.name, 8) + " " +
               std::to_string(n.forms.size()) + "\n";
        for (const ImportedForm& f : n.forms) {
          out += Number(++record, w) + " form " + Pad(Real(f.factor), 13) + " " +
                 std::string(1, f.absorptionClass) + " " + (f.isDefault ? "*" : "\"\"") +
                 (f.isDefault ? " " : "") + " # " + f.comment + "\n";
        }
      }
      break;
    }
    case Table::kTable22:
      factorTable([](const ImportedNuclide& n) { return n.ingestion; },
                  [](const ImportedNuclide& n) { return n.ingestionComment; });
      break;
    case Table::kTableC5:
      factorTable([](const ImportedNuclide& n) { return n.immersion; },
                  [](const ImportedNuclide& n) { return n.immersionComment; });
      break;
    case Table::kTableC6:
      factorTable([](const ImportedNuclide& n) { return n.ground; },
                  [](const ImportedNuclide& n) { return n.groundComment; });
      break;
    case Table::kHalfLife:
      factorTable([](const ImportedNuclide& n) { return n.halfLifeYears; },
                  [](const ImportedNuclide& n) { return n.halfLifeComment; });
      break;
    case Table::kTableB2: {
      out += "# vegetables: fresh weight; forage: fresh forage; milk [d/L = d/kg]; meat [d/kg]\n";
      int record = 0;
      for (const ImportedTransfer& t : dataset.elements) {
        out += Number(++record, w) + " " + Pad(t.symbol, 2) + " " + Pad(Real(t.vegetable), 14) +
               " " + Pad(Real(t.forage), 14) + " " + Pad(Real(t.milk), 14) + " " +
               Pad(Real(t.meat), 14) + " # " + t.comment + "\n";
      }
      break;
    }
    case Table::kTree: {
      int record = 0;
      for (const ImportedNuclide& n : nuclides) {
        out += Number(++record, w) + " chain " + std::to_string(n.chain.members.size()) + " # " +
               n.name + ": " + n.chain.end +
               (n.chain.shortenedBecause.empty() ? "" : "; " + n.chain.shortenedBecause) + "\n";
        for (const std::string& m : n.chain.members) {
          out += Number(++record, w) + " member " + m + "\n";
        }
      }
      break;
    }
    case Table::kXmptCon: {
      int record = 0;
      for (const ImportedNuclide& n : nuclides) {
        if (!n.concentrationLimit) continue;
        out += Number(++record, w) + " " + Pad(n.name, 8) + " " +
               Pad(Real(*n.concentrationLimit), 10) + " # " + n.concentrationComment + "\n";
      }
      break;
    }
    case Table::kXmptPos: {
      int record = 0;
      for (const ImportedNuclide& n : nuclides) {
        if (!n.possessionLimit) continue;
        const std::array<float, 3>& p = *n.possessionLimit;
        out += Number(++record, w) + " " + Pad(n.name, 8) + " " + Pad(Real(p[0]), 10) + " " +
               Pad(Real(p[1]), 10) + " " + Pad(Real(p[2]), 10) + " # " + n.possessionComment + "\n";
      }
      break;
    }
    case Table::kTableL4: {
      out += "# param NAME current delivered\n";
      for (const ImportedParameter& p : dataset.parameters) {
        out += "param " + Pad(p.name, 6) + " " + Pad(Real(p.value), 8) + " " +
               Pad(Real(p.value), 8) + " # " + p.comment + "\n";
      }
      out += "modified 0\nnote \"\"\n";
      break;
    }
  }
  return out;
}

std::string WriteImportNotes(const ImportedDataset& dataset) {
  std::string out =
      "# Import notes\n\n"
      "Written by `talven-tables import` together with the table sources; do not edit.\n"
      "The choices behind these lists are explained in PROVENANCE.md.\n\n";
  out += "## Files read\n\n| file | rows | sha256 |\n| --- | --- | --- |\n";
  for (const RefDataFile& f : dataset.files) {
    out += "| `" + f.relativePath + "` | " + std::to_string(f.rows) + " | `" + f.sha256 + "` |\n";
  }
  int complete = 0, initial = 0, members = 0, level1 = 0, lower = 0;
  for (const ImportedNuclide& n : dataset.nuclides) {
    complete += n.complete;
    initial += n.initial;
    members += !n.initial;
    level1 += n.concentrationLimit.has_value();
    lower += n.index[kIdxLowerLevels] != 0;
  }
  out += "\n## Counts\n\n";
  out += "- Names: " + std::to_string(dataset.nuclides.size()) + " (followed by END)\n";
  out += "- With data for every pathway (index numbers 1 and 2 = 1): " + std::to_string(complete) +
         "\n";
  out += "- Listed for their own sake: " + std::to_string(initial) +
         "; added as chain members only: " + std::to_string(members) + "\n";
  out += "- With Level 1 limits: " + std::to_string(level1) +
         "; with every lower-level entry (index number 6 = 1): " + std::to_string(lower) + "\n";
  out += "- Elements in TABLEB2: " + std::to_string(dataset.elements.size()) + "\n";

  out += "\n## Names with part of their data (index number 2 = 0)\n\n"
         "Their missing coefficients are 0 in the tables.\n\n";
  for (const ImportedNuclide& n : dataset.nuclides) {
    if (!n.complete) {
      out += "- " + n.name + ": " + Status(n) + (n.initial ? "" : " (chain member)") + "\n";
    }
  }
  out += "\n## Noble gases (complete by immersion and ground; inhalation and ingestion 0)\n\n";
  std::string noble;
  for (const ImportedNuclide& n : dataset.nuclides) {
    if (n.noble) noble += (noble.empty() ? "" : ", ") + n.name;
  }
  out += noble + "\n";

  out += "\n## Branches below 0.5 that chains follow\n\n"
         "The chain counts the branch as 100 % of the parent's decays.\n\n";
  std::set<std::string> followed;
  for (const ImportedNuclide& n : dataset.nuclides) {
    for (size_t m = 0; m < n.chain.fractions.size(); ++m) {
      if (n.chain.fractions[m] < 0.5) {
        followed.insert(n.chain.members[m] + " -> " + n.chain.members[m + 1] + " (" +
                        Figure(n.chain.fractions[m]) + ")");
      }
    }
  }
  for (const std::string& f : followed) out += "- " + f + "\n";
  out += "\n## Chains cut at a branch below " + Figure(kMinorBranchThreshold) + "\n\n";
  for (const ImportedNuclide& n : dataset.nuclides) {
    if (n.chain.end.find(" below ") != std::string::npos) {
      out += "- " + n.name + ": " + n.chain.end + "\n";
    }
  }
  out += "\n## Chains ended before an equal decay constant, or at 19 members\n\n";
  for (const ImportedNuclide& n : dataset.nuclides) {
    if (n.chain.end.rfind("before ", 0) == 0 || n.chain.end == "19 members") {
      out += "- " + n.name + ": " + n.chain.end + "\n";
    }
  }
  out += "\n## Chains shortened for numerical soundness\n\n";
  bool any = false;
  for (const ImportedNuclide& n : dataset.nuclides) {
    if (!n.chain.shortenedBecause.empty()) {
      out += "- " + n.name + ": " + std::to_string(n.chain.builtMembers) + " -> " +
             std::to_string(n.chain.members.size()) + " members; " + n.chain.shortenedBecause +
             "\n";
      any = true;
    }
  }
  if (!any) out += "None.\n";

  out += "\n## Transfer factors not the element's own\n\n";
  for (const ImportedTransfer& t : dataset.elements) {
    for (const std::string& f : t.fallbacks) out += "- " + t.symbol + " " + f + "\n";
    if (t.symbol == "H" || t.symbol == "C" || IsNobleElement(t.symbol)) {
      out += "- " + t.symbol + ": " + t.comment + "\n";
    }
  }

  out += "\n## Level 4 parameters with a value marked \"recalled, not verified\"\n\n";
  for (const ImportedParameter& p : dataset.parameters) {
    if (!p.recalledInvolved) continue;
    out += "- " + p.name + " = " + Real(p.value) +
           (p.recalledUsed ? " (open: the value kept is a recalled one)"
                           : " (the value kept is verified or derived)") +
           ": " + p.comment + "\n";
  }

  out += "\n## Names in the Level 1 tables without data for every pathway\n\n";
  for (const ImportedNuclide& n : dataset.nuclides) {
    if (!n.complete && (n.concentrationLimit || n.possessionLimit)) {
      out += "- " + n.name + " (" + Status(n) + "): Level 4 only\n";
    }
  }
  return out;
}

bool ImportReferenceData(const std::string& refdataDir, const std::string& srcDir,
                         std::string* err) {
  RefData data;
  if (!ReadRefData(refdataDir, &data, err)) return false;
  ImportedDataset dataset;
  if (!BuildDataset(data, &dataset, err)) return false;
  std::vector<std::pair<std::string, std::string>> files;
  for (const TableInfo& info : AllTables()) {
    files.emplace_back(std::string(info.stem) + ".tbl", WriteDatasetSource(dataset, info.table));
  }
  files.emplace_back("IMPORT-NOTES.md", WriteImportNotes(dataset));
  return WriteFilesAtomically(srcDir, files, err);
}

}  // namespace talven
