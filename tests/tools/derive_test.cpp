// The derived Level 2 and 3 factors: values against hand computations on
// the test set, the TABLE2 = TABLE3 + food identity, the rewriting of the
// sources, the derive command and the check of a derived set.
#include "tools/tables/derive.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <functional>

#include "tests/tools/tables_test_util.h"
#include "tools/tables/compile.h"
#include "tools/tables/table_check.h"

namespace talven {
namespace {

namespace fs = std::filesystem;

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

ListedNuclide Listed(const TableSet& set, std::string_view name) {
  return ListedNuclides(set)[static_cast<size_t>(PositionOf(set, name) - 1)];
}

ScreeningFactors FactorsOf(const TableSet& set, std::string_view name) {
  ScreeningFactors f;
  std::string err;
  EXPECT_TRUE(DeriveScreeningFactors(set, Listed(set, name), &f, &err)) << err;
  return f;
}

// The fixture's Level 4 parameters (tests/fixtures/tables/TABLEL4.tbl), in
// the model's units.
constexpr double kRmconr = 0.05 / 365;  // [1/day]
constexpr double kDeptim = 15 * 365;    // [days]
constexpr double kVdepp = 86.4;         // [m/day]
constexpr double kFrveg = 0.2, kFrmlk = 0.2, kFrmea = 0.2;
constexpr double kWeathering = 0.693 / 14;                          // [1/day]
constexpr double kTeveg = 60, kTemlk = 30, kTemea = 30;             // [days]
constexpr double kYveg = 2, kYmlk = 0.7, kYmea = 0.7;               // [kg/m2]
constexpr double kPveg = 240, kPmlk = 240, kPmea = 240;             // [kg/m2]
constexpr double kQmlk = 50, kQmea = 50, kQwmlk = 60, kQwmea = 50;  // [kg/day]
constexpr double kCh20 = 0.008;                                     // [kg/m3]
constexpr double kFhveg = 0.1, kFhmeat = 0.1, kFhmilk = 0.11, kFhfeed = 0.1;
constexpr double kCveg1 = 190, kCmilk1 = 110, kCmeat1 = 95;  // [kg/year]
constexpr double kBreath = 8000;                             // [m3/year]
constexpr double kDelveg = 14, kDelmlk = 2, kDelmea = 20;    // [days]

// Activity built up over t at removal mu from a unit source: SolveChain's
// one-member sum lambda (1 - exp(-mu t)) / (lambda mu) = (1 - exp(-mu t)) / mu.
double Buildup(double mu, double t) { return (1 - std::exp(-mu * t)) / mu; }

TEST(Derive, OneMemberParticulateByHand) {
  // CO-60 alone in its chain: half-life 5.271 years, immersion 1.4E+10,
  // first inhalation form 3.7E+07 (M), ground 2.6E+08, ingestion 1.3E+07,
  // cobalt Bv 9.4E-03, Bf 2.0E-02, Bmilk 1.0E-03, Bmeat 1.3E-02.
  const TableSet set = LoadFixtureTables();
  const double lambda = 0.693147 / (static_cast<double>(5.271f) * 365);
  const double soil = Buildup(lambda + kRmconr, kDeptim) * kVdepp;  // per unit deposition
  auto plant = [&](double exposure) { return Buildup(lambda + kWeathering, exposure) * kVdepp; };
  const double level3 = 1.4e10 + kBreath * 3.7e7 + 2.6e8 * kVdepp * Buildup(lambda + kRmconr, kDeptim);
  const double vegetable = kFrveg / kYveg * plant(kTeveg) + 9.4e-3 / kPveg * soil;
  const double milk = kQmlk * 1.0e-3 * (kFrmlk / kYmlk * plant(kTemlk) + 2.0e-2 / kPmlk * soil);
  const double meat = kQmea * 1.3e-2 * (kFrmea / kYmea * plant(kTemea) + 2.0e-2 / kPmea * soil);
  const double vegetableFactor = kCveg1 * vegetable * std::exp(-lambda * kDelveg) * 1.3e7;
  const double milkMeatFactor =
      (kCmilk1 * milk * std::exp(-lambda * kDelmlk) + kCmeat1 * meat * std::exp(-lambda * kDelmea)) * 1.3e7;

  const ScreeningFactors f = FactorsOf(set, "CO-60");
  EXPECT_NEAR(f.level3 / level3, 1, 1e-6);
  EXPECT_NEAR(f.vegetable / vegetableFactor, 1, 1e-6);
  EXPECT_NEAR(f.milkMeat / milkMeatFactor, 1, 1e-6);
  EXPECT_NEAR(f.level2 / (level3 + vegetableFactor + milkMeatFactor), 1, 1e-6);
}

TEST(Derive, TritiumByHand) {
  // H-3: immersion 3.8E+04, first form 9.6E+04, ground 0, ingestion 6.7E+04;
  // the foods follow the specific activity of the air's water.
  const TableSet set = LoadFixtureTables();
  const double lambda = 0.693147 / (static_cast<double>(12.32f) * 365);
  const double vegetable = kFhveg * 9 / kCh20;
  const double milk = kFhmilk * kQmlk * (9 * kFhfeed / kCh20) / (kQwmlk / 9 + kQmlk * kFhfeed);
  const double meat = kFhmeat * kQmea * (9 * kFhfeed / kCh20) / (kQwmea / 9 + kFhfeed * kQmea);
  const double vegetableFactor = kCveg1 * vegetable * std::exp(-lambda * kDelveg) * 6.7e4;
  const double milkMeatFactor =
      (kCmilk1 * milk * std::exp(-lambda * kDelmlk) + kCmeat1 * meat * std::exp(-lambda * kDelmea)) * 6.7e4;

  const ScreeningFactors f = FactorsOf(set, "H-3");
  EXPECT_NEAR(f.level3 / (3.8e4 + kBreath * 9.6e4), 1, 1e-6);
  EXPECT_NEAR(f.vegetable / vegetableFactor, 1, 1e-6);
  EXPECT_NEAR(f.milkMeat / milkMeatFactor, 1, 1e-6);
}

TEST(Derive, DaughtersAndNobleGases) {
  const TableSet set = LoadFixtureTables();
  // KR-88 (2.84 hours) deposits nothing (VDEPN 0), so its farms get
  // nothing and the food factors are 0. On the ground, though, the model
  // builds up the chain from the air activities and only then weighs each
  // member with its own deposition velocity: RB-88 (17.8 minutes) counts
  // with VDEPP, at g_2 = lambda_2 / (mu_1 mu_2) after DEPTIM (the
  // exponentials long gone). At no travel time there is no RB-88 in the
  // air, so immersion is KR-88's own and its inhalation factor is 0.
  const ScreeningFactors krypton = FactorsOf(set, "KR-88");
  EXPECT_EQ(krypton.vegetable, 0.0f);
  EXPECT_EQ(krypton.milkMeat, 0.0f);
  const double lambda1 = 0.693147 / (static_cast<double>(3.225e-4f) * 365);
  const double lambda2 = 0.693147 / (static_cast<double>(3.381e-5f) * 365);
  const double rubidium = lambda2 / ((lambda1 + kRmconr) * (lambda2 + kRmconr));
  EXPECT_NEAR(krypton.level3 / (1.2e10 + 7.0e7 * kVdepp * rubidium), 1, 1e-6);
  // CS-137's ground dose comes almost all from BA-137M (ground factor
  // 6.8E+07 against 5.0E+03 for CS-137 itself), in equilibrium with it on
  // the ground: about 6.8E+07 x VDEPP x the buildup of CS-137.
  const double lambda = 0.693147 / (static_cast<double>(30.17f) * 365);
  const double daughterGround = 6.8e7 * kVdepp * Buildup(lambda + kRmconr, kDeptim);
  const ScreeningFactors cesium = FactorsOf(set, "CS-137");
  const double withoutGround = 9.0e5 + kBreath * 1.7e7;
  EXPECT_NEAR((cesium.level3 - withoutGround) / daughterGround, 1, 1e-3);
}

TEST(Derive, LevelTwoIsLevelThreePlusBothFoods) {
  // With both farms at the receptor's home, Level 3 adds
  // C x (VF + MF) to C x TABLE3, which must be the Level 2 dose C x TABLE2.
  TableSet set;
  std::vector<std::string> errors;
  ASSERT_TRUE(CompileSources(TALVEN_FIXTURE_TABLE_SOURCES, &set, &errors)) << Joined(errors);
  DerivedRecords records;
  ASSERT_TRUE(DeriveScreeningRecords(set, &records, &errors)) << Joined(errors);
  ASSERT_EQ(records.table2.size(), 15u);
  for (const ListedNuclide& n : ListedNuclides(set)) {
    if (n.index[kIdxTable2] == 0) continue;
    const DerivedRecord& t2 = records.table2.at(n.index[kIdxTable2]);
    const DerivedRecord& t3 = records.table3.at(n.index[kIdxTable3]);
    const DerivedRecord& t7 = records.table7.at(n.index[kIdxTable7]);
    EXPECT_EQ(t2.name, n.name);
    const float sum = static_cast<float>(static_cast<double>(t3.value[0]) + t7.value[0] + t7.value[1]);
    EXPECT_EQ(t2.value[0], sum) << n.name;
    EXPECT_GT(t3.value[0], 0.0f) << n.name;
  }
}

TEST(Derive, NuclidesThatCannotBeDerived) {
  struct Case {
    const char* what;
    std::function<void(TableSet*)> damage;
    std::string error;
  };
  const Case cases[] = {
      {"a chain member without a half-life record", [](TableSet* s) { SetIndexNumber(s, "BA-137M", 16, 0); },
       "INDX.DAT record 17 (CS-137): chain member 2 (BA-137M, TREE.DAT record 39) index number "
       "16 = 0 is not a record of HALFLIFE.DAT"},
      {"a chain member not on the name list",
       [](TableSet* s) {
         PutText(&BytesOf(s, Table::kTree), (IndexNumberOf(*s, "SR-90", 13) + 1) * 8, 8, "Y-91");
       },
       "INDX.DAT record 8 (SR-90): chain member 2 (Y-91, TREE.DAT record 18) is not on the name "
       "list"},
      {"two equal half-lives in a chain",
       [](TableSet* s) { PutRecordReal(s, Table::kHalfLife, IndexNumberOf(*s, "TC-99M", 16), 8, 7.527e-3f); },
       "INDX.DAT record 10 (MO-99): its chain cannot be solved (a half-life that is not "
       "positive, or two equal removal constants): MO-99 2.74735 days, TC-99M 2.74735 days"},
      {"a nuclide without forms",
       [](TableSet* s) { PutRecordInt(s, Table::kTable21, IndexNumberOf(*s, "IN-111", 9), 8, 0); },
       "INDX.DAT record 12 (IN-111): chain member 1 (IN-111, TREE.DAT record 27) has no first "
       "inhalation form (TABLE21.DAT record 25 holds 0 forms)"},
      {"a factor too large for a 4-byte real",
       [](TableSet* s) {
         PutRecordReal(s, Table::kTableC5, IndexNumberOf(*s, "I-133", 11), 8, 3e38f);
         PutRecordReal(s, Table::kTableC6, IndexNumberOf(*s, "I-133", 12), 8, 3e38f);
       },
       "INDX.DAT record 15 (I-133): a derived factor is not a finite 4-byte real"},
  };
  for (const Case& c : cases) {
    TableSet set = LoadFixtureTables();
    c.damage(&set);
    DerivedRecords records;
    std::vector<std::string> errors;
    EXPECT_FALSE(DeriveScreeningRecords(set, &records, &errors)) << c.what;
    ASSERT_EQ(errors.size(), 1u) << c.what << "\n" << Joined(errors);
    EXPECT_EQ(errors[0].substr(0, c.error.size()), c.error) << c.what;
    // The other nuclides are still derived.
    EXPECT_EQ(records.table3.size(), 14u) << c.what;
  }
}

TEST(Derive, RewritesOnlyTheValues) {
  DerivedRecords records;
  records.table3[1] = {"H-3     ", {1.5e9f, 0}};
  records.table3[3] = {"N-13    ", {0.0f, 0}};
  records.table7[2] = {"C-14    ", {2.25e11f, 4.0e-15f}};
  struct Case {
    Table table;
    std::string text, expected;
  };
  const Case cases[] = {
      {Table::kTable3,
       "# TABLE3.DAT: factors\n"
       " 1 H-3    0          # the value column keeps its place\n"
       " 2 C-14   2.0E+08\n"
       "\n"
       " 3 \"N-13\" 5.2E+09 # a quoted name\n",
       "# TABLE3.DAT: factors\n"
       " 1 H-3    1.5E+09    # the value column keeps its place\n"
       " 2 C-14   2.0E+08\n"
       "\n"
       " 3 \"N-13\" 0       # a quoted name\n"},
      {Table::kTable7, "1 H-3 1 2\n2 C-14 3.0E+10 1.5E+10 # two values\n3 N-13 0 0",
       "1 H-3 1 2\n2 C-14 2.25E+11 4E-15  # two values\n3 N-13 0 0"},
  };
  for (const Case& c : cases) {
    std::string out;
    std::vector<std::string> errors;
    EXPECT_TRUE(RewriteFactorSource(c.table, c.text, records, &out, &errors)) << Joined(errors);
    EXPECT_EQ(out, c.expected);
  }

  struct Bad {
    const char* what;
    std::string text;
    std::string error;
  };
  const Bad bad[] = {
      {"raw record", "1 raw \"H-3     xxxx\"\n2 C-14 1\n3 N-13 1\n",
       "TABLE3.tbl:1: record 1 (H-3) is written raw; derive rewrites only NAME value lines"},
      {"another name", "1 H-3 1\n2 C-14 1\n3 N-14 1\n",
       "TABLE3.tbl:3: record 3 holds the name N-14, but index numbers make it the record of N-13"},
      {"missing record", "1 H-3 1\n2 C-14 1\n", "TABLE3.tbl: no line for record 3 (N-13)"},
  };
  for (const Bad& b : bad) {
    std::string out;
    std::vector<std::string> errors;
    EXPECT_FALSE(RewriteFactorSource(Table::kTable3, b.text, records, &out, &errors)) << b.what;
    EXPECT_EQ(errors, std::vector<std::string>{b.error}) << b.what;
  }
}

TEST(Derive, DeriveSourcesThenCheckTheDerivedSet) {
  TempDir work;
  CopyFixtureSources(work.path());
  std::string summary;
  std::vector<std::string> errors;
  ASSERT_TRUE(DeriveSources(work.path().string(), &summary, &errors)) << Joined(errors);
  EXPECT_EQ(summary, "derived 15 TABLE2, 15 TABLE3 and 15 TABLE7 records in " + work.path().string() +
                         "; 54 values changed");
  // Only the three factor files changed, and their comments stayed.
  for (const TableInfo& info : AllTables()) {
    const std::string name = std::string(info.stem) + ".tbl";
    const bool factors =
        info.table == Table::kTable2 || info.table == Table::kTable3 || info.table == Table::kTable7;
    EXPECT_EQ(ReadFileText(work.path() / name) == FixtureSource(info.stem), !factors) << name;
  }
  EXPECT_EQ(ReadFileText(work.path() / "TABLE3.tbl").substr(0, 70), FixtureSource("TABLE3").substr(0, 70));

  // Derived again: nothing changes.
  const std::string table7 = ReadFileText(work.path() / "TABLE7.tbl");
  ASSERT_TRUE(DeriveSources(work.path().string(), &summary, &errors)) << Joined(errors);
  EXPECT_NE(summary.find("; 0 values changed"), std::string::npos) << summary;
  EXPECT_EQ(ReadFileText(work.path() / "TABLE7.tbl"), table7);

  ASSERT_TRUE(BuildTables(work.path().string(), work / "set", &errors)) << Joined(errors);
  TableSet set;
  std::string err;
  ASSERT_TRUE(LoadTableSet(work / "set", &set, &err)) << err;
  std::vector<std::string> problems;
  EXPECT_TRUE(CheckTableSet(set, &problems)) << Joined(problems);
  CheckDerivedFactors(set, &problems);
  EXPECT_TRUE(problems.empty()) << Joined(problems);

  // A changed value is flagged; a change within the tolerance is not.
  const int64_t cesium = IndexNumberOf(set, "CS-137", 4);
  const float stored = DecodeFactorRecord(RecordAt(set, Table::kTable3, cesium)).value;
  for (const auto& [factor, flagged] : {std::pair{1.0 + 1e-5, true}, std::pair{1.0 + 2e-7, false}}) {
    TableSet changed = set;
    PutRecordReal(&changed, Table::kTable3, cesium, 8, static_cast<float>(stored * factor));
    problems.clear();
    CheckDerivedFactors(changed, &problems);
    EXPECT_EQ(problems.size(), flagged ? 1u : 0u) << factor << "\n" << Joined(problems);
    if (flagged && !problems.empty()) {
      EXPECT_EQ(problems[0],
                "TABLE3.DAT record 12 (CS-137): whole-body factor 1.9689233E+13, a "
                "fresh derivation gives 1.9689036E+13 (relative difference 1.0E-05)");
    }
  }
  // So is a milk/meat factor, and a nuclide that can no longer be derived.
  TableSet changed = set;
  PutRecordReal(&changed, Table::kTable7, IndexNumberOf(set, "I-131", 7), 12, 1.0f);
  SetIndexNumber(&changed, "Y-90", 16, 0);
  problems.clear();
  CheckDerivedFactors(changed, &problems);
  ASSERT_EQ(problems.size(), 2u) << Joined(problems);
  EXPECT_EQ(problems[0],
            "INDX.DAT record 8 (SR-90): chain member 2 (Y-90, TREE.DAT record 18) "
            "index number 16 = 0 is not a record of HALFLIFE.DAT");
  EXPECT_EQ(problems[1].substr(0, 74),
            "TABLE7.DAT record 10 (I-131): milk/meat factor 1E+00, a fresh derivation g");
}

TEST(Derive, FailedDeriveWritesNothing) {
  TempDir work;
  CopyFixtureSources(work.path());
  // PU-239's TABLE2 line holds another name.
  std::string table2 = ReadFileText(work.path() / "TABLE2.tbl");
  const std::string from = "15 PU-239";
  ASSERT_NE(table2.find(from), std::string::npos);
  table2.replace(table2.find(from), from.size(), "15 PU-238");
  WriteFileText(work.path() / "TABLE2.tbl", table2);
  std::string summary;
  std::vector<std::string> errors;
  EXPECT_FALSE(DeriveSources(work.path().string(), &summary, &errors));
  EXPECT_EQ(errors, std::vector<std::string>{"TABLE2.tbl:17: record 15 holds the name PU-238, "
                                             "but index numbers make it the record of PU-239"});
  EXPECT_EQ(ReadFileText(work.path() / "TABLE2.tbl"), table2);
  EXPECT_EQ(ReadFileText(work.path() / "TABLE3.tbl"), FixtureSource("TABLE3"));
  EXPECT_EQ(ReadFileText(work.path() / "TABLE7.tbl"), FixtureSource("TABLE7"));
}

TEST(Derive, CommandLine) {
  TempDir work;
  CopyFixtureSources(work.path());
  std::string out, err;
  EXPECT_EQ(RunTablesTool({"derive"}, &out, &err), 2);
  EXPECT_NE(err.find("talven-tables: derive takes SRC\nusage:"), std::string::npos) << err;
  ASSERT_EQ(RunTablesTool({"derive", work.path().string()}, &out, &err), 0) << err;
  EXPECT_EQ(out, "derived 15 TABLE2, 15 TABLE3 and 15 TABLE7 records in " + work.path().string() +
                     "; 54 values changed\n");
  ASSERT_EQ(RunTablesTool({"build", work.path().string(), work / "set"}, &out, &err), 0) << err;
  EXPECT_EQ(RunTablesTool({"check", "--derived", work / "set"}, &out, &err), 0) << out << err;
  EXPECT_EQ(out, (work / "set") +
                     ": all checks passed, the derived Level 2 and 3 factors "
                     "included\n");

  // The test set's factors are invented: plain check passes, the derived
  // check does not.
  EXPECT_EQ(RunTablesTool({"check", TALVEN_FIXTURE_TABLES}, &out, &err), 0) << out << err;
  EXPECT_EQ(RunTablesTool({"check", "--derived", TALVEN_FIXTURE_TABLES}, &out, &err), 1);
  EXPECT_NE(out.find("TABLE3.DAT record 12 (CS-137): whole-body factor 2E+12, a fresh derivation "
                     "gives 1.9689036E+13"),
            std::string::npos)
      << out;

  // A source set that does not compile is not derived.
  WriteFileText(work.path() / "TABLE2.tbl", "1 H-3 x\n");
  EXPECT_EQ(RunTablesTool({"derive", work.path().string()}, &out, &err), 1);
  EXPECT_NE(err.find("TABLE2.tbl:1: bad real x"), std::string::npos) << err;
  EXPECT_NE(err.find("talven-tables: derive failed, 1 error; nothing written to "), std::string::npos) << err;
}

TEST(Derive, ShippedSetIsDerived) {
  if (!fs::exists(fs::path(TALVEN_SHIPPED_TABLE_SOURCES) / "NUCS.tbl")) {
    GTEST_SKIP() << "no shipped table set yet (tables/NUCS.tbl)";
  }
  std::string out, err;
  EXPECT_EQ(RunTablesTool({"check", "--derived", TALVEN_SHIPPED_TABLES}, &out, &err), 0) << out << err;
}

}  // namespace
}  // namespace talven
