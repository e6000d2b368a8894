#include "tools/tables/import_dataset.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "physics/decay_chain.h"
#include "physics/level4_parameters.h"
#include "tools/tables/chain_numerics.h"
#include "tools/tables/import_writer.h"
#include "tools/tables/source_layout.h"
#include "tools/tables/source_text.h"
#include "tools/tables/table_set.h"

namespace talven {

namespace {

constexpr char kNoCoefficientClass = '-';  // form record of a name without inhalation data

std::string Real(float value) { return FormatReal(std::bit_cast<uint32_t>(value)); }

// A figure for comments, to six digits.
std::string Figure(double value) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.6g", value);
  return buf;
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
  std::vector<std::string> unsound;                  // wanted, but not sound alone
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

// Whether SolveChain evaluates the nuclide alone soundly (chain_numerics.h).
// A nuclide that fails alone (a practically stable one, whose soil buildup
// the formula cannot resolve) is not listed and ends any chain before it.
bool SoundAlone(const DecayNuclide& n, const ChainNumericsSettings& numerics,
                std::map<std::string, bool>* memo) {
  const auto found = memo->find(n.name);
  if (found != memo->end()) return found->second;
  const bool sound = FirstUnsoundMember(DecayConstantsOf({StoredHalfLife(n)}), numerics) == 1;
  memo->emplace(n.name, sound);
  return sound;
}

// One branch of a nuclide after the folding of short-lived isomers.
struct Branch {
  std::string daughter;
  double fraction = 0;
  std::string status;
};

// Whether the branch from parent to daughter is folded (kFoldedIsomerHalfLife).
bool IsFolded(const RefData& data, const DecayNuclide& parent, const DecayNuclide& daughter) {
  return data.decaySource == DecaySource::kEndf && daughter.isomer > 0 &&
         daughter.halfLifeDays * 86400.0 < kFoldedIsomerHalfLife &&
         parent.halfLifeDays >= kFoldParentRatio * daughter.halfLifeDays &&
         !IsNobleElement(UpperElement(daughter.element));
}

// The branches of `parent` with each folded isomer replaced by its own
// branches (fractions multiplied), branches to the same daughter added, in
// the order each daughter first appears. *folded gets "PARENT -> ISOMER
// (half-life s, branch fraction)" for each fold.
std::vector<Branch> BranchesOf(const RefData& data, const DecayNuclide& parent,
                               std::vector<std::string>* folded) {
  std::vector<Branch> out;
  auto add = [&out](const Branch& b) {
    for (Branch& o : out) {
      if (o.daughter == b.daughter && o.status == b.status) {
        o.fraction += b.fraction;
        return;
      }
    }
    out.push_back(b);
  };
  struct Pending {
    const DecayNuclide* from;
    double fraction;
  };
  std::vector<Pending> todo = {{&parent, 1.0}};
  // A folded isomer is a short-lived state with its own branches; the
  // depth guard only protects against a cycle in damaged figures.
  for (int depth = 0; !todo.empty() && depth < 8; ++depth) {
    std::vector<Pending> next;
    for (const Pending& p : todo) {
      for (const DecayBranch& b : p.from->branches) {
        const double fraction = p.fraction * b.fraction;
        if (b.status == "radioactive") {
          const DecayNuclide& daughter = data.nuclides.at(b.daughter);
          if (IsFolded(data, parent, daughter)) {
            folded->push_back(p.from->name + " -> " + daughter.name + " (" +
                              Figure(daughter.halfLifeDays * 86400.0) + " s, branch " + Figure(b.fraction) +
                              ")");
            next.push_back({&daughter, fraction});
            continue;
          }
        }
        add({b.daughter, fraction, b.status});
      }
    }
    todo = std::move(next);
  }
  return out;
}

// The linear chain of a nuclide by the chain rules, then cut before the
// first member at which SolveChain is no longer accurate. Empty when the
// nuclide itself is not sound alone. The branch followed is the
// radioactive one with the largest fraction; of equal ones, the daughter
// with the shorter half-life (more of its activity grows in over the
// model's times), so that the choice never depends on the order in which
// a source lists its branches.
ImportedChain BuildChain(const RefData& data, const DecayNuclide& first,
                         const ChainNumericsSettings& numerics,
                         std::map<std::string, bool>* soundAlone) {
  ImportedChain chain;
  if (!SoundAlone(first, numerics, soundAlone)) return chain;
  std::vector<float> halfLives = {StoredHalfLife(first)};
  chain.members.push_back(first.name);
  const DecayNuclide* current = &first;
  while (true) {
    if (chain.members.size() == static_cast<size_t>(kMaxChainMembers)) {
      chain.end = "19 members";
      break;
    }
    std::vector<std::string> folded;
    const std::vector<Branch> branches = BranchesOf(data, *current, &folded);
    auto halfLife = [&data](const Branch& b) { return data.nuclides.at(b.daughter).halfLifeDays; };
    auto before = [&](const Branch& a, const Branch& b) {  // a is followed rather than b
      if (a.fraction != b.fraction) return a.fraction > b.fraction;
      if (halfLife(a) != halfLife(b)) return halfLife(a) < halfLife(b);
      return a.daughter < b.daughter;
    };
    const Branch* best = nullptr;
    for (const Branch& b : branches) {
      if (b.status == "radioactive" && (!best || before(b, *best))) best = &b;
    }
    for (const Branch& b : branches) {
      if (best && &b != best && b.status == "radioactive" && b.fraction == best->fraction) {
        chain.ties.push_back(current->name + ": " + best->daughter + " over " + b.daughter + " (" +
                             Figure(b.fraction) + " each)");
      }
    }
    for (const std::string& f : folded) chain.folded.push_back(f);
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
    if (!SoundAlone(next, numerics, soundAlone)) {
      chain.end = "before " + next.name + ": SolveChain cannot evaluate it even alone";
      break;
    }
    chain.members.push_back(next.name);
    chain.fractions.push_back(best->fraction);
    halfLives.push_back(h);
    current = &next;
  }
  chain.builtMembers = static_cast<int>(chain.members.size());
  const std::vector<double> lambda = DecayConstantsOf(halfLives);
  const int sound = FirstUnsoundMember(lambda, numerics);
  if (sound < chain.builtMembers) {
    const std::vector<double> broken(lambda.begin(), lambda.begin() + sound + 1);
    const std::vector<ChainFault> faults = ChainFaults(broken, numerics);
    chain.shortenedBecause = "cut before member " + std::to_string(sound + 1) + " " +
                             chain.members[static_cast<size_t>(sound)] +
                             (faults.empty() ? "" : ": with it, " + DescribeChainFault(faults[0]));
    chain.members.resize(static_cast<size_t>(sound));
    chain.fractions.resize(static_cast<size_t>(sound - 1));
  }
  return chain;
}

void SelectNames(const RefData& data, const ChainNumericsSettings& numerics,
                 std::map<std::string, bool>* soundAlone, Selection* sel) {
  for (const auto& [name, n] : data.nuclides) {
    const bool wanted = IsComplete(data, n) || name == "N-13" || name == "O-15" ||
                        (UpperElement(n.element) == "RN" && HasImmersion(data, name));
    if (!wanted) continue;
    if (!SoundAlone(n, numerics, soundAlone)) {
      sel->unsound.push_back(name);
      continue;
    }
    sel->initial.insert(name);
    sel->decay.emplace(name, &n);
  }
  std::vector<std::string> todo(sel->initial.begin(), sel->initial.end());
  while (!todo.empty()) {
    const std::string name = todo.back();
    todo.pop_back();
    for (const std::string& m :
         BuildChain(data, *sel->decay.at(name), numerics, soundAlone).members) {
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
  dataset->decaySource = data.decaySource;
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

  std::array<float, kParameterCount> values{};
  for (int k = 0; k < kParameterCount; ++k) values[static_cast<size_t>(k)] = dataset->parameters[static_cast<size_t>(k)].value;
  const ChainNumericsSettings numerics =
      ChainNumericsSettingsFor(Level4ParametersFromRecord(values));

  std::map<std::string, bool> soundAlone;
  Selection sel;
  SelectNames(data, numerics, &soundAlone, &sel);
  dataset->notListed = sel.unsound;
  // Names the dose files give coefficients for but the decay data do not
  // list (ENDF: Te-123, effectively stable, and Pm-140, whose state ENDF
  // does not have) cannot be listed: the model needs a half-life.
  std::set<std::string> dosed;
  for (const auto& [name, row] : data.submersion) dosed.insert(name);
  for (const auto& [name, row] : data.ground) dosed.insert(name);
  for (const auto& [name, rows] : data.inhalation) dosed.insert(name);
  for (const auto& [name, rows] : data.ingestion) dosed.insert(name);
  for (const std::string& name : dosed) {
    if (data.nuclides.count(name) == 0) dataset->noDecayData.push_back(name);
  }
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
    n.halfLifeComment = d->halfLifeText + " " + d->halfLifeUnit +
                        (d->halfLifeSeconds.empty() ? "" : " (" + d->halfLifeSeconds + " s)") + " = " +
                        Figure(d->halfLifeDays) + " d, " + DecayFolder(data.decaySource) +
                        "/nuclides.tsv:" + Lines(d->line);
    FillFactors(data, &n);
    FillLimits(data, &n);
    n.chain = BuildChain(data, *d, numerics, &soundAlone);
    if (n.chain.members.empty()) {
      *err = n.name + ": SolveChain cannot evaluate the nuclide alone";
      return false;
    }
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

bool ImportReferenceData(const std::string& refdataDir, const std::string& srcDir, DecaySource decay,
                         std::string* err) {
  RefData data;
  if (!ReadRefData(refdataDir, decay, &data, err)) return false;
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
