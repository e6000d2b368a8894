// The values of the hand-made test tables that other tests rely on, as
// listed in tests/fixtures/tables/README.md.
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/tools/tables_test_util.h"
#include "tools/tables/table_check.h"

namespace talven {
namespace {

namespace fs = std::filesystem;

// Index number 13 gives the record where the nuclide's decay chain starts. The result begins with
// the nuclide itself, followed by its daughters in order, so callers compare order as well as
// membership.
std::vector<std::string> ChainOf(const TableSet& set, std::string_view name) {
  std::vector<std::string> members;
  // A failed read marks the test as failed but does not stop it. The name is streamed so that the
  // message tells which of the many calls failed.
  EXPECT_TRUE(ReadChain(set, IndexNumberOf(set, name, 13), &members)) << name;
  // Table names are padded with blanks, so they are trimmed before comparison with plain literals.
  for (std::string& m : members) m = Trimmed(m);
  return members;
}

// The comparison is of whole vectors, so adding, dropping or reordering a name in the fixture
// fails here.
TEST(FixtureTableValues, NameListAndUseFlags) {
  const TableSet set = LoadFixtureTables();
  const NameList list = ReadNameList(set);
  EXPECT_TRUE(list.endFound);
  std::vector<std::string> names;
  for (const std::string& n : list.names) names.push_back(Trimmed(n));
  EXPECT_EQ(names, (std::vector<std::string>{
                       "H-3", "C-14", "N-13", "O-15", "CO-60", "KR-88", "RB-88", "SR-90",
                       "Y-90", "MO-99", "TC-99M", "IN-111", "I-131", "XE-131M", "I-133",
                       "TE-132", "CS-137", "BA-137M", "RN-222", "U-238", "TH-234", "PA-234M",
                       "U-234", "PU-239"}));
  // Expected flags for 17 of the 24 listed names. The two flags vary separately: PU-239 is 1 and
  // 0, while N-13 is 0 in both.
  struct Flags {
    const char* name;
    int available;   // index number 1
    int generalUse;  // index number 2
  };
  const Flags flags[] = {
      {"I-131", 1, 1},   {"I-133", 1, 1},  {"CS-137", 1, 1},  {"TE-132", 1, 1},
      {"IN-111", 1, 1},  {"RN-222", 1, 1}, {"N-13", 0, 0},    {"O-15", 0, 0},
      {"PU-239", 1, 0},  {"XE-131M", 1, 0}, {"BA-137M", 1, 0}, {"RB-88", 1, 0},
      {"TC-99M", 1, 0},  {"Y-90", 1, 0},   {"TH-234", 1, 0},  {"PA-234M", 1, 0},
      {"U-234", 1, 0},
  };
  for (const Flags& f : flags) {
    EXPECT_EQ(IndexNumberOf(set, f.name, 1), f.available) << f.name;
    EXPECT_EQ(IndexNumberOf(set, f.name, 2), f.generalUse) << f.name;
  }
}

TEST(FixtureTableValues, LevelFourOnlyNuclides) {
  const TableSet set = LoadFixtureTables();
  // TE-132 and the daughters have no Level 1, 2 or 3 entries.
  for (const char* name : {"TE-132", "XE-131M", "BA-137M", "RB-88", "TC-99M", "Y-90", "TH-234",
                           "PA-234M", "U-234"}) {
    // Index numbers such as 14 and 15 serve as record numbers in other tables. Records count from
    // 1, so 0 is free to mean that there is no entry.
    for (int number : {3, 4, 6, 7, 14, 15}) {
      EXPECT_EQ(IndexNumberOf(set, name, number), 0) << name << " index number " << number;
    }
  }
  // The opposite case, so that the zeros above cannot come from a lookup that yields 0 for any
  // name. N-13 has entries here although both its use flags are 0.
  for (const char* name : {"I-131", "CS-137", "CO-60", "PU-239", "N-13", "RN-222"}) {
    for (int number : {3, 4, 6, 7, 14, 15}) {
      EXPECT_NE(IndexNumberOf(set, name, number), 0) << name << " index number " << number;
    }
  }
}

TEST(FixtureTableValues, LevelOneLimitsOfIodine131) {
  const TableSet set = LoadFixtureTables();
  const FactorRecord con =
      DecodeFactorRecord(RecordAt(set, Table::kXmptCon, IndexNumberOf(set, "I-131", 14)));
  // The decoded name keeps its padding: five characters and three blanks fill a field of eight.
  EXPECT_EQ(con.name, "I-131   ");
  EXPECT_EQ(con.value, 2.0e-6f);
  const PossessionRecord pos =
      DecodePossessionRecord(RecordAt(set, Table::kXmptPos, IndexNumberOf(set, "I-131", 15)));
  // The whole array is compared, so the order of the three limits counts; each is 1000 times the
  // one before.
  EXPECT_EQ(pos.limit, (std::array<float, 3>{4.0f, 4.0e3f, 4.0e6f}));
}

// Index number 9 points to a header record that holds the number of forms, and the forms follow it
// directly. With header h and three forms, the forms are records h+1 to h+3.
TEST(FixtureTableValues, InhalationFormsOfCobalt60) {
  const TableSet set = LoadFixtureTables();
  const int32_t header = IndexNumberOf(set, "CO-60", 9);
  // Fatal on a mismatch, because the loop below relies on exactly three form records after the
  // header.
  ASSERT_EQ(DecodeFormHeaderRecord(RecordAt(set, Table::kTable21, header)).formCount, 3);
  const char classes[] = {'M', 'F', 'S'};
  const char defaults[] = {'*', ' ', ' '};
  for (int k = 0; k < 3; ++k) {
    const FormRecord form = DecodeFormRecord(RecordAt(set, Table::kTable21, header + 1 + k));
    EXPECT_EQ(form.inhalationClass, classes[k]) << "form " << k + 1;
    EXPECT_EQ(form.flag, defaults[k]) << "form " << k + 1;
  }
  // PU-239's only form is not marked as the default.
  const int32_t pu = IndexNumberOf(set, "PU-239", 9);
  EXPECT_EQ(DecodeFormHeaderRecord(RecordAt(set, Table::kTable21, pu)).formCount, 1);
  EXPECT_EQ(DecodeFormRecord(RecordAt(set, Table::kTable21, pu + 1)).flag, ' ');
}

TEST(FixtureTableValues, DecayChains) {
  const TableSet set = LoadFixtureTables();
  using Chain = std::vector<std::string>;
  EXPECT_EQ(ChainOf(set, "I-131"), (Chain{"I-131", "XE-131M"}));
  EXPECT_EQ(ChainOf(set, "KR-88"), (Chain{"KR-88", "RB-88"}));
  EXPECT_EQ(ChainOf(set, "CS-137"), (Chain{"CS-137", "BA-137M"}));
  EXPECT_EQ(ChainOf(set, "SR-90"), (Chain{"SR-90", "Y-90"}));
  EXPECT_EQ(ChainOf(set, "MO-99"), (Chain{"MO-99", "TC-99M"}));
  EXPECT_EQ(ChainOf(set, "U-238"), (Chain{"U-238", "TH-234", "PA-234M", "U-234"}));
  EXPECT_EQ(ChainOf(set, "TH-234"), (Chain{"TH-234", "PA-234M", "U-234"}));
  EXPECT_EQ(ChainOf(set, "CO-60"), (Chain{"CO-60"}));
  EXPECT_EQ(ChainOf(set, "XE-131M"), (Chain{"XE-131M"}));
}

// Table L4 holds three records: the values in use, the modified flag with its note, and the values
// as delivered. An edit changes the first two and leaves the third as the reference.
TEST(FixtureTableValues, LevelFourParameters) {
  TableSet plain = LoadFixtureTables();
  TableSet modified;
  std::string err;
  ASSERT_TRUE(LoadTableSet(TALVEN_FIXTURE_TABLES_MODIFIED, &modified, &err)) << err;
  ASSERT_EQ(RecordCount(plain, Table::kTableL4), 3);
  ASSERT_EQ(RecordCount(modified, Table::kTableL4), 3);

  const ParameterRecord current = DecodeParameterRecord(RecordAt(plain, Table::kTableL4, 1));
  const ParameterRecord delivered = DecodeParameterRecord(RecordAt(plain, Table::kTableL4, 3));
  EXPECT_EQ(current.value, delivered.value);
  EXPECT_EQ(current.value[0], 0.05f);      // RMCONR [1/year]
  EXPECT_EQ(current.value[34], 8000.0f);   // BREATH [m3/year]
  const ModifiedRecord flag = DecodeModifiedRecord(RecordAt(plain, Table::kTableL4, 2));
  EXPECT_EQ(flag.modified, 0);
  // An empty note is stored as 80 blanks, so it is compared untrimmed to check the width too.
  EXPECT_EQ(flag.note, std::string(80, ' '));

  const ParameterRecord modCurrent = DecodeParameterRecord(RecordAt(modified, Table::kTableL4, 1));
  const ParameterRecord modDelivered =
      DecodeParameterRecord(RecordAt(modified, Table::kTableL4, 3));
  EXPECT_EQ(modCurrent.value[0], 0.10f);
  EXPECT_EQ(modDelivered.value, delivered.value);
  // Starts at 1 because element 0, RMCONR, is the one value changed, from 0.05 to 0.10.
  for (int k = 1; k < kParameterCount; ++k) {
    EXPECT_EQ(modCurrent.value[k], current.value[k]) << ParameterNames()[k];
  }
  const ModifiedRecord modFlag = DecodeModifiedRecord(RecordAt(modified, Table::kTableL4, 2));
  // A modified set is marked with -1, not 1, so code that tests the flag should compare it with 0.
  EXPECT_EQ(modFlag.modified, -1);
  EXPECT_EQ(Trimmed(modFlag.note), "TEST NOTE: RMCONR CHANGED");
}

// Compares the text of the table sources rather than decoded records, so even a change of spacing
// in another table fails. Tests that use both sets can then put any difference in results down to
// Table L4.
TEST(FixtureTableValues, ModifiedSetDiffersOnlyInTableL4) {
  const fs::path plain = TALVEN_FIXTURE_TABLE_SOURCES;
  const fs::path modified = fs::path(TALVEN_SOURCE_DIR) / "tests/fixtures/tables-modified";
  for (const TableInfo& info : AllTables()) {
    const std::string name = std::string(info.stem) + ".tbl";
    if (info.table == Table::kTableL4) {
      EXPECT_NE(ReadFileText(plain / name), ReadFileText(modified / name));
    } else {
      EXPECT_EQ(ReadFileText(plain / name), ReadFileText(modified / name)) << name;
    }
  }
}

}  // namespace
}  // namespace talven
