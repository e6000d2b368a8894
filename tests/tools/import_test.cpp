// The importer's rules on a small made-up set of figures (the real import
// is checked against the shipped tables in dataset_test.cpp): chains, the
// complete/partial split, forms, the largest ingestion row, transfer-factor
// fallbacks, the Level 4 parameter of each pair, the noble-gas possession
// limits; and its readers: TSV fields, half-life units, SHA-256.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/table_layouts.h"
#include "physics/level4_parameters.h"
#include "tests/tools/tables_test_util.h"
#include "tools/tables/branching.h"
#include "tools/tables/import_dataset.h"
#include "tools/tables/import_refdata.h"
#include "tools/tables/import_tsv.h"
#include "tools/tables/import_writer.h"

namespace talven {
namespace {

TEST(ImportTsv, KeepsEmptyFieldsAndRefusesRaggedRows) {
  TempDir dir;
  WriteFileText(dir / "good.tsv", "a\tb\tc\n1\t\t3\n\t\t\n");
  TsvFile file;
  std::string err;
  ASSERT_TRUE(ReadTsvFile(dir / "good.tsv", &file, &err)) << err;
  ASSERT_EQ(file.rows.size(), 2u);
  EXPECT_EQ(file.rows[0], (std::vector<std::string>{"1", "", "3"}));
  EXPECT_EQ(file.rows[1], (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(TsvRow(file, 0)["c"], "3");
  EXPECT_EQ(TsvRow(file, 0).line(), 2u);

  WriteFileText(dir / "ragged.tsv", "a\tb\n1\t2\n3\n");
  EXPECT_FALSE(ReadTsvFile(dir / "ragged.tsv", &file, &err));
  EXPECT_NE(err.find("ragged.tsv:3: 1 fields, the header has 2"), std::string::npos) << err;
  EXPECT_FALSE(RequireColumns(file, {"a", "z"}, &err));
}

TEST(ImportRefData, HalfLifeUnits) {
  struct Case {
    const char* unit;
    double days;  // of the value 2
  };
  const Case cases[] = {{"us", 2e-6 / 86400}, {"ms", 2e-3 / 86400}, {"s", 2.0 / 86400},
                        {"m", 2.0 / 1440},    {"h", 2.0 / 24},      {"d", 2.0},
                        {"y", 2 * 365.2422}};
  for (const Case& c : cases) {
    double days = 0;
    ASSERT_TRUE(HalfLifeInDays(2.0, c.unit, &days)) << c.unit;
    EXPECT_DOUBLE_EQ(days, c.days) << c.unit;
  }
  double days = 0;
  EXPECT_FALSE(HalfLifeInDays(2.0, "min", &days));
}

// A made-up set of figures.
DecayNuclide Nuclide(const std::string& name, const std::string& element, int z, int a,
                     double days, std::vector<DecayBranch> branches) {
  DecayNuclide n;
  n.name = name;
  n.element = element;
  n.z = z;
  n.a = a;
  n.isomer = name.back() == 'M' ? 1 : 0;
  n.halfLifeText = std::to_string(days);
  n.halfLifeUnit = "d";
  n.halfLifeDays = days;
  n.branches = std::move(branches);
  return n;
}

void External(RefData* d, const std::string& name, double immersion, double ground) {
  d->submersion[name] = {name, name, immersion, 1};
  d->ground[name] = {name, name, ground, 1};
}

void Internal(RefData* d, const std::string& name, std::vector<std::pair<char, double>> forms,
              std::vector<double> ingestion) {
  for (const auto& [cls, sv] : forms) {
    InhalationRow row;
    row.name = name;
    row.absorptionClass = cls;
    row.svPerBq = sv;
    d->inhalation[name].push_back(row);
  }
  for (double sv : ingestion) {
    IngestionRow row;
    row.name = name;
    row.svPerBq = sv;
    d->ingestion[name].push_back(row);
  }
}

ElementRow Element(const std::string& symbol, int z, std::optional<double> bv,
                   std::optional<double> bf, std::optional<double> fm, std::optional<double> ff) {
  ElementRow e;
  e.symbol = symbol;
  e.z = z;
  e.bv = bv;
  e.bf = bf;
  e.fm = fm;
  e.ff = ff;
  return e;
}

RefData MadeUpFigures() {
  RefData d;
  auto add = [&d](DecayNuclide n) { d.nuclides[n.name] = std::move(n); };
  // CS-137 follows its radioactive branch of 0.3 past the larger stable one.
  add(Nuclide("CS-137", "Cs", 55, 137, 11000,
              {{"BA-137", 0.7, "stable", "beta-"}, {"BA-137M", 0.3, "radioactive", "beta-"}}));
  add(Nuclide("BA-137M", "Ba", 56, 137, 0.0018, {{"BA-137", 1.0, "stable", "IT"}}));
  // I-131's only radioactive branch is below 0.1: the chain ends.
  add(Nuclide("I-131", "I", 53, 131, 8.0,
              {{"XE-131M", 0.05, "radioactive", "beta-"}, {"XE-131", 0.95, "stable", "beta-"}}));
  add(Nuclide("XE-131M", "Xe", 54, 131, 11.9, {{"XE-131", 1.0, "stable", "IT"}}));
  // SR-90's daughter has the same half-life: the chain ends before it.
  add(Nuclide("SR-90", "Sr", 38, 90, 10500, {{"Y-90", 1.0, "radioactive", "beta-"}}));
  add(Nuclide("Y-90", "Y", 39, 90, 10500, {{"ZR-90", 1.0, "stable", "beta-"}}));
  add(Nuclide("N-13", "N", 7, 13, 0.0069, {{"C-13", 1.0, "stable", "beta+EC"}}));
  External(&d, "CS-137", 4e-16, 8e-18);
  External(&d, "BA-137M", 3e-14, 4e-16);
  External(&d, "I-131", 2e-14, 2e-16);
  External(&d, "XE-131M", 4e-16, 1e-17);
  External(&d, "SR-90", 4e-16, 7e-18);
  External(&d, "Y-90", 3e-15, 1e-16);
  External(&d, "N-13", 5e-14, 7e-16);
  Internal(&d, "CS-137", {{'F', 4e-9}, {'M', 1e-8}, {'S', 4e-8}}, {1.3e-8});
  Internal(&d, "I-131", {{'F', 7e-9}, {'V', 2e-8}}, {2e-8, 2.2e-8});
  Internal(&d, "SR-90", {{'F', 2e-8}}, {2.8e-8});
  d.elements["CS"] = Element("Cs", 55, 0.5, 0.1, 8e-3, 5e-2);
  d.elements["BA"] = Element("Ba", 56, 0.2, std::nullopt, 5e-4, 2e-4);  // no forage factor
  d.elements["I"] = Element("I", 53, 0.04, 0.003, 9e-3, 4e-2);
  d.elements["XE"] = Element("Xe", 54, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  d.elements["SR"] = Element("Sr", 38, 3.0, 1.6, 3e-3, 8e-3);
  d.elements["Y"] = Element("Y", 39, 0.01, 0.015, 2e-5, 1e-3);
  d.elements["N"] = Element("N", 7, 0.05, 0.05, 2e-2, 7e-2);
  d.concentrationLimits["I-131"] = {"I-131", 2e-13, 1};
  d.possessionLimits["I-131"] = {"I-131", 6.7e-3, 6.7, 6.7e3, 1};
  d.concentrationLimits["XE-131M"] = {"XE-131M", 2e-6, 2};
  d.possessionLimits["XE-131M"] = {"XE-131M", 1e3, std::nullopt, std::nullopt, 2};
  for (int k = 0; k < kParameterCount; ++k) {
    ParameterRow p;
    p.k = k + 1;
    p.name = std::string(ParameterNames()[static_cast<size_t>(k)]);
    p.value = 1.0;
    p.status = "verified";
    p.line = static_cast<size_t>(k + 2);
    d.parameters.push_back(p);
  }
  auto set = [&d](int k, double value, std::optional<double> alt, const char* altStatus) {
    ParameterRow& p = d.parameters[static_cast<size_t>(k - 1)];
    p.value = value;
    p.alt = alt;
    p.altStatus = altStatus;
  };
  set(1, 0.0, std::nullopt, "");                         // RMCONR
  set(2, 15.0, std::nullopt, "");                        // DEPTIM
  set(9, 14.0, std::nullopt, "");                        // TWEATH
  set(14, 0.7, 1.5, "verified");                         // YMLK: the smaller is kept
  set(32, 190.0, 290.5, "verified");                     // CVEG1: the larger is kept
  set(35, 8000.0, 4745.0, "recalled, not verified");     // BREATH: the larger is kept
  set(36, 14.0, 60.0, "recalled, not verified");         // DELVEG: the smaller is kept
  return d;
}

const ImportedNuclide* Find(const ImportedDataset& d, const std::string& name) {
  for (const ImportedNuclide& n : d.nuclides) {
    if (n.name == name) return &n;
  }
  return nullptr;
}

TEST(ImportRules, NamesChainsAndIndexNumbers) {
  ImportedDataset d;
  std::string err;
  ASSERT_TRUE(BuildDataset(MadeUpFigures(), &d, &err)) << err;
  // Complete nuclides, N-13, and every radioactive nuclide their decay
  // reaches: BA-137M, XE-131M, and Y-90 (external data only).
  std::vector<std::string> names;
  for (const ImportedNuclide& n : d.nuclides) names.push_back(n.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"N-13", "SR-90", "Y-90", "I-131", "XE-131M", "CS-137", "BA-137M"}));
  struct Case {
    const char* name;
    std::vector<std::string> chain;
    int generalUse, level23, lowerLevels;
  };
  const Case cases[] = {
      // Ba-137m (2.6 minutes under 30 years, branch 0.3) is folded into
      // CS-137: following it would count it as all of CS-137's decays.
      {"CS-137", {"CS-137"}, 1, 1, 0},    // no Level 1 limits
      {"BA-137M", {"BA-137M"}, 0, 0, 0},  // partial: a decay product only
      {"I-131", {"I-131"}, 1, 1, 1},      // Xe-131m (0.05) adds little and lives longer
      {"XE-131M", {"XE-131M"}, 1, 1, 1},  // noble gas: complete
      {"SR-90", {"SR-90"}, 1, 1, 0},      // Y-90's half-life equals SR-90's
      {"Y-90", {"Y-90"}, 0, 0, 0},       {"N-13", {"N-13"}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const ImportedNuclide* n = Find(d, c.name);
    ASSERT_NE(n, nullptr) << c.name;
    EXPECT_EQ(n->chain.members, c.chain) << c.name << ": " << n->chain.end;
    EXPECT_EQ(n->index[kIdxAvailable], 1) << c.name;
    EXPECT_EQ(n->index[kIdxGeneralUse], c.generalUse) << c.name;
    EXPECT_EQ(n->index[kIdxTable2] != 0, c.level23 == 1) << c.name;
    EXPECT_EQ(n->index[kIdxLowerLevels], c.lowerLevels) << c.name;
  }
  EXPECT_FALSE(Find(d, "BA-137M")->chainMember);
  // The fold: Ba-137m's factors, weighted by the branch times its activity
  // in equilibrium with Cs-137, lambda_Ba / (lambda_Ba - lambda_Cs).
  const ImportedNuclide& cs = *Find(d, "CS-137");
  ASSERT_EQ(cs.folds.size(), 1u);
  EXPECT_EQ(cs.folds[0].member, "BA-137M");
  const double weight = 0.3 * (1 / 0.0018) / (1 / 0.0018 - 1 / 11000.0);
  EXPECT_NEAR(cs.folds[0].weight, weight, 1e-6 * weight);
  const ImportedNuclide& ba = *Find(d, "BA-137M");
  EXPECT_FLOAT_EQ(cs.immersion, static_cast<float>(cs.ownImmersion + cs.folds[0].weight * ba.immersion));
  EXPECT_FLOAT_EQ(cs.ground, static_cast<float>(cs.ownGround + cs.folds[0].weight * ba.ground));
  EXPECT_EQ(cs.forms[0].factor, cs.forms[0].ownFactor);  // Ba-137m has no inhalation coefficient
  // BRANCHES.tbl: every radioactive branch between listed names, then the fold.
  ASSERT_EQ(d.branches.branches.size(), 3u);
  EXPECT_EQ(d.branches.branches[0].parent, "SR-90");
  EXPECT_EQ(d.branches.branches[1].parent, "I-131");
  EXPECT_EQ(d.branches.branches[2].daughter, "BA-137M");
  ASSERT_EQ(d.branches.folds.size(), 1u);
  EXPECT_EQ(d.branches.folds[0].feeder, "CS-137");
  // Record numbers: positions for the one-per-name tables; headers in order.
  EXPECT_EQ(cs.index[kIdxHalfLife], 6);
  EXPECT_EQ(cs.index[kIdxTable22], 6);
  const ImportedNuclide& first = d.nuclides[0];
  EXPECT_EQ(first.index[kIdxFormHeader], 1);
  EXPECT_EQ(first.index[kIdxChain], 1);
  EXPECT_EQ(d.nuclides[1].index[kIdxFormHeader], 1 + 1 + static_cast<int>(first.forms.size()));
}

TEST(ImportRules, FormsIngestionAndExternalFactors) {
  ImportedDataset d;
  std::string err;
  ASSERT_TRUE(BuildDataset(MadeUpFigures(), &d, &err)) << err;
  const ImportedNuclide& cs = *Find(d, "CS-137");
  ASSERT_EQ(cs.forms.size(), 3u);
  EXPECT_EQ(cs.forms[0].absorptionClass, 'S');  // the largest first, then source order
  EXPECT_TRUE(cs.forms[0].isDefault);
  EXPECT_EQ(cs.forms[1].absorptionClass, 'F');
  EXPECT_FALSE(cs.forms[1].isDefault);
  EXPECT_EQ(cs.forms[2].absorptionClass, 'M');
  EXPECT_FLOAT_EQ(cs.forms[0].factor, static_cast<float>(4e-8 * 3.7e15));
  EXPECT_FLOAT_EQ(cs.ownImmersion, static_cast<float>(4e-16 * 1e5 * 3.7e10 * 365.25 * 86400));
  EXPECT_FLOAT_EQ(cs.halfLifeYears, static_cast<float>(11000.0 / 365.0));
  const ImportedNuclide& iodine = *Find(d, "I-131");
  EXPECT_EQ(iodine.forms[0].absorptionClass, 'V');
  EXPECT_FLOAT_EQ(iodine.ingestion, static_cast<float>(2.2e-8 * 3.7e15));  // the larger row
  const ImportedNuclide& xenon = *Find(d, "XE-131M");
  ASSERT_EQ(xenon.forms.size(), 1u);
  EXPECT_EQ(xenon.forms[0].absorptionClass, 'V');
  EXPECT_EQ(xenon.forms[0].factor, 0.0f);
  EXPECT_EQ(xenon.ingestion, 0.0f);
  EXPECT_EQ(Find(d, "BA-137M")->forms[0].absorptionClass, '-');
  // A noble gas counts as a gas in any form.
  ASSERT_TRUE(xenon.possessionLimit.has_value());
  EXPECT_EQ(*xenon.possessionLimit, (std::array<float, 3>{1e3f, 1e3f, 1e3f}));
}

TEST(ImportRules, TransferFactorsAndParameters) {
  ImportedDataset d;
  std::string err;
  ASSERT_TRUE(BuildDataset(MadeUpFigures(), &d, &err)) << err;
  auto element = [&d](const std::string& symbol) {
    return *std::find_if(d.elements.begin(), d.elements.end(),
                         [&](const ImportedTransfer& t) { return t.symbol == symbol; });
  };
  // Only the leafy factor given: every crop takes it, so the diet mean is
  // 0.5 x the consumption-weighted dry fraction.
  const double dietDry = (0.041 * 0.20 + 0.383 * 0.25 + 0.175 * 0.18 + 0.197 * 0.91) / 0.796;
  const ImportedTransfer cs = element("CS");
  EXPECT_FLOAT_EQ(cs.vegetable, static_cast<float>(0.5 * dietDry));
  EXPECT_FLOAT_EQ(cs.forage, static_cast<float>(0.1 * 0.22));
  EXPECT_FLOAT_EQ(cs.milk, 8e-3f);
  EXPECT_TRUE(cs.fallbacks.empty());
  const ImportedTransfer ba = element("BA");
  EXPECT_FLOAT_EQ(ba.forage, static_cast<float>(0.2 * 0.22));  // leafy stands in for forage
  ASSERT_EQ(ba.fallbacks.size(), 1u);
  const ImportedTransfer xe = element("XE");
  EXPECT_EQ(xe.vegetable + xe.forage + xe.milk + xe.meat, 0.0f);
  // The conservative value of each pair.
  auto parameter = [&d](int k) { return d.parameters[static_cast<size_t>(k - 1)]; };
  EXPECT_EQ(parameter(14).value, 0.7f);
  EXPECT_EQ(parameter(32).value, 290.5f);
  EXPECT_EQ(parameter(35).value, 8000.0f);
  EXPECT_FALSE(parameter(35).recalledUsed);
  EXPECT_TRUE(parameter(35).recalledInvolved);
  EXPECT_EQ(parameter(36).value, 14.0f);
}

// Adds a nuclide with data for every pathway (so that it is listed for
// its own sake) and its element.
void AddComplete(RefData* d, DecayNuclide n) {
  External(d, n.name, 1e-15, 1e-17);
  Internal(d, n.name, {{'M', 1e-9}}, {1e-9});
  std::string symbol = n.element;
  for (char& c : symbol) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!d->elements.count(symbol)) d->elements[symbol] = Element(n.element, n.z, 0.1, 0.1, 1e-3, 1e-3);
  d->nuclides[n.name] = std::move(n);
}

// A daughter listed only as a chain member.
void AddMember(RefData* d, DecayNuclide n) {
  std::string symbol = n.element;
  for (char& c : symbol) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!d->elements.count(symbol)) d->elements[symbol] = Element(n.element, n.z, 0.1, 0.1, 1e-3, 1e-3);
  d->nuclides[n.name] = std::move(n);
}

constexpr double kSecondsPerDay = 86400;

RefData FiguresWithShortLivedIsomers(DecaySource source) {
  RefData d = MadeUpFigures();
  d.decaySource = source;
  // Folded: an isomer of 39.6 s fed by a parent of 462 days.
  AddComplete(&d, Nuclide("CD-109", "Cd", 48, 109, 462, {{"AG-109M", 1.0, "radioactive", "EC"}}));
  AddMember(&d, Nuclide("AG-109M", "Ag", 47, 109, 39.6 / kSecondsPerDay, {{"AG-109", 1.0, "stable", "IT"}}));
  // Folded, and its daughter attaches to the parent, the fractions added:
  // ZR-97 -> NB-97M 0.95 -> NB-97, and ZR-97 -> NB-97 0.05.
  AddComplete(&d,
              Nuclide("ZR-97", "Zr", 40, 97, 0.7,
                      {{"NB-97M", 0.95, "radioactive", "beta-"}, {"NB-97", 0.05, "radioactive", "beta-"}}));
  AddMember(&d,
            Nuclide("NB-97M", "Nb", 41, 97, 58.7 / kSecondsPerDay, {{"NB-97", 1.0, "radioactive", "IT"}}));
  AddMember(&d, Nuclide("NB-97", "Nb", 41, 97, 0.05, {{"MO-97", 1.0, "stable", "beta-"}}));
  // Not folded: a noble gas; a parent less than 100 times longer-lived; an
  // isomer of 60 s or more.
  AddComplete(&d, Nuclide("RB-81", "Rb", 37, 81, 0.19, {{"KR-81M", 0.957, "radioactive", "beta+EC"}}));
  AddMember(&d, Nuclide("KR-81M", "Kr", 36, 81, 13.1 / kSecondsPerDay, {{"KR-81", 1.0, "stable", "IT"}}));
  AddComplete(&d, Nuclide("BI-212N", "Bi", 83, 212, 25.0 / 1440, {{"PO-212M", 1.0, "radioactive", "beta-"}}));
  AddMember(&d,
            Nuclide("PO-212M", "Po", 84, 212, 45.1 / kSecondsPerDay, {{"PB-208", 1.0, "stable", "alpha"}}));
  AddComplete(&d, Nuclide("PD-111", "Pd", 46, 111, 1.0, {{"AG-111M", 1.0, "radioactive", "beta-"}}));
  AddMember(&d, Nuclide("AG-111M", "Ag", 47, 111, 60.0 / kSecondsPerDay, {{"AG-111", 1.0, "stable", "IT"}}));
  return d;
}

TEST(ImportRules, ShortLivedIsomersFedByEndfDataAreFoldedIntoTheirParent) {
  struct Case {
    const char* name;
    std::vector<std::string> endf, icrp107;
  };
  const Case cases[] = {
      {"CD-109", {"CD-109"}, {"CD-109", "AG-109M"}},
      {"ZR-97", {"ZR-97", "NB-97"}, {"ZR-97", "NB-97M", "NB-97"}},
      {"RB-81", {"RB-81", "KR-81M"}, {"RB-81", "KR-81M"}},
      {"BI-212N", {"BI-212N", "PO-212M"}, {"BI-212N", "PO-212M"}},
      {"PD-111", {"PD-111", "AG-111M"}, {"PD-111", "AG-111M"}},
  };
  for (DecaySource source : {DecaySource::kEndf, DecaySource::kIcrp107}) {
    ImportedDataset d;
    std::string err;
    ASSERT_TRUE(BuildDataset(FiguresWithShortLivedIsomers(source), &d, &err)) << err;
    for (const Case& c : cases) {
      const ImportedNuclide* n = Find(d, c.name);
      ASSERT_NE(n, nullptr) << c.name;
      EXPECT_EQ(n->chain.members, source == DecaySource::kEndf ? c.endf : c.icrp107)
          << c.name << (source == DecaySource::kEndf ? " (ENDF)" : " (ICRP 107)") << ": " << n->chain.end;
    }
    const ImportedNuclide& zr = *Find(d, "ZR-97");
    if (source == DecaySource::kEndf) {
      EXPECT_EQ(zr.chain.fractions, std::vector<double>{1.0});
      EXPECT_EQ(zr.chain.folded, std::vector<std::string>{"ZR-97 -> NB-97M (58.7 s, branch 0.95)"});
      // A folded isomer that nothing else needs is not listed.
      EXPECT_EQ(Find(d, "AG-109M"), nullptr);
      EXPECT_EQ(Find(d, "NB-97M"), nullptr);
    } else {
      EXPECT_TRUE(zr.chain.folded.empty());
      EXPECT_NE(Find(d, "AG-109M"), nullptr);
    }
  }
}

// The measure of a dataset's chains against their full branched decay.
std::vector<BranchingResult> Measured(const ImportedDataset& d) {
  ModelMembers stored;
  std::map<std::string, const ImportedTransfer*> transfer;
  for (const ImportedTransfer& t : d.elements) transfer[t.symbol] = &t;
  std::map<std::string, std::vector<std::string>> chains;
  for (const ImportedNuclide& n : d.nuclides) {
    const ImportedTransfer& t = *transfer.at(n.element);
    const std::string padded = PadName(n.name);
    const double halfLife = static_cast<double>(n.halfLifeYears) * 365.0;
    stored[n.name] = {{padded, halfLife, n.immersion, n.forms[0].factor, n.ground},
                      {padded, halfLife, t.vegetable, t.forage, t.milk, t.meat, n.ingestion}};
    chains[n.name] = n.chain.members;
  }
  std::array<float, kParameterCount> values{};
  for (int k = 0; k < kParameterCount; ++k)
    values[static_cast<size_t>(k)] = d.parameters[static_cast<size_t>(k)].value;
  const Level4Parameters p = Level4ParametersFromRecord(values);
  const ModelMembers own = WithoutFolds(stored, d.branches.folds);
  const BranchMap branches = BranchesByParent(d.branches.branches);
  std::vector<BranchingResult> results;
  for (const ImportedNuclide& n : d.nuclides) {
    DecayNetwork network;
    std::string err;
    EXPECT_TRUE(BuildNetwork(n.name, branches, &network, &err)) << err;
    results.push_back(CompareDoses(n.name, ChainDosesAtGeometries(chains.at(n.name), stored, p),
                                   NetworkDosesAtGeometries(network, own, p)));
  }
  return results;
}

// A thorium-like series: a long-lived parent PB-212 (10.6 h) -> BI-212
// (61 min) -> TL-208 (3 min, 0.36, a strong gamma) or PO-212 (0.64,
// almost nothing); and a branching whose small branch carries the dose
// and lives too long to be folded: TE-127M-like.
RefData FiguresWithBranchings(bool swapped) {
  RefData d = MadeUpFigures();
  std::vector<DecayBranch> bismuth = {{"TL-208", 0.36, "radioactive", "alpha"},
                                      {"PO-212", 0.64, "radioactive", "beta-"}};
  std::vector<DecayBranch> antimony = {{"TE-127", 0.85, "radioactive", "beta-"},
                                       {"TE-127M", 0.15, "radioactive", "beta-"}};
  if (swapped) {
    std::swap(bismuth[0], bismuth[1]);
    std::swap(antimony[0], antimony[1]);
  }
  AddComplete(&d, Nuclide("PB-212", "Pb", 82, 212, 10.64 / 24, {{"BI-212", 1.0, "radioactive", "beta-"}}));
  AddComplete(&d, Nuclide("BI-212", "Bi", 83, 212, 60.55 / 1440, bismuth));
  AddMember(&d, Nuclide("TL-208", "Tl", 81, 208, 3.053 / 1440, {{"PB-208", 1.0, "stable", "beta-"}}));
  External(&d, "TL-208", 1.7e-13, 2e-15);
  AddMember(&d,
            Nuclide("PO-212", "Po", 84, 212, 3e-7 / kSecondsPerDay, {{"PB-208", 1.0, "stable", "alpha"}}));
  External(&d, "PO-212", 1e-19, 1e-21);
  AddComplete(&d, Nuclide("SB-127", "Sb", 51, 127, 3.85, antimony));
  AddComplete(&d, Nuclide("TE-127", "Te", 52, 127, 9.35 / 24, {{"I-127", 1.0, "stable", "beta-"}}));
  AddComplete(&d, Nuclide("TE-127M", "Te", 52, 127, 106, {{"TE-127", 1.0, "radioactive", "IT"}}));
  d.ingestion["TE-127M"][0].svPerBq = 1e-6;  // the dose of the small branch, by ingestion
  d.ground["TE-127M"].si = 1e-14;            // and on the ground
  return d;
}

TEST(ImportRules, ChainsBoundTheFullBranchedDecayAtEveryBranching) {
  ImportedDataset d;
  std::string err;
  ASSERT_TRUE(BuildDataset(FiguresWithBranchings(false), &d, &err)) << err;
  for (const BranchingResult& r : Measured(d)) {
    SCOPED_TRACE(r.name);
    EXPECT_GE(r.Lowest(kTotalPath), kBranchingBound);
  }
  // TL-208 lives shorter than BI-212: folded, with its activity in
  // equilibrium, 0.36 x lambda_Tl / (lambda_Tl - lambda_Bi); the chain
  // follows the other branch. PB-212's chain passes BI-212, whose factors
  // hold TL-208 already: it folds nothing more.
  const ImportedNuclide& bi = *Find(d, "BI-212");
  EXPECT_EQ(bi.chain.members, (std::vector<std::string>{"BI-212", "PO-212"}));
  ASSERT_EQ(bi.folds.size(), 1u);
  EXPECT_EQ(bi.folds[0].member, "TL-208");
  const double weight = 0.36 * (1 / 3.053) / (1 / 3.053 - 1 / 60.55);
  EXPECT_NEAR(bi.folds[0].weight, weight, 1e-6 * weight);
  const ImportedNuclide& pb = *Find(d, "PB-212");
  EXPECT_EQ(pb.chain.members, (std::vector<std::string>{"PB-212", "BI-212", "PO-212"}));
  EXPECT_TRUE(pb.folds.empty());
  // Every pathway of the thorium-like names keeps the bound, the ground
  // dose of TL-208 included.
  for (const BranchingResult& r : Measured(d)) {
    if (r.name != "PB-212" && r.name != "BI-212") continue;
    for (int k = 0; k < kBranchingPathways; ++k) {
      EXPECT_GE(r.Lowest(k), kBranchingBound) << r.name << " " << BranchingPathwayName(k);
    }
  }
  // SB-127: the small branch to the long-lived TE-127M carries the dose
  // and cannot be folded (it outlives SB-127): the chain follows it.
  EXPECT_EQ(Find(d, "SB-127")->chain.members, (std::vector<std::string>{"SB-127", "TE-127M", "TE-127"}));
  EXPECT_EQ(Find(d, "SB-127")->chain.followed, "TE-127M");
}

TEST(ImportRules, ChainsDoNotDependOnTheOrderOfTheBranches) {
  ImportedDataset a, b;
  std::string err;
  ASSERT_TRUE(BuildDataset(FiguresWithBranchings(false), &a, &err)) << err;
  ASSERT_TRUE(BuildDataset(FiguresWithBranchings(true), &b, &err)) << err;
  ASSERT_EQ(a.nuclides.size(), b.nuclides.size());
  for (size_t i = 0; i < a.nuclides.size(); ++i) {
    EXPECT_EQ(a.nuclides[i].chain.members, b.nuclides[i].chain.members) << a.nuclides[i].name;
    EXPECT_EQ(a.nuclides[i].folds.size(), b.nuclides[i].folds.size()) << a.nuclides[i].name;
  }
}

TEST(ImportRules, FormsKeepTheRecordsOfAPreviousLayout) {
  ImportedDataset first;
  std::string err;
  ASSERT_TRUE(BuildDataset(MadeUpFigures(), &first, &err)) << err;
  const std::string text = WriteDatasetSource(first, Table::kTable21);
  FormLayout layout;
  ASSERT_TRUE(ReadFormLayout(text, &layout, &err)) << err;
  EXPECT_EQ(layout.size(), first.nuclides.size());
  // New names (the branchings) sort in among the old ones; every old name
  // keeps its form records, and the new ones follow at the end.
  ImportedDataset second;
  ASSERT_TRUE(BuildDataset(FiguresWithBranchings(false), &second, &err, &layout)) << err;
  int32_t end = 0;
  for (const auto& [name, place] : layout) end = std::max(end, place.header + place.count);
  int32_t next = end + 1;
  for (const ImportedNuclide& n : second.nuclides) {
    const auto old = layout.find(n.name);
    if (old != layout.end()) {
      EXPECT_EQ(n.index[kIdxFormHeader], old->second.header) << n.name;
      continue;
    }
    EXPECT_EQ(n.index[kIdxFormHeader], next) << n.name;
    next += 1 + static_cast<int32_t>(n.forms.size());
  }
  const std::string written = WriteDatasetSource(second, Table::kTable21);
  EXPECT_EQ(written.substr(0, written.find(" forms PB-212")).size() > text.size() - 200, true);
  FormLayout again;
  ASSERT_TRUE(ReadFormLayout(written, &again, &err)) << err;
  for (const auto& [name, place] : layout) EXPECT_EQ(again.at(name).header, place.header) << name;
  // A layout that cannot be kept: a name no longer listed, or another
  // number of forms.
  FormLayout gone = layout;
  gone["XX-1"] = {end + 1, 1};
  EXPECT_FALSE(BuildDataset(FiguresWithBranchings(false), &second, &err, &gone));
  EXPECT_NE(err.find("XX-1"), std::string::npos) << err;
  FormLayout changed = layout;
  changed.at("CS-137").count = 2;
  EXPECT_FALSE(BuildDataset(FiguresWithBranchings(false), &second, &err, &changed));
  EXPECT_NE(err.find("CS-137 has 2 forms"), std::string::npos) << err;
  // A source whose headers do not follow one another is no layout.
  EXPECT_FALSE(ReadFormLayout("1 forms A-1 1\n2 form 1 F *\n3 form 1 M \"\"\n4 forms B-2 1\n", &again, &err));
}

TEST(ImportRules, EachFormOfANameHasAClassLetterOfItsOwn) {
  RefData d = MadeUpFigures();
  auto form = [](char cls, const char* text, double sv) {
    InhalationRow row;
    row.absorptionClass = cls;
    row.form = text;
    row.svPerBq = sv;
    return row;
  };
  AddComplete(&d, Nuclide("H-3", "H", 1, 3, 4500, {{"HE-3", 1.0, "stable", "beta-"}}));
  d.inhalation["H-3"] = {form('F', "tritiated compounds (particulate)", 6.2e-12),
                         form('M', "tritiated compounds (particulate)", 4.5e-11),
                         form('S', "tritiated compounds (particulate)", 2.6e-10),
                         form('V', "OBT", 4.1e-11),
                         form('V', "HT", 1.8e-15),
                         form('V', "CH3T", 1.8e-13),
                         form('V', "HTO", 1.8e-11)};
  AddComplete(&d, Nuclide("C-14", "C", 6, 14, 2.09e6, {{"N-14", 1.0, "stable", "beta-"}}));
  d.inhalation["C-14"] = {form('F', "", 2e-10),        form('M', "", 2e-9),    form('S', "", 5.8e-9),
                          form('V', "CO2", 6.2e-12),   form('V', "CO", 8e-13), form('V', "CH4", 2.9e-12),
                          form('V', "vapour", 5.8e-10)};
  AddComplete(&d, Nuclide("HG-203", "Hg", 80, 203, 46.6, {{"TL-203", 1.0, "stable", "beta-"}}));
  d.inhalation["HG-203"] = {form('F', "organic", 5.6e-10), form('F', "inorganic", 4.6e-10),
                            form('M', "inorganic", 2.4e-9), form('V', "vapour (mercury vapour)", 7e-9)};
  d.inhalation["I-131"] = {form('F', "", 7.4e-9), form('V', "I2", 2e-8), form('V', "CH3I", 1.5e-8)};
  ImportedDataset dataset;
  std::string err;
  ASSERT_TRUE(BuildDataset(d, &dataset, &err)) << err;
  auto letters = [&](const char* name) {
    std::string out;
    for (const ImportedForm& f : Find(dataset, name)->forms) out += f.absorptionClass;
    return out;
  };
  // The default (largest) first, then in source order.
  EXPECT_EQ(letters("H-3"), "SFMOGCV");
  EXPECT_EQ(letters("C-14"), "SFMDXCV");
  EXPECT_EQ(letters("HG-203"), "VOFM");
  EXPECT_EQ(letters("I-131"), "VFC");
  // Two forms that would share a letter are refused.
  d.inhalation["I-131"].push_back(form('V', "vapour", 1e-9));
  EXPECT_FALSE(BuildDataset(d, &dataset, &err));
  EXPECT_NE(err.find("I-131: two inhalation forms would have the class letter V"), std::string::npos) << err;
}

TEST(ImportRules, DoseCoefficientsWithoutDecayDataAreListedNotImported) {
  RefData d = MadeUpFigures();
  External(&d, "TE-123", 1e-18, 1e-20);
  Internal(&d, "TE-123", {{'M', 1e-9}}, {1e-9});
  ImportedDataset dataset;
  std::string err;
  ASSERT_TRUE(BuildDataset(d, &dataset, &err)) << err;
  EXPECT_EQ(Find(dataset, "TE-123"), nullptr);
  EXPECT_EQ(dataset.noDecayData, std::vector<std::string>{"TE-123"});
}

// The reference figures beside the checkout, when present.
std::string RefDataDir() {
  return (std::filesystem::path(TALVEN_SOURCE_DIR).parent_path() / "shared" / "refdata").string();
}

TEST(ImportRefData, ReadsBothDecayFolders) {
  if (!std::filesystem::exists(std::filesystem::path(RefDataDir()) / "decay-endf" / "nuclides.tsv")) {
    GTEST_SKIP() << "no reference figures at " << RefDataDir();
  }
  RefData endf, icrp;
  std::string err;
  ASSERT_TRUE(ReadRefData(RefDataDir(), DecaySource::kEndf, &endf, &err)) << err;
  ASSERT_TRUE(ReadRefData(RefDataDir(), DecaySource::kIcrp107, &icrp, &err)) << err;
  EXPECT_EQ(endf.files.front().relativePath, "decay-endf/nuclides.tsv");
  EXPECT_EQ(icrp.files.front().relativePath, "decay/nuclides.tsv");
  // ENDF: the half-life in seconds (Cs-137 949252600 s, line 270), five
  // progeny groups (Es-254m, line 316), combined mode texts (Ne-24, line
  // 643), no Te-123 and no Pm-140.
  EXPECT_DOUBLE_EQ(endf.nuclides.at("CS-137").halfLifeDays, 949252600.0 / 86400);
  const DecayNuclide& es = endf.nuclides.at("ES-254M");
  ASSERT_EQ(es.branches.size(), 5u);
  EXPECT_EQ(es.branches[3].daughter, "ES-254");
  EXPECT_DOUBLE_EQ(es.branches[3].fraction, 0.0155);
  EXPECT_EQ(es.branches[4].status, "fission");
  EXPECT_EQ(endf.nuclides.at("NE-24").branches[0].mode, "beta-,beta-");
  EXPECT_EQ(endf.nuclides.count("TE-123"), 0u);
  EXPECT_EQ(endf.nuclides.count("PM-140"), 0u);
  // ICRP 107: the half-life as written, in its unit, with its year of
  // 365.2422 days (Cs-137 30.1671 y).
  EXPECT_DOUBLE_EQ(icrp.nuclides.at("CS-137").halfLifeDays, 30.1671 * 365.2422);
  EXPECT_EQ(icrp.nuclides.count("TE-123"), 1u);
}

TEST(ImportRules, RefusesWhatCannotBeSound) {
  // An element without any transfer factor and without an analogue.
  RefData figures = MadeUpFigures();
  figures.elements.erase("SR");
  ImportedDataset d;
  std::string err;
  EXPECT_FALSE(BuildDataset(figures, &d, &err));
  EXPECT_NE(err.find("SR"), std::string::npos) << err;
  // A vegetable consumption that is not the diet of the transfer factors.
  figures = MadeUpFigures();
  figures.parameters[31].alt.reset();
  EXPECT_FALSE(BuildDataset(figures, &d, &err));
  EXPECT_NE(err.find("CVEG1"), std::string::npos) << err;
}

}  // namespace
}  // namespace talven
