#include "data/nuclide_lookup.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "data/table_layouts.h"
#include "tests/harness/run_fixture.h"

namespace talven {
namespace {

struct LookupFixture : ::testing::Test, testing::RunFixture {
  LookupFixture() : RunFixture({.tables = testing::FixtureTables(), .date = {}}) {}
  bool Look(std::string name, IndexNumbers* index = nullptr) {
    IndexNumbers scratch{};
    return LookUpNuclide(run, &name, index ? index : &scratch);
  }
  // Rewrites NUCS.DAT with the given names (an "END" record is not added).
  void WriteNames(const std::vector<std::string>& names) {
    std::vector<uint8_t> bytes;
    for (const std::string& name : names) EncodeNameRecord({name}, &bytes);
    WriteFile("NUCS.DAT", bytes);
  }
};

TEST_F(LookupFixture, UpperCasesTheCallersName) {
  std::string name = "cs-137";
  IndexNumbers index{};
  EXPECT_TRUE(LookUpNuclide(run, &name, &index));
  EXPECT_EQ(name, "CS-137  ");
  EXPECT_GT(index[kIdxFormHeader], 0);
  name = "kr-85m";
  LookUpNuclide(run, &name, &index);
  EXPECT_EQ(name, "KR-85M  ");
}

TEST_F(LookupFixture, UseRulesForOrdinaryAndPrivilegedUsers) {
  struct Case {
    const char* name;
    bool ordinary;
    bool privileged;
  } cases[] = {
      {"CS-137", true, true},    // index numbers 1 and 2 are 1
      {"PU-239", false, true},   // index number 2 is 0: privileged only
      {"BA-137M", false, true},  // a chain member with part of its data
      {"RN-222", false, true},   // radon: refused to ordinary users
      {"N-13", true, true},      // always accepted though its index numbers are 0
      {"O-15", true, true},
      {"XX-1", false, false},    // not on the list
      {"", false, false},        // 8 blanks: not on the list
  };
  for (const Case& c : cases) {
    run.problem.privilegedUser = false;
    EXPECT_EQ(Look(c.name), c.ordinary) << c.name;
    run.problem.privilegedUser = true;
    EXPECT_EQ(Look(c.name), c.privileged) << c.name << " (privileged)";
  }
}

TEST_F(LookupFixture, NameListRules) {
  // The first occurrence of a name wins; the list ends at "END".
  WriteNames({"CS-137", "CS-137", "END", "I-131"});
  IndexNumbers index{};
  EXPECT_TRUE(Look("CS-137", &index));
  // Record 1 of INDX.DAT (H-3's in the fixture) now belongs to CS-137.
  EXPECT_EQ(index[kIdxHalfLife], 1);
  EXPECT_FALSE(Look("I-131"));  // after END
}

TEST_F(LookupFixture, EmptyListFindsNothingAndCloseRequestReloads) {
  WriteNames({"END"});
  EXPECT_FALSE(Look("CS-137"));
  // The list stays loaded until the close request.
  testing::CopyTables(testing::FixtureTables(), dir.path());
  EXPECT_FALSE(Look("CS-137"));
  EXPECT_FALSE(Look("CloseFil"));
  EXPECT_TRUE(Look("CS-137"));
}

TEST_F(LookupFixture, AThousandNamesWithoutEndAreAllKept) {
  std::vector<std::string> names;
  for (int i = 1; i <= 1001; ++i) names.push_back("X-" + std::to_string(i));
  WriteNames(names);
  Look("X-1");  // loads the list
  EXPECT_EQ(run.lookup.names.size(), 1000u);
  EXPECT_EQ(run.lookup.names.back(), "X-1000  ");
}

TEST_F(LookupFixture, NameBeyondTheIndexFileIsADamagedTable) {
  std::vector<std::string> names;
  for (int i = 1; i <= 40; ++i) names.push_back("X-" + std::to_string(i));
  WriteNames(names);  // INDX.DAT of the fixture has fewer records than 40
  ASSERT_EQ(testing::ExitStatusOf(run, [&] { Look("X-40"); }), kExitAbnormal)
      << "a missing index record must stop the run";
  EXPECT_EQ(screen.RowText(5), "         *** File INDX.DAT is damaged.");
  EXPECT_NE(screen.RowText(6).find("record 40"), std::string::npos);
}

TEST_F(LookupFixture, MissingNameListStopsTheRun) {
  std::filesystem::remove(dir.path() / "NUCS.DAT");
  EXPECT_THROW(Look("CS-137"), RunStopped);
  EXPECT_EQ(screen.RowText(5), "         *** File NUCS.DAT not found.");
}

}  // namespace
}  // namespace talven
