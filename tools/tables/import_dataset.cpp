#include "tools/tables/import_dataset.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include "physics/decay_chain.h"
#include "physics/deposition.h"
#include "physics/level4_parameters.h"
#include "tools/tables/branching.h"
#include "tools/tables/chain_numerics.h"
#include "tools/tables/compile.h"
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
  // Every radioactive nuclide the decay of a listed name reaches is listed
  // too (unless SolveChain cannot evaluate it alone), so that the full
  // branched decay of every name can be measured from the tables alone.
  std::vector<std::string> todo(sel->initial.begin(), sel->initial.end());
  while (!todo.empty()) {
    const std::string name = todo.back();
    todo.pop_back();
    std::vector<std::string> folded;
    for (const Branch& b : BranchesOf(data, *sel->decay.at(name), &folded)) {
      if (b.status != "radioactive") continue;
      const DecayNuclide& d = data.nuclides.at(b.daughter);
      if (!SoundAlone(d, numerics, soundAlone)) continue;
      if (sel->decay.emplace(b.daughter, &d).second) todo.push_back(b.daughter);
    }
  }
}

// The radioactive branches of every listed name to a listed daughter, in
// name-list order (BRANCHES.tbl).
std::vector<BranchRecord> ListedBranches(const RefData& data, const std::vector<ImportedNuclide>& nuclides) {
  std::set<std::string> listed;
  for (const ImportedNuclide& n : nuclides) listed.insert(n.name);
  std::vector<BranchRecord> out;
  for (const ImportedNuclide& n : nuclides) {
    const DecayNuclide& parent = data.nuclides.at(n.name);
    std::vector<std::string> folded;
    for (const Branch& b : BranchesOf(data, parent, &folded)) {
      if (b.status != "radioactive" || !listed.count(b.daughter)) continue;
      std::string comment =
          DecayFolder(data.decaySource) + std::string("/nuclides.tsv:") + std::to_string(parent.line);
      for (const std::string& f : folded) comment += "; folded " + f;
      out.push_back({n.name, b.daughter, b.fraction, comment});
    }
  }
  return out;
}

std::string Lines(size_t line) { return std::to_string(line); }

// The class letter of an inhalation form, from the source's absorption
// type (F, M, S, or V for a gas or vapour) and its form description, so
// that each form of a name has a letter of its own and every letter one
// meaning (the legend is in tables/PROVENANCE.md):
//   F, M, S  ICRP absorption types (particulate; mercury's inorganic forms)
//   V        the gas or vapour form of an element that has one, or its
//            principal one (noble gases, HTO, I2, mercury, tellurium,
//            nickel carbonyl, ruthenium tetroxide, carbon "vapour", CS2)
//   G        elemental hydrogen gas HT
//   C        methyl compounds: CH3T, CH4, CH3I
//   O        organic forms: organically bound tritium, mercury's organic
//            type F compounds
//   D        dioxides: CO2, SO2
//   X        carbon monoxide CO
//   -        no inhalation coefficient
char ClassLetter(const InhalationRow& r) {
  struct Letter {
    char sourceClass;
    const char* form;
    char letter;
  };
  static constexpr Letter kLetters[] = {{'V', "HT", 'G'},   {'V', "CH3T", 'C'}, {'V', "CH4", 'C'},
                                        {'V', "CH3I", 'C'}, {'V', "OBT", 'O'},  {'F', "organic", 'O'},
                                        {'V', "CO2", 'D'},  {'V', "SO2", 'D'},  {'V', "CO", 'X'}};
  for (const Letter& l : kLetters) {
    if (r.absorptionClass == l.sourceClass && r.form == l.form) return l.letter;
  }
  return r.absorptionClass;
}

bool FillFactors(const RefData& data, ImportedNuclide* n, std::string* err) {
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
      f.absorptionClass = ClassLetter(r);
      for (const ImportedForm& other : n->forms) {
        if (other.absorptionClass == f.absorptionClass) {
          *err = name + ": two inhalation forms would have the class letter " +
                 std::string(1, f.absorptionClass) + " (inhalation.tsv:" + Lines(r.line) + ": " +
                 r.absorptionClass + " " + r.form +
                 "); the letters are assigned in import_dataset.cpp (ClassLetter)";
          return false;
        }
      }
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
  for (ImportedForm& f : n->forms) f.ownFactor = f.factor;
  n->ownIngestion = n->ingestion;
  n->ownImmersion = n->immersion;
  n->ownGround = n->ground;
  return true;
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

// ---- Decay chains (the rule is in import_dataset.h) -----------------------

// The model's data of a nuclide with the factors the tables hold, or with
// the source's own.
ModelMember MemberOf(const ImportedNuclide& n, const ImportedTransfer& t, bool own) {
  ModelMember m;
  const std::string padded = PadName(n.name);
  const double halfLife = HalfLifeDays(n.halfLifeYears);
  m.pathway = {padded, halfLife, own ? n.ownImmersion : n.immersion,
               own ? n.forms.front().ownFactor : n.forms.front().factor, own ? n.ownGround : n.ground};
  m.food = {padded, halfLife, t.vegetable, t.forage, t.milk, t.meat, own ? n.ownIngestion : n.ingestion};
  return m;
}


struct ChainCandidate {
  ImportedChain chain;
  std::vector<FoldRecord> folds;
  double fraction = 0;  // of the branch followed; 0 for none
  BranchingResult result;
};

bool KeepsEveryPathway(const BranchingResult& r) {
  for (int k = 0; k < kTotalPath; ++k) {
    if (r.Lowest(k) < kBranchingBound) return false;
  }
  return true;
}

// How far a candidate's doses are from the full decay's: the largest, over
// the geometries, of the dose it misses or adds in each pathway, summed
// over the pathways, as a part of the full decay's total dose there.
double Deviation(const BranchingResult& r) {
  double scale = 0.0, deviation = 0.0;
  for (const PathwayDoses& f : r.full) scale = std::max(scale, f[kTotalPath]);
  for (size_t g = 0; g < r.full.size(); ++g) {
    const double total = r.full[g][kTotalPath];
    if (!(total >= kNegligibleDose * scale) || total == 0.0) continue;
    double off = 0.0;
    for (int k = 0; k < kTotalPath; ++k)
      off += std::fabs(r.chain[g][static_cast<size_t>(k)] - r.full[g][static_cast<size_t>(k)]);
    deviation = std::max(deviation, off / total);
  }
  return deviation;
}

// The candidate to take (the rule is in import_dataset.h).
size_t Choose(const std::vector<ChainCandidate>& candidates) {
  // The candidates of the best tier: those that keep the total; of them,
  // those that keep every pathway too at a deviation at most kPathwayPrice
  // above the closest; when none keeps the total, the one that comes
  // nearest to it.
  std::vector<size_t> bound;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i].result.Lowest(kTotalPath) >= kBranchingBound) bound.push_back(i);
  }
  if (bound.empty()) {
    size_t best = 0;
    for (size_t i = 1; i < candidates.size(); ++i) {
      if (candidates[i].result.Lowest(kTotalPath) > candidates[best].result.Lowest(kTotalPath)) best = i;
    }
    return best;
  }
  auto closest = [&](const std::vector<size_t>& among) {
    double d = HUGE_VAL;
    for (size_t i : among) d = std::min(d, Deviation(candidates[i].result));
    return d;
  };
  std::vector<size_t> tier;
  const double keepTotal = closest(bound);
  for (size_t i : bound) {
    if (KeepsEveryPathway(candidates[i].result) &&
        Deviation(candidates[i].result) <= keepTotal + kPathwayPrice) {
      tier.push_back(i);
    }
  }
  if (tier.empty()) tier = bound;
  // Within the tier: the fewest folds among those at most kFoldPrice from
  // the closest, then the closest, the larger branch, the longer chain.
  const double best = closest(tier);
  size_t chosen = SIZE_MAX;
  for (size_t i : tier) {
    const ChainCandidate& c = candidates[i];
    if (Deviation(c.result) > best + kFoldPrice) continue;
    if (chosen == SIZE_MAX) {
      chosen = i;
      continue;
    }
    const ChainCandidate& o = candidates[chosen];
    const double dc = Deviation(c.result), dOther = Deviation(o.result);
    bool better;
    if (c.folds.size() != o.folds.size()) {
      better = c.folds.size() < o.folds.size();
    } else if (std::fabs(dc - dOther) > kEquallyClose) {
      better = dc < dOther;
    } else if (c.fraction != o.fraction) {
      better = c.fraction > o.fraction;
    } else if (c.chain.members.size() != o.chain.members.size()) {
      better = c.chain.members.size() > o.chain.members.size();
    } else {
      better = c.chain.members < o.chain.members;
    }
    if (better) chosen = i;
  }
  return chosen;
}

// What a candidate chain follows after its nuclide: nothing; the daughter
// of `first` alone (stop) or with its chain; or that daughter, then the
// daughter of `second` (a branch of the first daughter) with its chain.
struct ChainHead {
  const BranchRecord* first = nullptr;
  const BranchRecord* second = nullptr;
  bool stop = false;
  int passed = 0;  // leading members of the first daughter's chain folded into the nuclide
};

class ChainChooser {
 public:
  ChainChooser(const RefData& data, const ChainNumericsSettings& numerics, const Level4Parameters& p,
               ImportedDataset* dataset)
      : data_(data), numerics_(numerics), p_(p), dataset_(*dataset) {
    std::map<std::string, const ImportedTransfer*> transfer;
    for (const ImportedTransfer& t : dataset->elements) transfer[t.symbol] = &t;
    for (ImportedNuclide& n : dataset->nuclides) {
      byName_[n.name] = &n;
      own_[n.name] = MemberOf(n, *transfer.at(n.element), true);
    }
    stored_ = own_;
    branches_ = BranchesByParent(dataset->branches.branches);
  }

  // Chooses every nuclide's chain, daughters before their parents.
  bool Run(std::string* err) {
    for (const ImportedNuclide& n : dataset_.nuclides) {
      if (!Decide(n.name, err)) return false;
    }
    for (const ImportedNuclide& n : dataset_.nuclides) {
      for (size_t m = 1; m < n.chain.members.size(); ++m) byName_.at(n.chain.members[m])->chainMember = true;
      for (const FoldRecord& f : n.folds) dataset_.branches.folds.push_back(f);
    }
    return true;
  }

 private:
  double HalfLife(const std::string& name) const { return own_.at(name).pathway.halfLife; }

  const std::vector<BranchRecord>& BranchesOfName(const std::string& name) const {
    static const std::vector<BranchRecord> kNone;
    const auto found = branches_.find(name);
    return found == branches_.end() ? kNone : found->second;
  }

  std::vector<ChainHead> Heads(const std::string& name) const {
    std::vector<ChainHead> heads = {ChainHead{}};
    for (const BranchRecord& b : BranchesOfName(name)) {
      heads.push_back({&b, nullptr, false});
      const std::vector<std::string>& chain = byName_.at(b.daughter)->chain.members;
      for (size_t k = 0; k + 1 < chain.size() && Foldable(name, chain[k]) &&
                         HalfLife(name) >= kPassRatio * HalfLife(chain[k]);
           ++k) {
        heads.push_back({&b, nullptr, false, static_cast<int>(k + 1)});
      }
      if (byName_.at(b.daughter)->chain.members.size() > 1) heads.push_back({&b, nullptr, true});
      const std::vector<std::string>& own = byName_.at(b.daughter)->chain.members;
      for (const BranchRecord& c : BranchesOfName(b.daughter)) {
        if (own.size() > 1 && own[1] == c.daughter) continue;  // the daughter's own chain
        heads.push_back({&b, &c, false});
      }
    }
    return heads;
  }

  bool Decide(const std::string& name, std::string* err) {
    if (done_.count(name)) return true;
    if (!onPath_.insert(name).second) {
      *err = name + ": the decay data run in a circle";
      return false;
    }
    for (const BranchRecord& b : BranchesOfName(name)) {
      if (!Decide(b.daughter, err)) return false;
    }
    onPath_.erase(name);
    ImportedNuclide& n = *byName_.at(name);
    DecayNetwork network;
    if (!BuildNetwork(name, branches_, &network, err)) return false;
    const std::vector<PathwayDoses> full = NetworkDosesAtGeometries(network, branches_, own_, p_, &cache_);

    std::vector<std::string> isomerFolds;
    BranchesOf(data_, data_.nuclides.at(name), &isomerFolds);
    std::vector<ChainCandidate> candidates;
    // Each head with the folds of the branches it leaves; the heads that
    // pass short-lived members only when no other keeps the total.
    auto add = [&](const ChainHead& head) {
      ChainCandidate c;
      c.chain = Following(n, head, isomerFolds);
      c.fraction = head.first ? head.first->fraction : 0.0;
      c.folds = FoldsBeside(c.chain, PassedFolds(name, head));
      for (const ChainCandidate& other : candidates) {
        if (other.chain.members == c.chain.members && other.folds.size() == c.folds.size() &&
            std::equal(other.folds.begin(), other.folds.end(), c.folds.begin(),
                       [](const FoldRecord& x, const FoldRecord& y) {
                         return x.member == y.member && x.weight == y.weight;
                       })) {
          return;
        }
      }
      c.result = CompareDoses(name, ChainDoses(c, n), full);
      candidates.push_back(std::move(c));
    };
    const std::vector<ChainHead> heads = Heads(name);
    for (const ChainHead& head : heads) {
      if (head.passed == 0) add(head);
    }
    bool kept = false;
    for (const ChainCandidate& c : candidates) kept = kept || c.result.Lowest(kTotalPath) >= kBranchingBound;
    if (!kept) {
      for (const ChainHead& head : heads) {
        if (head.passed > 0) add(head);
      }
    }
    const ChainCandidate& best = candidates[Choose(candidates)];
    n.chain = best.chain;
    n.chain.lowestTotal = best.result.Lowest(kTotalPath);
    n.chain.highestTotal = best.result.Highest(kTotalPath);
    n.folds = best.folds;
    ApplyFolds(&n);
    done_.insert(name);
    return true;
  }

  // The chain of a head: the nuclide, what the head follows, ended at 19
  // members, before a half-life equal to an earlier member's and before
  // the first member SolveChain cannot solve soundly.
  ImportedChain Following(const ImportedNuclide& n, const ChainHead& head,
                          const std::vector<std::string>& isomerFolds) const {
    ImportedChain c;
    c.members = {n.name};
    c.folded = isomerFolds;
    auto append = [&c](const ImportedChain& tail) {
      c.members.insert(c.members.end(), tail.members.begin(), tail.members.end());
      c.fractions.insert(c.fractions.end(), tail.fractions.begin(), tail.fractions.end());
      c.folded.insert(c.folded.end(), tail.folded.begin(), tail.folded.end());
      c.end = tail.shortenedBecause.empty()
                  ? tail.end
                  : "as the chain of " + tail.members.front() + ": " + tail.shortenedBecause;
    };
    if (!head.first) {
      c.end = BranchesOfName(n.name).empty() ? n.name + " has no radioactive daughter" : "no branch followed";
    } else {
      c.followed = head.first->daughter;
      c.fractions = {head.first->fraction};
      const ImportedChain& daughter = byName_.at(head.first->daughter)->chain;
      if (head.stop) {
        c.members.push_back(head.first->daughter);
        c.end = "no branch of " + head.first->daughter + " followed";
      } else if (head.passed > 0) {
        // The passed members are folded in (PassedFolds); their chain goes on.
        ImportedChain rest = daughter;
        const size_t k = static_cast<size_t>(head.passed);
        for (size_t i = 0; i < k; ++i) c.fractions.front() *= rest.fractions[i];
        c.followed = rest.members[k];
        rest.members.erase(rest.members.begin(), rest.members.begin() + static_cast<std::ptrdiff_t>(k));
        rest.fractions.erase(rest.fractions.begin(), rest.fractions.begin() + static_cast<std::ptrdiff_t>(k));
        append(rest);
      } else if (!head.second) {
        append(daughter);
      } else {
        c.members.push_back(head.first->daughter);
        c.fractions.push_back(head.second->fraction);
        append(byName_.at(head.second->daughter)->chain);
      }
      if (c.members.size() > static_cast<size_t>(kMaxChainMembers)) {
        c.members.resize(static_cast<size_t>(kMaxChainMembers));
        c.fractions.resize(static_cast<size_t>(kMaxChainMembers - 1));
        c.end = "19 members";
      }
      for (size_t m = 1; m < c.members.size(); ++m) {
        const float h = byName_.at(c.members[m])->halfLifeYears;
        bool equal = false;
        for (size_t e = 0; e < m; ++e) equal = equal || byName_.at(c.members[e])->halfLifeYears == h;
        if (!equal) continue;
        c.end = "before " + c.members[m] + ": its decay constant equals a member's";
        c.members.resize(m);
        c.fractions.resize(m - 1);
        break;
      }
    }
    c.builtMembers = static_cast<int>(c.members.size());
    std::vector<float> halfLives;
    for (const std::string& m : c.members) halfLives.push_back(byName_.at(m)->halfLifeYears);
    const std::vector<double> lambda = DecayConstantsOf(halfLives);
    const int sound = FirstUnsoundMember(lambda, numerics_);
    if (sound < c.builtMembers) {
      const std::vector<double> broken(lambda.begin(), lambda.begin() + sound + 1);
      const std::vector<ChainFault> faults = ChainFaults(broken, numerics_);
      c.shortenedBecause = "cut before member " + std::to_string(sound + 1) + " " +
                           c.members[static_cast<size_t>(sound)] +
                           (faults.empty() ? "" : ": with it, " + DescribeChainFault(faults[0]));
      c.members.resize(static_cast<size_t>(sound));
      c.fractions.resize(static_cast<size_t>(std::max(sound - 1, 0)));
    }
    return c;
  }

  // Whether member m may be folded into the nuclide `name`: it lives
  // shorter, deposits no faster (a noble gas into anything, a particulate
  // into a particulate or an iodine, an iodine into an iodine: the velocities
  // VDEPN, VDEPP and VDEPI, each with the same washout for the last two),
  // and neither is tritium or carbon.
  bool Foldable(const std::string& name, const std::string& m) const {
    return HalfLife(m) < HalfLife(name) &&
           DepositionVelocity(m, 0.0f, p_) <= DepositionVelocity(name, 0.0f, p_) && !IsTritium(m) &&
           !IsCarbon(m) && !IsTritium(name) && !IsCarbon(name);
  }

  // The folds of the members a head passes.
  std::vector<FoldRecord> PassedFolds(const std::string& name, const ChainHead& head) const {
    std::vector<FoldRecord> folds;
    if (head.passed == 0) return folds;
    const ImportedChain& chain = byName_.at(head.first->daughter)->chain;
    const double lambdaFeeder = DecayConstant(HalfLife(name));
    double weight = head.first->fraction;
    for (int k = 0; k < head.passed; ++k) {
      const std::string& m = chain.members[static_cast<size_t>(k)];
      if (k > 0) weight *= chain.fractions[static_cast<size_t>(k - 1)];
      const double lambda = DecayConstant(HalfLife(m));
      weight *= lambda / (lambda - lambdaFeeder);
      folds.push_back({name, m, weight,
                       "passed: " + m + " (" + Figure(HalfLife(m)) + " d), the chain going on with " +
                           chain.members[static_cast<size_t>(k + 1)]});
    }
    return folds;
  }

  // The members of the branches a chain leaves that may be folded into its
  // nuclide, with their weights: at the nuclide and at each of the leading
  // members that live shorter than it, every branch the chain does not
  // follow, with the leading members of the branch daughter's own chain
  // that live shorter than the nuclide, are not on the chain and are of
  // its deposition class.
  std::vector<FoldRecord> FoldsBeside(const ImportedChain& chain, std::vector<FoldRecord> folds) const {
    const std::string& name = chain.members.front();
    if (IsTritium(name) || IsCarbon(name)) return {};
    const double feeder = HalfLife(name);
    const double lambdaFeeder = DecayConstant(feeder);
    auto onChain = [&chain](const std::string& m) {
      return std::find(chain.members.begin(), chain.members.end(), m) != chain.members.end();
    };
    auto equilibrium = [lambdaFeeder](double halfLife) {
      const double lambda = DecayConstant(halfLife);
      return lambda / (lambda - lambdaFeeder);
    };
    double along = 1.0;  // the activity of chain member x per unit of the nuclide's, in equilibrium
    for (size_t x = 0; x < chain.members.size(); ++x) {
      const std::string& at = chain.members[x];
      if (x > 0) {
        if (!(HalfLife(at) < feeder)) break;
        along *= chain.fractions[x - 1] * equilibrium(HalfLife(at));
      }
      const std::string next = x + 1 < chain.members.size() ? chain.members[x + 1] : "";
      const std::vector<FoldRecord>& own = byName_.at(at)->folds;  // already in the member's factors
      for (const BranchRecord& b : BranchesOfName(at)) {
        if (b.daughter == next) continue;
        if (x > 0 && std::any_of(own.begin(), own.end(),
                                 [&b](const FoldRecord& f) { return f.member == b.daughter; })) {
          continue;
        }
        double weight = along * b.fraction;
        std::string via = at;
        for (const std::string& m : byName_.at(b.daughter)->chain.members) {
          const double halfLife = HalfLife(m);
          if (onChain(m) || !Foldable(name, m)) break;
          if (std::find_if(folds.begin(), folds.end(), [&](const FoldRecord& f) {
                return f.member == m && f.comment.rfind("passed", 0) == 0;
              }) != folds.end()) {
            break;  // already counted as passed on the way
          }
          weight *= equilibrium(halfLife);
          const std::string why = m + " (" + Figure(halfLife) + " d) after " + via + ", branch " + at +
                                  " -> " + b.daughter + " " + Figure(b.fraction);
          const auto same =
              std::find_if(folds.begin(), folds.end(), [&m](const FoldRecord& f) { return f.member == m; });
          if (same != folds.end()) {
            same->weight += weight;
            same->comment += "; " + why;
          } else {
            folds.push_back({name, m, weight, why});
          }
          via = m;
        }
      }
    }
    return folds;
  }

  // A factor with folds: the own value plus each member's (as the tables
  // hold it) times its weight, summed in 8-byte reals and rounded once.
  float WithFolds(float own, const std::vector<FoldRecord>& folds, float (*part)(const ModelMember&)) const {
    double sum = own;
    for (const FoldRecord& f : folds) sum += f.weight * part(stored_.at(f.member));
    return static_cast<float>(sum);
  }

  static float Immersion(const ModelMember& m) { return m.pathway.immersionFactor; }
  static float Inhalation(const ModelMember& m) { return m.pathway.inhalationFactor; }
  static float Ground(const ModelMember& m) { return m.pathway.groundFactor; }
  static float Ingestion(const ModelMember& m) { return m.food.ingestionFactor; }

  // The nuclide's data with these folds.
  ModelMember Folded(const std::string& name, const std::vector<FoldRecord>& folds) const {
    ModelMember m = own_.at(name);
    m.pathway.immersionFactor = WithFolds(m.pathway.immersionFactor, folds, Immersion);
    m.pathway.inhalationFactor = WithFolds(m.pathway.inhalationFactor, folds, Inhalation);
    m.pathway.groundFactor = WithFolds(m.pathway.groundFactor, folds, Ground);
    m.food.ingestionFactor = WithFolds(m.food.ingestionFactor, folds, Ingestion);
    return m;
  }

  std::vector<PathwayDoses> ChainDoses(const ChainCandidate& c, const ImportedNuclide& n) const {
    std::vector<PathwayMember> pathway;
    std::vector<FoodMember> food;
    for (size_t k = 0; k < c.chain.members.size(); ++k) {
      const ModelMember m = k == 0 ? Folded(n.name, c.folds) : stored_.at(c.chain.members[k]);
      pathway.push_back(m.pathway);
      food.push_back(m.food);
    }
    return ChainDosesAtGeometries(pathway, food, p_);
  }

  // The factors of the tables: the nuclide's own plus its folds.
  void ApplyFolds(ImportedNuclide* n) {
    stored_[n->name] = Folded(n->name, n->folds);
    if (n->folds.empty()) return;
    std::string note;
    for (const FoldRecord& f : n->folds)
      note += (note.empty() ? "" : ", ") + Figure(f.weight) + " x " + f.member;
    note = "; with " + note + " folded in";
    const ModelMember& m = stored_.at(n->name);
    n->immersion = m.pathway.immersionFactor;
    n->ground = m.pathway.groundFactor;
    n->ingestion = m.food.ingestionFactor;
    for (ImportedForm& form : n->forms) {
      form.factor = WithFolds(form.ownFactor, n->folds, Inhalation);
      form.comment += note;
    }
    n->immersionComment += note;
    n->groundComment += note;
    n->ingestionComment += note;
  }

  const RefData& data_;
  const ChainNumericsSettings& numerics_;
  Level4Parameters p_;
  ImportedDataset& dataset_;
  std::map<std::string, ImportedNuclide*> byName_;
  ModelMembers own_, stored_;
  BranchMap branches_;
  NetworkDoseCache cache_;
  std::set<std::string> done_, onPath_;
};

// The form header records: those of the previous layout kept, the others
// after them in name-list order (every form record of the previous layout
// must be kept whole, so that saved nuclide files still name the same forms).
bool AssignFormHeaders(ImportedDataset* dataset, const FormLayout* previous, std::string* err) {
  int32_t next = 1;
  std::set<std::string> listed;
  if (previous) {
    for (const ImportedNuclide& n : dataset->nuclides) listed.insert(n.name);
    for (const auto& [name, place] : *previous) {
      if (!listed.count(name)) {
        *err = "TABLE21.tbl: " + name + " holds form records " + std::to_string(place.header) + " to " +
               std::to_string(place.header + place.count) +
               " but is no longer listed; saved nuclide files "
               "may name those records (import into an empty folder for a new layout)";
        return false;
      }
      next = std::max(next, place.header + place.count + 1);
    }
  }
  for (ImportedNuclide& n : dataset->nuclides) {
    const auto found = previous ? previous->find(n.name) : FormLayout::const_iterator();
    if (previous && found != previous->end()) {
      if (found->second.count != static_cast<int32_t>(n.forms.size())) {
        *err = "TABLE21.tbl: " + n.name + " has " + std::to_string(found->second.count) +
               " forms there and " + std::to_string(n.forms.size()) +
               " in the figures; saved nuclide files may name its form "
               "records (import into an empty folder for a new layout)";
        return false;
      }
      n.index[kIdxFormHeader] = found->second.header;
      continue;
    }
    n.index[kIdxFormHeader] = next;
    next += 1 + static_cast<int32_t>(n.forms.size());
  }
  return true;
}

void AssignIndexNumbers(ImportedDataset* dataset, const std::map<std::string, int>& elementRecord) {
  int level23 = 0, concentration = 0, possession = 0;
  int chainRecord = 1;
  for (size_t i = 0; i < dataset->nuclides.size(); ++i) {
    ImportedNuclide& n = dataset->nuclides[i];
    const int position = static_cast<int>(i + 1);
    IndexNumbers& x = n.index;
    const int32_t formHeader = x[kIdxFormHeader];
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
    x[kIdxFormHeader] = formHeader;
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

bool ReadFormLayout(std::string_view text, FormLayout* layout, std::string* err) {
  layout->clear();
  std::vector<uint8_t> bytes;
  std::vector<std::string> errors;
  if (!CompileSource(Table::kTable21, text, &bytes, &errors)) {
    *err = errors.empty() ? "TABLE21.tbl does not compile" : errors.front();
    return false;
  }
  int32_t expected = 1;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::vector<Token> tokens;
    std::string ignored;
    SplitLine(text.substr(start, end - start), &tokens, &ignored);
    start = end + 1;
    if (tokens.size() < 4 || tokens[1].quoted || tokens[1].text != "forms") continue;
    int32_t record = 0, count = 0;
    ParseInteger(tokens[0].text, &record);
    ParseInteger(tokens[3].text, &count);
    const std::string name = Trimmed(tokens[2].text);
    if (record != expected || count < 1 || !layout->emplace(name, FormPlace{record, count}).second) {
      *err = "TABLE21.tbl: the form header of " + name + " at record " + std::to_string(record) +
             " does not follow the forms before it";
      return false;
    }
    expected = record + count + 1;
  }
  return true;
}

bool BuildDataset(const RefData& data, ImportedDataset* dataset, std::string* err,
                  const FormLayout* previous) {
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
  const Level4Parameters parameters = Level4ParametersFromRecord(values);
  const ChainNumericsSettings numerics = ChainNumericsSettingsFor(parameters);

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
    if (!FillFactors(data, &n, err)) return false;
    FillLimits(data, &n);
    if (elementRecord.count(n.element) == 0) {
      ImportedTransfer t;
      if (!TransferFactors(data, n.element, 0, &t, err)) return false;
      t.z = d->z;
      dataset->elements.push_back(std::move(t));
      elementRecord.emplace(n.element, static_cast<int>(dataset->elements.size()));
    }
    dataset->nuclides.push_back(std::move(n));
  }
  dataset->branches.branches = ListedBranches(data, dataset->nuclides);
  ChainChooser chooser(data, numerics, parameters, dataset);
  if (!chooser.Run(err)) return false;
  if (!AssignFormHeaders(dataset, previous, err)) return false;
  AssignIndexNumbers(dataset, elementRecord);
  return true;
}

bool ImportReferenceData(const std::string& refdataDir, const std::string& srcDir, DecaySource decay,
                         std::string* err) {
  RefData data;
  if (!ReadRefData(refdataDir, decay, &data, err)) return false;
  // The form records of the names already in srcDir stay where they are.
  FormLayout previous;
  const std::filesystem::path forms = std::filesystem::path(srcDir) / "TABLE21.tbl";
  const bool hasPrevious = std::filesystem::exists(forms);
  if (hasPrevious) {
    std::ifstream in(forms, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      *err = forms.string() + ": cannot be read";
      return false;
    }
    if (!ReadFormLayout(text, &previous, err)) {
      *err = forms.string() + ": " + *err;
      return false;
    }
  }
  ImportedDataset dataset;
  if (!BuildDataset(data, &dataset, err, hasPrevious ? &previous : nullptr)) return false;
  std::vector<std::pair<std::string, std::string>> files;
  TableSet set;
  std::vector<std::string> errors;
  for (const TableInfo& info : AllTables()) {
    std::string text = WriteDatasetSource(dataset, info.table);
    set.present[static_cast<size_t>(info.table)] =
        CompileSource(info.table, text, &BytesOf(&set, info.table), &errors);
    files.emplace_back(std::string(info.stem) + ".tbl", std::move(text));
  }
  const std::string branches = WriteBranches(dataset.branches);
  files.emplace_back(std::string(kBranchesFile), branches);
  // The measure of the chains, as `talven-tables branching` takes it from
  // the written sources.
  BranchesSource read;
  std::vector<BranchingResult> results;
  if (!errors.empty() || !ParseBranches(branches, &read, &errors) ||
      !MeasureTableSetBranching(set, read, &results, &errors)) {
    *err = "the written sources cannot be measured: " + (errors.empty() ? std::string("?") : errors.front());
    return false;
  }
  files.emplace_back("IMPORT-NOTES.md", WriteImportNotes(dataset, BranchingNotes(results)));
  return WriteFilesAtomically(srcDir, files, err);
}

}  // namespace talven
