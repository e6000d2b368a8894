// The importer's rules on a small made-up set of figures (the real import
// is checked against the shipped tables in dataset_test.cpp): chains, the
// complete/partial split, forms, the largest ingestion row, transfer-factor
// fallbacks, the Level 4 parameter of each pair, the noble-gas possession
// limits; and its readers: TSV fields, half-life units, SHA-256.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/table_layouts.h"
#include "tests/tools/tables_test_util.h"
#include "tools/tables/import_dataset.h"
#include "tools/tables/import_refdata.h"
#include "tools/tables/import_tsv.h"

namespace talven {
namespace {

TEST(ImportTsv, Sha256OfKnownTexts) {
  struct Case {
    std::string text;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the padding needs a second block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000, 'a'),
       "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sha256Hex(c.text), c.digest) << c.text.size() << " bytes";
}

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
  add(Nuclide("CS-137", "Cs", 55, 137, 11000, {{"BA-137", 0.7, "stable"}, {"BA-137M", 0.3, "radioactive"}}));
  add(Nuclide("BA-137M", "Ba", 56, 137, 0.0018, {{"BA-137", 1.0, "stable"}}));
  // I-131's only radioactive branch is below 0.1: the chain ends.
  add(Nuclide("I-131", "I", 53, 131, 8.0, {{"XE-131M", 0.05, "radioactive"}, {"XE-131", 0.95, "stable"}}));
  add(Nuclide("XE-131M", "Xe", 54, 131, 11.9, {{"XE-131", 1.0, "stable"}}));
  // SR-90's daughter has the same half-life: the chain ends before it.
  add(Nuclide("SR-90", "Sr", 38, 90, 10500, {{"Y-90", 1.0, "radioactive"}}));
  add(Nuclide("Y-90", "Y", 39, 90, 10500, {{"ZR-90", 1.0, "stable"}}));
  add(Nuclide("N-13", "N", 7, 13, 0.0069, {{"C-13", 1.0, "stable"}}));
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
  // Complete nuclides, N-13, and BA-137M as CS-137's chain member; not
  // Y-90 (only external data, and SR-90's chain ends before it).
  std::vector<std::string> names;
  for (const ImportedNuclide& n : d.nuclides) names.push_back(n.name);
  EXPECT_EQ(names, (std::vector<std::string>{"N-13", "SR-90", "I-131", "XE-131M", "CS-137",
                                              "BA-137M"}));
  struct Case {
    const char* name;
    std::vector<std::string> chain;
    int generalUse, level23, lowerLevels;
  };
  const Case cases[] = {
      {"CS-137", {"CS-137", "BA-137M"}, 1, 1, 0},  // no Level 1 limits
      {"BA-137M", {"BA-137M"}, 0, 0, 0},          // partial: chain member only
      {"I-131", {"I-131"}, 1, 1, 1},              // branch 0.05 < 0.1
      {"XE-131M", {"XE-131M"}, 1, 1, 1},          // noble gas: complete
      {"SR-90", {"SR-90"}, 1, 1, 0},              // Y-90's half-life equals SR-90's
      {"N-13", {"N-13"}, 0, 0, 0},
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
  EXPECT_NE(Find(d, "SR-90")->chain.end.find("before Y-90"), std::string::npos);
  EXPECT_NE(Find(d, "I-131")->chain.end.find("below 0.1"), std::string::npos);
  // Record numbers: positions for the one-per-name tables; headers in order.
  const ImportedNuclide& cs = *Find(d, "CS-137");
  EXPECT_EQ(cs.index[kIdxHalfLife], 5);
  EXPECT_EQ(cs.index[kIdxTable22], 5);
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
  EXPECT_FLOAT_EQ(cs.immersion, static_cast<float>(4e-16 * 1e5 * 3.7e10 * 365.25 * 86400));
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
