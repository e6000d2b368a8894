// The shipped reference table set (tables/*.tbl, built into the run
// directory): spot values of a dozen nuclides against the public figures
// they were imported from, for every table; the index-number rules over
// the whole name list; the table check with the derived factors; a rebuild that gives the same
// bytes; and, where the figures are at hand, an import and derivation that
// reproduce the committed sources.
//
// The expected figures are written here as the source rows give them (the
// comment names the file and line of tables/PROVENANCE.md's sources), with
// the conversions spelled out: 1 Sv = 1E5 mrem, 1 Ci = 3.7E10 Bq, a dose
// year of 365.25 days, the half-lives in seconds as the ENDF decay table
// gives them (decay-endf/nuclides.tsv) and the table's year of 365 days.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/table_layouts.h"
#include "dialogs/nuclide_entry.h"
#include "tests/tools/tables_test_util.h"
#include "tools/tables/branching.h"
#include "tools/tables/compile.h"
#include "tools/tables/derive.h"
#include "tools/tables/import_dataset.h"
#include "tools/tables/table_check.h"
#include "tools/tables/table_set.h"

namespace talven {
namespace {

constexpr double kMremPerCi = 1e5 * 3.7e10;                  // per Sv/Bq
constexpr double kMremYearPerCi = 1e5 * 3.7e10 * 365.25 * 86400.0;  // per Sv m3/(Bq s)
constexpr double kSecond = 1.0 / 86400.0 / 365.0;                   // seconds -> table years

const TableSet& Shipped() {
  static const TableSet set = [] {
    TableSet s;
    std::string err;
    EXPECT_TRUE(LoadTableSet(TALVEN_SHIPPED_TABLES, &s, &err)) << err;
    return s;
  }();
  return set;
}

// The index numbers of a listed name (fails the test when it is not listed).
IndexNumbers IndexOf(const std::string& name) {
  const NameList list = ReadNameList(Shipped());
  const int position = FindName(list, name);
  EXPECT_NE(position, 0) << name << " is not on the name list";
  if (position == 0) return {};
  return DecodeIndexRecord(RecordAt(Shipped(), Table::kIndx, position)).index;
}

// The value of a name's record in a one-value table, through index number
// `number` (1..16).
float ValueOf(const std::string& name, Table table, int number) {
  const int32_t record = IndexOf(name)[static_cast<size_t>(number - 1)];
  const std::span<const uint8_t> bytes = RecordAt(Shipped(), table, record);
  EXPECT_FALSE(bytes.empty()) << name << ": no record " << record << " in "
                              << InfoOf(table).fileName;
  if (bytes.empty()) return std::nanf("");
  const FactorRecord rec = DecodeFactorRecord(bytes);
  EXPECT_EQ(LookupForm(rec.name), LookupForm(name)) << InfoOf(table).fileName;
  return rec.value;
}

// Float storage keeps 7 digits; the conversions are exact in double.
void ExpectFigure(double actual, double expected, const std::string& what) {
  EXPECT_NEAR(actual, expected, 1e-6 * std::fabs(expected)) << what;
}

struct Spot {
  const char* name;
  double halfLife;      // table years
  double immersion;     // Sv m3/(Bq s)
  double ground;        // Sv m2/(Bq s)
  double ingestion;     // Sv/Bq, 0 where the source has none
  const char* rows;     // where the figures are
};

// Half-life, immersion, ground and ingestion of the dozen nuclides, with
// their chain members BA-137M, Y-90 and U-238's first daughters.
const Spot kSpots[] = {
    {"CS-137", 949252600.0 * kSecond, 3.89e-16, 7.85e-18, 1.3e-08,
     "nuclides 270, submersion 927, ground_surface 565, ingestion 356"},
    {"BA-137M", 153.12 * kSecond, 2.66e-14, 3.9e-16, 0,
     "nuclides 116, submersion 952, ground_surface 581, no ingestion row"},
    {"I-131", 693377.3 * kSecond, 1.69e-14, 2.44e-16, 2.2e-08,
     "nuclides 466, submersion 855, ground_surface 525, ingestion 337"},
    {"H-3", 388789600.0 * kSecond, 3.8e-20, 6.65e-22, 4.2e-11,
     "nuclides 397, submersion 3, ground_surface 2, ingestion 4 (OBT, larger than HTO 1.8e-11 "
     "on line 3)"},
    {"C-14", 179878000000.0 * kSecond, 3.86e-17, 6.12e-19, 5.8e-10,
     "nuclides 169, submersion 12, ground_surface 7, ingestion 10"},
    {"KR-85", 339433500.0 * kSecond, 6.67e-16, 1.67e-17, 0,
     "nuclides 541, submersion 334, ground_surface 200, noble gas"},
    {"SR-90", 908543300.0 * kSecond, 4.03e-16, 6.52e-18, 2.8e-08,
     "nuclides 1011, submersion 391, ground_surface 233, ingestion 159"},
    {"Y-90", 230400.0 * kSecond, 3.18e-15, 1.47e-16, 2.7e-09,
     "nuclides 1214, submersion 415, ground_surface 250, ingestion 166"},
    {"CO-60", 166344200.0 * kSecond, 1.18e-13, 1.54e-15, 3.4e-09,
     "nuclides 242, submersion 165, ground_surface 102, ingestion 74"},
    {"PU-239", 760854000000.0 * kSecond, 3.3e-18, 4.18e-20, 2.5e-07,
     "nuclides 806, submersion 1933, ground_surface 1184, ingestion 759"},
    {"U-238", 1.40999e+17 * kSecond, 2.65e-18, 2.94e-20, 4.5e-08,
     "nuclides 1167, submersion 1890, ground_surface 1160, ingestion 738"},
    {"TH-234", 2082240.0 * kSecond, 3.11e-16, 5.06e-18, 3.4e-09,
     "nuclides 1114, submersion 1847, ground_surface 1134, ingestion 717"},
    {"PA-234M", 69.54 * kSecond, 3.42e-15, 1.38e-16, 0,
     "nuclides 692, submersion 1866, ground_surface 1145, no ingestion row"},
    {"U-234", 7747390000000.0 * kSecond, 5.15e-18, 6.42e-20, 4.9e-08,
     "nuclides 1162, submersion 1881, ground_surface 1155, ingestion 733"},
    {"RN-222", 330350.4 * kSecond, 1.71e-17, 2.51e-19, 0,
     "nuclides 897, submersion 1781, ground_surface 1093, noble gas"},
    {"N-13", 597.9 * kSecond, 4.62e-14, 7.26e-16, 0,
     "nuclides 603, submersion 14, ground_surface 8, no ingestion row"},
};

// The members folded into a name (BRANCHES.tbl): its factors in the tables
// are its own plus each weight times the member's.
std::vector<FoldRecord> FoldsInto(const std::string& name) {
  BranchesSource source;
  std::vector<std::string> errors;
  EXPECT_TRUE(ParseBranches(
      ReadFileText(std::filesystem::path(TALVEN_SHIPPED_TABLE_SOURCES) / "BRANCHES.tbl"), &source, &errors));
  std::vector<FoldRecord> folds;
  for (const FoldRecord& f : source.folds) {
    if (f.feeder == name) folds.push_back(f);
  }
  return folds;
}

// The source coefficient of a name's inhalation form [Sv/Bq] in the
// table's unit, plus the first forms of the members folded into it.
double FormWithFolds(const std::string& name, double svPerBq) {
  double expected = svPerBq * kMremPerCi;
  for (const FoldRecord& fold : FoldsInto(name)) {
    const int32_t member = IndexOf(fold.member)[kIdxFormHeader] + 1;
    expected += fold.weight * DecodeFormRecord(RecordAt(Shipped(), Table::kTable21, member)).factor;
  }
  return expected;
}

// The source figure of a name's factor plus its folds.
double WithFolds(const std::string& name, double own, Table table, int number) {
  for (const FoldRecord& f : FoldsInto(name)) own += f.weight * ValueOf(f.member, table, number);
  return own;
}

TEST(ShippedTables, HalfLivesAndDoseFactorsMatchTheSourceRows) {
  for (const Spot& s : kSpots) {
    SCOPED_TRACE(std::string(s.name) + " (" + s.rows + ")");
    ExpectFigure(ValueOf(s.name, Table::kHalfLife, 16), s.halfLife, "HALFLIFE");
    ExpectFigure(ValueOf(s.name, Table::kTableC5, 11),
                 WithFolds(s.name, s.immersion * kMremYearPerCi, Table::kTableC5, 11), "TABLEC5");
    ExpectFigure(ValueOf(s.name, Table::kTableC6, 12),
                 WithFolds(s.name, s.ground * kMremYearPerCi, Table::kTableC6, 12), "TABLEC6");
    ExpectFigure(ValueOf(s.name, Table::kTable22, 10),
                 WithFolds(s.name, s.ingestion * kMremPerCi, Table::kTable22, 10), "TABLE22");
  }
}

TEST(ShippedTables, FoldedMembersCarryTheirEquilibriumWeight) {
  // The weight of a member folded into its feeder: the branch fraction
  // times lambda_m / (lambda_m - lambda_feeder) for each member on the way
  // (half-lives in seconds as decay-endf/nuclides.tsv gives them).
  struct Case {
    const char* feeder;
    const char* member;
    double weight;
    const char* why;
  };
  auto eq = [](double member, double feeder) { return (1 / member) / (1 / member - 1 / feeder); };
  const Case kCases[] = {
      {"BI-212", "TL-208", 0.3594 * eq(183.18, 3633.0),
       "Bi-212 3633 s, Tl-208 183.18 s (nuclides 136, 1140)"},
      {"CS-137", "BA-137M", 0.9469945 * eq(153.12, 949252600.0),
       "Cs-137 949252600 s, Ba-137m 153.12 s (nuclides 270, 116)"},
  };
  for (const Case& c : kCases) {
    bool found = false;
    for (const FoldRecord& f : FoldsInto(c.feeder)) {
      if (f.member != c.member) continue;
      found = true;
      EXPECT_NEAR(f.weight, c.weight, 1e-6 * c.weight) << c.feeder << " " << c.member << ": " << c.why;
    }
    EXPECT_TRUE(found) << c.member << " is not folded into " << c.feeder;
  }
}

TEST(ShippedTables, ANuclideFileSavedWithTheSecondEditionNamesTheSameForms) {
  // tests/fixtures/second-edition-nuclides.dat was saved with the tables of
  // the second edition (831 names): the form record numbers it holds must
  // name the same forms now, the name's own, at the same place among its
  // forms and with the same dose factor; only the class letters are new.
  struct Expected {
    const char* name;
    int place;       // among the name's forms, from 1
    double svPerBq;  // the form's coefficient
    char was, now;   // class letter in the second edition and now
  };
  const Expected kExpected[] = {
      {"H-3", 7, 1.8e-11, 'V', 'V'},     // HTO, inhalation.tsv:10
      {"H-3", 5, 1.8e-15, 'V', 'G'},     // HT, inhalation.tsv:8
      {"C-14", 4, 6.2e-12, 'V', 'D'},    // CO2, inhalation.tsv:29
      {"I-131", 5, 1.5e-08, 'V', 'C'},   // CH3I, inhalation.tsv:1136
      {"CS-137", 2, 4.6e-09, 'F', 'F'},  // inhalation.tsv:1203
      {"CO-60", 3, 1e-08, 'M', 'M'},     // inhalation.tsv:197
      {"U-238", 2, 5e-07, 'F', 'F'},     // inhalation.tsv:2244
      {"PU-239", 3, 1.6e-05, 'S', 'S'},  // inhalation.tsv:2317
      {"HG-203", 2, 5.6e-10, 'F', 'O'},  // organic, inhalation.tsv:1969
      {"S-35", 5, 7e-10, 'V', 'V'},      // CS2, inhalation.tsv:66
      {"TE-132", 1, 5.1e-09, 'V', 'V'},  // tellurium vapour, inhalation.tsv:1056 (the default)
  };
  std::vector<std::string> lines;
  std::istringstream in(ReadFileText(std::filesystem::path(TALVEN_SOURCE_DIR) / "tests" / "fixtures" /
                                     "second-edition-nuclides.dat"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<NuclideFileLine> entries;
  ASSERT_EQ(ParseNuclideFile(lines, &entries), NuclideFileStatus::kOk);
  ASSERT_EQ(entries.size(), std::size(kExpected));
  for (size_t i = 0; i < entries.size(); ++i) {
    const Expected& e = kExpected[i];
    SCOPED_TRACE(std::string(e.name) + " record " + std::to_string(entries[i].formRecord));
    EXPECT_EQ(Trimmed(entries[i].name), e.name);
    // As the nuclide entry reads it: the record must be one of the name's forms.
    const int32_t header = IndexOf(e.name)[kIdxFormHeader];
    const int32_t count = DecodeFormHeaderRecord(RecordAt(Shipped(), Table::kTable21, header)).formCount;
    ASSERT_GT(entries[i].formRecord, header);
    ASSERT_LE(entries[i].formRecord - header, count);
    EXPECT_EQ(entries[i].formRecord - header, e.place);
    const FormRecord f = DecodeFormRecord(RecordAt(Shipped(), Table::kTable21, entries[i].formRecord));
    ExpectFigure(f.factor, FormWithFolds(e.name, e.svPerBq), "factor");
    EXPECT_EQ(f.inhalationClass, e.now) << "was " << e.was;
  }
}

TEST(ShippedTables, HalfLifeTimes365IsTheSourceHalfLifeInDays) {
  // The model turns table years into days by x 365: Cs-137's 949252600 s
  // (30.08 y of 365.25 d) must come back as 10986.72 days, not as
  // 30.08 x 365. Tolerances: the 6E-8 of single precision.
  const double days = static_cast<double>(ValueOf("CS-137", Table::kHalfLife, 16)) * 365.0;
  EXPECT_NEAR(days, 949252600.0 / 86400.0, 1e-3);
  const double iodine = static_cast<double>(ValueOf("I-131", Table::kHalfLife, 16)) * 365.0;
  EXPECT_NEAR(iodine, 8.0252, 1e-6);
}

struct FormSpot {
  char absorptionClass;
  double svPerBq;
};

struct FormsCase {
  const char* name;
  std::vector<FormSpot> forms;  // in table order: the default (largest) first
  const char* rows;
};

const FormsCase kForms[] = {
    {"CS-137", {{'S', 3.9e-08}, {'F', 4.6e-09}, {'M', 9.7e-09}}, "inhalation 1203-1205"},
    // A letter of its own for each form of a name (the legend is in
    // tables/PROVENANCE.md): V the vapour I2, C methyl iodide.
    {"I-131",
     {{'V', 2e-08}, {'F', 7.4e-09}, {'M', 2.4e-09}, {'S', 1.6e-09}, {'C', 1.5e-08}},
     "inhalation 1133-1137 (V I2 2e-8, V CH3I 1.5e-8)"},
    // O organically bound tritium, G hydrogen gas HT, C CH3T, V HTO.
    {"H-3",
     {{'S', 2.6e-10},
      {'F', 6.2e-12},
      {'M', 4.5e-11},
      {'O', 4.1e-11},
      {'G', 1.8e-15},
      {'C', 1.8e-13},
      {'V', 1.8e-11}},
     "inhalation 4-10 (V: OBT, HT, CH3T, HTO)"},
    // D CO2, X CO, C CH4, V the unspecified vapour.
    {"C-14",
     {{'S', 5.8e-09},
      {'F', 2e-10},
      {'M', 2e-09},
      {'D', 6.2e-12},
      {'X', 8e-13},
      {'C', 2.9e-12},
      {'V', 5.8e-10}},
     "inhalation 26-32 (V: CO2, CO, CH4, vapour)"},
    // O mercury's organic type F compounds, F the inorganic ones.
    {"HG-203", {{'V', 7e-09}, {'O', 5.6e-10}, {'F', 4.6e-10}, {'M', 2.4e-09}}, "inhalation 1969-1972"},
    // D SO2, V CS2.
    {"S-35",
     {{'S', 1.9e-09}, {'F', 5.1e-11}, {'M', 1.4e-09}, {'D', 1.1e-10}, {'V', 7e-10}},
     "inhalation 62-66"},
    {"SR-90", {{'S', 1.6e-07}, {'F', 2.4e-08}, {'M', 3.6e-08}}, "inhalation 465-467"},
    {"Y-90", {{'S', 1.5e-09}, {'M', 1.4e-09}}, "inhalation 489-490"},
    {"CO-60", {{'S', 3.1e-08}, {'F', 5.2e-09}, {'M', 1e-08}}, "inhalation 196-198"},
    {"PU-239", {{'F', 1.2e-04}, {'M', 5e-05}, {'S', 1.6e-05}}, "inhalation 2315-2317"},
    {"U-238", {{'S', 8e-06}, {'F', 5e-07}, {'M', 2.9e-06}}, "inhalation 2244-2246"},
    {"TH-234", {{'S', 7.7e-09}, {'F', 2.5e-09}, {'M', 6.6e-09}}, "inhalation 2187-2189"},
    {"KR-85", {{'V', 0}}, "noble gas: no inhalation row"},
    {"RN-222", {{'V', 0}}, "noble gas: no inhalation row"},
    {"BA-137M", {{'-', 0}}, "no inhalation row"},
    {"N-13", {{'-', 0}}, "no inhalation row"},
};

TEST(ShippedTables, InhalationFormsHoldEveryRowWithTheLargestFirstAsDefault) {
  for (const FormsCase& c : kForms) {
    SCOPED_TRACE(std::string(c.name) + " (" + c.rows + ")");
    const int32_t header = IndexOf(c.name)[kIdxFormHeader];
    const FormHeaderRecord h = DecodeFormHeaderRecord(RecordAt(Shipped(), Table::kTable21, header));
    EXPECT_EQ(LookupForm(h.name), LookupForm(c.name));
    ASSERT_EQ(h.formCount, static_cast<int32_t>(c.forms.size()));
    for (size_t k = 0; k < c.forms.size(); ++k) {
      const FormRecord f =
          DecodeFormRecord(RecordAt(Shipped(), Table::kTable21, header + 1 + static_cast<int>(k)));
      EXPECT_EQ(f.inhalationClass, c.forms[k].absorptionClass) << "form " << k + 1;
      EXPECT_EQ(f.flag, k == 0 ? '*' : ' ') << "form " << k + 1;
      ExpectFigure(f.factor, FormWithFolds(c.name, c.forms[k].svPerBq), "form " + std::to_string(k + 1));
    }
  }
}

struct ElementSpot {
  const char* nuclide;  // a nuclide of the element
  const char* symbol;
  double leafy, root, fruit, grain;  // dry-weight plant factors
  double forage;                     // dry forage factor
  double milk, meat;                 // d/L, d/kg
  const char* row;
};

// The vegetable factor of the diet: the mean fresh-weight factor over
// leafy vegetables, other vegetables, fruit and grain, weighted by
// 0.041, 0.383, 0.175 and 0.197 kg/day, dry fractions 0.20, 0.25, 0.18 and
// 0.91; forage in fresh weight with the dry fraction 0.22.
double DietVegetable(const ElementSpot& e) {
  return (0.041 * e.leafy * 0.20 + 0.383 * e.root * 0.25 + 0.175 * e.fruit * 0.18 +
          0.197 * e.grain * 0.91) /
         0.796;
}

const ElementSpot kElements[] = {
    {"CS-137", "CS", 4.6e-01, 1.3e-01, 2.2e-01, 2.6e-02, 1.3e-01, 7.9e-03, 5.0e-02, "56"},
    {"BA-137M", "BA", 1.5e-01, 1.5e-02, 1.5e-02, 1.5e-02, 1.5e+00, 4.8e-04, 2.0e-04, "57"},
    {"I-131", "I", 4.0e-02, 4.0e-02, 4.0e-02, 4.0e-02, 3.4e-03, 9.0e-03, 4.0e-02, "54"},
    {"SR-90", "SR", 3.0e+00, 5.0e-01, 2.0e-01, 2.1e-01, 1.6e+00, 2.8e-03, 8.0e-03, "39"},
    {"Y-90", "Y", 1.0e-02, 1.0e-02, 1.0e-02, 1.0e-02, 1.5e-02, 2.0e-05, 1.0e-03, "40"},
    {"CO-60", "CO", 2.3e-01, 6.7e-02, 7.0e-03, 3.7e-03, 8.1e-02, 3.0e-04, 1.0e-02, "28"},
    {"PU-239", "PU", 6.0e-05, 1.1e-03, 4.5e-05, 8.6e-06, 3.9e-04, 1.1e-06, 1.0e-05, "95"},
    {"U-238", "U", 8.3e-03, 1.2e-02, 4.0e-03, 1.3e-03, 1.7e-02, 4.0e-04, 3.0e-04, "93"},
    {"TH-234", "TH", 1.8e-03, 3.3e-04, 2.5e-04, 3.4e-05, 6.6e-03, 5.0e-06, 4.0e-05, "91"},
    {"PA-234M", "PA", 4.7e-04, 3.5e-04, 2.5e-04, 2.2e-05, 2.5e-03, 5.0e-06, 4.0e-05, "92"},
    // No forage factor for N: the leafy factor stands in for it.
    {"N-13", "N", 5.5e-02, 4.9e-02, 3.0e-02, 1.3e-01, 5.5e-02, 2.5e-02, 7.5e-02, "8"},
};

TransferRecord TransferOf(const std::string& nuclide) {
  return DecodeTransferRecord(
      RecordAt(Shipped(), Table::kTableB2, IndexOf(nuclide)[kIdxTableB2]));
}

TEST(ShippedTables, TransferFactorsAreTheElementRowsInTheModelsBasis) {
  for (const ElementSpot& e : kElements) {
    SCOPED_TRACE(std::string(e.symbol) + " (elements.tsv line " + e.row + ")");
    const TransferRecord t = TransferOf(e.nuclide);
    EXPECT_EQ(Trimmed(t.element), e.symbol);
    ExpectFigure(t.vegetable, DietVegetable(e), "vegetables");
    ExpectFigure(t.dryForage, e.forage * 0.22, "forage");
    ExpectFigure(t.milk, e.milk, "milk");
    ExpectFigure(t.meat, e.meat, "meat");
  }
  // Noble gases take up nothing; tritium and carbon use the specific-activity
  // models, which read no factor: the compilation's own figures stand (H:
  // milk 1.5E-02 only, line 2; C: 0.7 for every crop and forage, line 7).
  for (const char* noble : {"KR-85", "RN-222"}) {
    const TransferRecord t = TransferOf(noble);
    EXPECT_EQ(t.vegetable + t.dryForage + t.milk + t.meat, 0.0f) << noble;
  }
  const TransferRecord h = TransferOf("H-3");
  EXPECT_EQ(h.vegetable, 0.0f);
  EXPECT_EQ(h.dryForage, 0.0f);
  ExpectFigure(h.milk, 1.5e-02, "H milk");
  const TransferRecord c = TransferOf("C-14");
  ExpectFigure(c.vegetable, 0.7 * (0.041 * 0.20 + 0.383 * 0.25 + 0.175 * 0.18 + 0.197 * 0.91) / 0.796,
               "C vegetables");
  ExpectFigure(c.dryForage, 0.7 * 0.22, "C forage");
}

struct LimitSpot {
  const char* name;
  double concentration;        // Ci/m3; 0: not in the regulation's tables
  double gas, liquid, solid;   // Ci/yr
  const char* row;
};

const LimitSpot kLimits[] = {
    {"CS-137", 1.9e-14, 2.3e-05, 2.3e-02, 2.3e+01, "105"},
    {"I-131", 2.1e-13, 6.7e-03, 6.7e+00, 6.7e+03, "155"},
    {"H-3", 1.5e-09, 1.5e+01, 1.5e+04, 1.5e+07, "140"},
    {"C-14", 1.0e-11, 2.9e-01, 2.9e+02, 2.9e+05, "56"},
    // A noble gas counts as a gas in any form: L and S carry the G limit.
    {"KR-85", 1.0e-06, 8.4e+02, 8.4e+02, 8.4e+02, "179 (gas only)"},
    {"SR-90", 1.9e-14, 5.2e-04, 5.2e-01, 5.2e+02, "325"},
    {"Y-90", 1.3e-11, 1.1e-01, 1.1e+02, 1.1e+05, "403"},
    {"CO-60", 1.7e-14, 1.6e-05, 1.6e-02, 1.6e+01, "93"},
    {"PU-239", 2.0e-15, 2.5e-06, 2.5e-03, 2.5e+00, "261"},
    {"U-238", 8.3e-15, 8.6e-06, 8.6e-03, 8.6e+00, "380"},
    {"RN-222", 0, 0, 0, 0, "not listed"},
    {"N-13", 0, 0, 0, 0, "not listed"},
    {"BA-137M", 0, 0, 0, 0, "not listed"},
};

TEST(ShippedTables, LevelOneLimitsAreTheRegulationsTables) {
  for (const LimitSpot& l : kLimits) {
    SCOPED_TRACE(std::string(l.name) + " (concentration.tsv and possession.tsv line " + l.row +
                 ")");
    const IndexNumbers x = IndexOf(l.name);
    if (l.concentration == 0) {
      EXPECT_EQ(x[kIdxConcentrationLimit], 0);
      EXPECT_EQ(x[kIdxPossessionLimit], 0);
      EXPECT_EQ(x[kIdxLowerLevels], 0) << "without Level 1 limits only Level 4 is possible";
      continue;
    }
    ExpectFigure(ValueOf(l.name, Table::kXmptCon, 14), l.concentration, "XMPTCON");
    const PossessionRecord p =
        DecodePossessionRecord(RecordAt(Shipped(), Table::kXmptPos, x[kIdxPossessionLimit]));
    EXPECT_EQ(LookupForm(p.name), LookupForm(l.name));
    ExpectFigure(p.limit[0], l.gas, "G");
    ExpectFigure(p.limit[1], l.liquid, "L");
    ExpectFigure(p.limit[2], l.solid, "S");
  }
}

struct UseSpot {
  const char* name;
  int available, generalUse, lowerLevels;
};

TEST(ShippedTables, UseFlagsOfTheSpotNuclides) {
  const UseSpot kUses[] = {
      {"CS-137", 1, 1, 1}, {"BA-137M", 1, 0, 0}, {"I-131", 1, 1, 1}, {"H-3", 1, 1, 1},
      {"C-14", 1, 1, 1},   {"KR-85", 1, 1, 1},   {"SR-90", 1, 1, 1}, {"Y-90", 1, 1, 1},
      {"CO-60", 1, 1, 1},  {"PU-239", 1, 1, 1},  {"U-238", 1, 1, 1}, {"PA-234M", 1, 0, 0},
      // Radon has data for every pathway; the lookup refuses it to ordinary
      // users. It has no Level 1 limits, so it is screened at Level 4 only.
      {"RN-222", 1, 1, 0},
      // No internal coefficients: for the privileged user (the lookup lets
      // N-13 and O-15 through for everyone).
      {"N-13", 1, 0, 0},   {"O-15", 1, 0, 0},
  };
  for (const UseSpot& u : kUses) {
    const IndexNumbers x = IndexOf(u.name);
    EXPECT_EQ(x[kIdxAvailable], u.available) << u.name;
    EXPECT_EQ(x[kIdxGeneralUse], u.generalUse) << u.name;
    EXPECT_EQ(x[kIdxLowerLevels], u.lowerLevels) << u.name;
  }
}

std::vector<std::string> ChainOf(const std::string& name) {
  std::vector<std::string> members;
  EXPECT_TRUE(ReadChain(Shipped(), IndexOf(name)[kIdxChain], &members)) << name;
  for (std::string& m : members) m = Trimmed(m);
  return members;
}

TEST(ShippedTables, ChainsAtTheBranchings) {
  struct ChainCase {
    const char* name;
    std::vector<std::string> members;
    const char* why;
  };
  const ChainCase kChains[] = {
      {"CS-137", {"CS-137"}, "Ba-137m (153 s, 0.947) folded into Cs-137 (nuclides 270, 116)"},
      {"I-131", {"I-131", "XE-131M"}, "the 0.0108 branch to Xe-131m, counted in full (nuclides 466)"},
      // Short-lived isomers that ENDF feeds where the coefficients count
      // them in the parent are folded in (nuclides 180, 1247, 447, 676).
      {"CD-109", {"CD-109"}, "Ag-109m (39.6 s) folded, then stable Ag-109"},
      {"ZR-89", {"ZR-89"}, "Y-89m (15.66 s) folded, then stable Y-89"},
      {"HO-167", {"HO-167"}, "Er-167m (2.27 s, branch 0.119) folded, then stable Er-167"},
      {"OS-191", {"OS-191"}, "Ir-191m (4.9 s) folded, then stable Ir-191"},
      // A noble-gas isomer is not (nuclides 830).
      {"RB-81", {"RB-81", "KR-81M", "KR-81"}, "Kr-81m (13.1 s) 0.956723, then Kr-81"},
      {"H-3", {"H-3"}, "stable He-3"},
      {"C-14", {"C-14"}, "stable N-14"},
      {"KR-85", {"KR-85"}, "stable Rb-85"},
      {"SR-90", {"SR-90", "Y-90"}, "Y-90 1.0, then stable Zr-90"},
      {"CO-60", {"CO-60"}, "stable Ni-60"},
      {"N-13", {"N-13"}, "stable C-13"},
      {"RN-222",
       {"RN-222", "PO-218", "PB-214", "BI-214", "PO-214", "PB-210", "BI-210", "PO-210"},
       "the radium series to stable Pb-206"},
      {"U-238",
       {"U-238", "TH-234", "PA-234M", "U-234", "TH-230", "RA-226", "RN-222", "PO-218", "PB-214", "BI-214",
        "PO-214", "PB-210", "BI-210", "PO-210"},
       "Th-234 -> Pa-234m 1.0, Pa-234m -> U-234 0.9984 (Pa-234, 0.0016, folded into U-238), ..."},
      {"PU-239",
       {"PU-239", "U-235M", "U-235", "TH-231", "PA-231", "AC-227", "TH-227", "RA-223", "RN-219", "PO-215",
        "PB-211", "BI-211", "TL-207"},
       "Pu-239 -> U-235m 0.9995373 (nuclides 806), the actinium series"},
      // The thorium series: Bi-212 follows Po-212 (0.6406) with Tl-208
      // (0.3594) folded in, so that every chain through Bi-212 counts
      // Tl-208's gamma (nuclides 136).
      {"TH-228", {"TH-228", "RA-224", "RN-220", "PO-216", "PB-212", "BI-212", "PO-212"}, "Th-228 to Po-212"},
      {"BI-212", {"BI-212", "PO-212"}, "Tl-208 folded in"},
      {"NP-236M",
       {"NP-236M", "PU-236", "U-232", "TH-228", "RA-224", "RN-220", "PO-216", "PB-212", "BI-212", "PO-212"},
       "Pu-236 (0.5) over U-236 (0.5): far more daughter activity grows in"},
      // Ac-223's chain passes Fr-219 (20 ms, folded into Ac-223) so that it
      // stays numerically sound down to Tl-207 (nuclides 2, 362).
      {"AC-223", {"AC-223", "AT-215", "BI-211", "TL-207"}, "Fr-219 passed"},
  };
  for (const ChainCase& c : kChains) {
    EXPECT_EQ(ChainOf(c.name), c.members) << c.name << ": " << c.why;
  }
}

TEST(ShippedTables, ChainsBoundTheFullBranchedDecay) {
  // The measure of `talven-tables branching` on the committed sources: at
  // every geometry each name's chain gives at least 0.99 of the total dose
  // of its full branched decay, except the two radon isotopes whose
  // branches lead to particulates that no one chain can carry and that
  // cannot be folded into the gas (tables/PROVENANCE.md); the thorium names
  // keep every pathway; and the import notes list exactly the pathways
  // below 0.99 that the measure gives.
  TableSet set;
  std::vector<std::string> errors;
  ASSERT_TRUE(CompileSources(TALVEN_SHIPPED_TABLE_SOURCES, &set, &errors));
  BranchesSource branches;
  const std::filesystem::path sources = TALVEN_SHIPPED_TABLE_SOURCES;
  ASSERT_TRUE(ParseBranches(ReadFileText(sources / "BRANCHES.tbl"), &branches, &errors));
  std::vector<BranchingResult> results;
  ASSERT_TRUE(MeasureTableSetBranching(set, branches, &results, &errors));
  for (const std::string& e : errors) ADD_FAILURE() << e;
  ASSERT_EQ(results.size(), ListedNuclides(set).size());
  const std::map<std::string, double> kBelow = {{"RN-210", 0.9598}, {"RN-211", 0.9366}};
  for (const BranchingResult& r : results) {
    SCOPED_TRACE(r.name);
    const auto below = kBelow.find(r.name);
    if (below != kBelow.end()) {
      EXPECT_NEAR(r.Lowest(kTotalPath), below->second, 1e-4);
    } else {
      EXPECT_GE(r.Lowest(kTotalPath), kBranchingBound);
    }
    if (r.name == "TH-228" || r.name == "RA-224" || r.name == "PB-212" || r.name == "BI-212") {
      for (int k = 0; k < kBranchingPathways; ++k) {
        EXPECT_GE(r.Lowest(k), kBranchingBound) << BranchingPathwayName(k);
      }
    }
  }
  const std::string notes = ReadFileText(sources / "IMPORT-NOTES.md");
  const size_t at = notes.find(std::string(kBranchingSectionHeading));
  ASSERT_NE(at, std::string::npos);
  const size_t end = notes.find("\n## ", at + 1);
  EXPECT_EQ(notes.substr(at, end - at), BranchingNotes(results));
}

TEST(ShippedTables, TheBranchingCommandMeasuresTheCommittedSources) {
  // One line per name with its lowest ratios; the names below 0.99 marked
  // and named again in the summary.
  std::string out, err;
  EXPECT_EQ(RunTablesTool({"branching", TALVEN_SHIPPED_TABLE_SOURCES}, &out, &err), 0) << err;
  EXPECT_NE(out.find("\nBI-212 "), std::string::npos) << out.substr(0, 2000);
  const size_t radon = out.find("\nRN-211 ");
  ASSERT_NE(radon, std::string::npos);
  EXPECT_NE(out.substr(radon, out.find('\n', radon + 1) - radon).find("below 0.99"), std::string::npos);
  EXPECT_NE(out.find("Total below 0.99: RN-210 0.9598 (G2), RN-211 0.9366 (G1)"), std::string::npos)
      << out.substr(out.size() - 3000);
}

TEST(ShippedTables, LevelFourParametersAreDeliveredUnmodified) {
  const TableSet& set = Shipped();
  ASSERT_EQ(RecordCount(set, Table::kTableL4), 3);
  const ParameterRecord current = DecodeParameterRecord(RecordAt(set, Table::kTableL4, 1));
  const ModifiedRecord flag = DecodeModifiedRecord(RecordAt(set, Table::kTableL4, 2));
  const ParameterRecord delivered = DecodeParameterRecord(RecordAt(set, Table::kTableL4, 3));
  EXPECT_EQ(flag.modified, 0);
  EXPECT_EQ(Trimmed(flag.note), "");
  for (int k = 0; k < kParameterCount; ++k) {
    EXPECT_EQ(current.value[static_cast<size_t>(k)], delivered.value[static_cast<size_t>(k)])
        << ParameterNames()[static_cast<size_t>(k)];
  }
  // The conservative value of each pair (params/level4.tsv): the verified
  // second value where it gives the larger dose (TEVEG 90 over 60, CVEG1
  // 290.5 over 190), the recalled first value where that one does
  // (BREATH 8000 over 4745, YMLK 0.7 over 1.5).
  struct ParameterSpot {
    int k;
    float value;
  };
  const ParameterSpot kParameters[] = {{1, 0.0f},   {2, 15.0f},   {5, 86.4f},   {10, 90.0f},
                                       {12, 45.0f}, {14, 0.7f},   {19, 50.0f},  {20, 51.0f},
                                       {29, 0.11f}, {32, 290.5f}, {33, 229.9f}, {34, 95.0f},
                                       {35, 8000.0f}, {36, 14.0f}, {39, 0.365f}};
  for (const ParameterSpot& p : kParameters) {
    EXPECT_EQ(current.value[static_cast<size_t>(p.k - 1)], p.value)
        << ParameterNames()[static_cast<size_t>(p.k - 1)];
  }
}

TEST(ShippedTables, LevelTwoAndThreeFactorsAreDerivedAndAddUp) {
  // Level 3 with both farms at home equals Level 2: TABLE2 = TABLE3 + the
  // vegetable and milk/meat factors of TABLE7. The values themselves are
  // checked against a fresh derivation by the table check.
  for (const char* name : {"CS-137", "I-131", "H-3", "C-14", "KR-85", "SR-90", "CO-60", "PU-239",
                           "U-238", "RN-222"}) {
    const IndexNumbers x = IndexOf(name);
    const float level2 = ValueOf(name, Table::kTable2, 3);
    const float level3 = ValueOf(name, Table::kTable3, 4);
    const FoodFactorRecord food =
        DecodeFoodFactorRecord(RecordAt(Shipped(), Table::kTable7, x[kIdxTable7]));
    EXPECT_EQ(LookupForm(food.name), LookupForm(name));
    EXPECT_GT(level3, 0.0f) << name;
    EXPECT_NEAR(level2, static_cast<double>(level3) + food.vegetable + food.milkMeat,
                2e-6 * level2)
        << name;
  }
}

TEST(ShippedTables, IndexNumbersFollowTheRulesForEveryName) {
  const std::vector<ListedNuclide> nuclides = ListedNuclides(Shipped());
  const NameList list = ReadNameList(Shipped());
  EXPECT_TRUE(list.endFound);
  EXPECT_LE(nuclides.size(), 999u);
  for (const char* needed : {"N-13", "O-15", "RN-220", "RN-222"}) {
    EXPECT_NE(FindName(list, needed), 0) << needed;
  }
  for (const ListedNuclide& n : nuclides) {
    SCOPED_TRACE(Trimmed(n.name));
    ASSERT_TRUE(n.hasIndex);
    const IndexNumbers& x = n.index;
    EXPECT_EQ(x[kIdxAvailable], 1) << "every listed name has at least one pathway";
    EXPECT_EQ(x[4], 0) << "index number 5 is not used";
    const bool level23 = x[kIdxTable2] != 0;
    EXPECT_EQ(level23, x[kIdxGeneralUse] == 1) << "Level 2/3 entries exactly for complete names";
    EXPECT_EQ(x[kIdxTable3] != 0, level23);
    EXPECT_EQ(x[kIdxTable7] != 0, level23);
    EXPECT_EQ(x[kIdxConcentrationLimit] != 0, x[kIdxPossessionLimit] != 0);
    EXPECT_EQ(x[kIdxLowerLevels], level23 && x[kIdxConcentrationLimit] != 0 ? 1 : 0);
    if (Trimmed(n.name).rfind("RN-", 0) == 0) {
      EXPECT_EQ(x[kIdxGeneralUse], 1);
    }
    // The default form is the first and the largest.
    const int32_t h = x[kIdxFormHeader];
    const int32_t forms = DecodeFormHeaderRecord(RecordAt(Shipped(), Table::kTable21, h)).formCount;
    ASSERT_GE(forms, 1);
    const FormRecord first = DecodeFormRecord(RecordAt(Shipped(), Table::kTable21, h + 1));
    EXPECT_EQ(first.flag, '*');
    for (int32_t k = 2; k <= forms; ++k) {
      const FormRecord f = DecodeFormRecord(RecordAt(Shipped(), Table::kTable21, h + k));
      EXPECT_EQ(f.flag, ' ');
      EXPECT_LE(f.factor, first.factor);
    }
    // Every chain member is listed with every table a member needs.
    std::vector<std::string> members;
    ASSERT_TRUE(ReadChain(Shipped(), x[kIdxChain], &members));
    EXPECT_EQ(LookupForm(members[0]), n.name);
    for (const std::string& m : members) {
      const int position = FindName(list, m);
      ASSERT_NE(position, 0) << m;
      const IndexNumbers y = DecodeIndexRecord(RecordAt(Shipped(), Table::kIndx, position)).index;
      EXPECT_NE(y[kIdxAvailable], 0) << m;
      for (int number : {8, 9, 10, 11, 12, 13, 16}) {
        EXPECT_NE(y[static_cast<size_t>(number - 1)], 0) << m << " index number " << number;
      }
    }
  }
}

TEST(ShippedTables, CheckPasses) {
  std::vector<std::string> problems;
  EXPECT_TRUE(CheckTableSet(Shipped(), &problems));
  for (const std::string& p : problems) ADD_FAILURE() << p;
  // The Level 2 and 3 factors are those a fresh derivation gives.
  std::vector<std::string> derived;
  CheckDerivedFactors(Shipped(), &derived);
  for (const std::string& p : derived) ADD_FAILURE() << p;
  // The command as a user runs it on the run directory.
  std::string out, err;
  EXPECT_EQ(RunTablesTool({"check", "--derived", TALVEN_SHIPPED_TABLES}, &out, &err), 0)
      << out << err;
  EXPECT_NE(out.find("all checks passed"), std::string::npos) << out;
}

TEST(ShippedTables, RebuildGivesTheSameBytes) {
  TempDir dir;
  std::vector<std::string> errors;
  ASSERT_TRUE(BuildTables(TALVEN_SHIPPED_TABLE_SOURCES, dir / "a", &errors));
  ASSERT_TRUE(BuildTables(TALVEN_SHIPPED_TABLE_SOURCES, dir / "b", &errors));
  for (const std::string& e : errors) ADD_FAILURE() << e;
  TableSet a, b;
  std::string err;
  ASSERT_TRUE(LoadTableSet(dir / "a", &a, &err)) << err;
  ASSERT_TRUE(LoadTableSet(dir / "b", &b, &err)) << err;
  for (const TableInfo& info : AllTables()) {
    EXPECT_EQ(BytesOf(a, info.table), BytesOf(b, info.table)) << info.fileName;
    EXPECT_EQ(BytesOf(a, info.table), BytesOf(Shipped(), info.table))
        << info.fileName << " of the run directory is not the build of tables/";
  }
}

// The refdata folder beside the checkout (the shared folder), when present.
std::filesystem::path RefDataDir() {
  return std::filesystem::path(TALVEN_SOURCE_DIR).parent_path() / "shared" / "refdata";
}

TEST(ShippedTables, ImportReproducesTheCommittedSources) {
  const std::filesystem::path refdata = RefDataDir();
  if (!std::filesystem::exists(refdata / "decay-endf" / "nuclides.tsv")) {
    GTEST_SKIP() << "no reference figures at " << refdata;
  }
  // The import keeps the form records of the TABLE21.tbl it finds.
  TempDir dir;
  std::string err;
  std::filesystem::create_directories(dir / "src");
  std::filesystem::copy_file(std::filesystem::path(TALVEN_SHIPPED_TABLE_SOURCES) / "TABLE21.tbl",
                             std::filesystem::path(dir / "src") / "TABLE21.tbl");
  ASSERT_TRUE(ImportReferenceData(refdata.string(), dir / "src", DecaySource::kEndf, &err)) << err;
  std::string summary;
  std::vector<std::string> errors;
  ASSERT_TRUE(DeriveSources(dir / "src", &summary, &errors));
  for (const std::string& e : errors) ADD_FAILURE() << e;
  const std::filesystem::path shipped = TALVEN_SHIPPED_TABLE_SOURCES;
  for (const TableInfo& info : AllTables()) {
    const std::string stem = info.stem;
    EXPECT_EQ(ReadFileText(dir.path() / "src" / (stem + ".tbl")),
              ReadFileText(shipped / (stem + ".tbl")))
        << stem << ".tbl differs from a fresh import and derivation";
  }
  EXPECT_EQ(ReadFileText(dir.path() / "src" / "BRANCHES.tbl"), ReadFileText(shipped / "BRANCHES.tbl"));
  EXPECT_EQ(ReadFileText(dir.path() / "src" / "IMPORT-NOTES.md"),
            ReadFileText(shipped / "IMPORT-NOTES.md"));
  // The shipped set holds no decay data under a restrictive licence.
  EXPECT_FALSE(std::filesystem::exists(shipped / "LICENSE-decay-data.txt"));
}

}  // namespace
}  // namespace talven
