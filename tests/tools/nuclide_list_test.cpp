// The nuclide appendix: `talven-tables list` on the fixture set, its rules
// case by case, and the committed appendix of the User's Guide against the
// shipped tables.
#include "tools/tables/nuclide_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/tools/tables_test_util.h"

namespace talven {
namespace {

// The table row of a name on the page ("" when it has none).
std::string RowOf(const std::string& page, std::string_view name) {
  const std::string start = "| " + std::string(name) + " |";
  size_t at = page.find("\n" + start);
  if (at == std::string::npos) return "";
  ++at;
  return page.substr(at, page.find('\n', at) - at);
}

std::string ListOf(const TableSet& set) {
  std::string page, err;
  EXPECT_TRUE(ListNuclides(set, &page, &err)) << err;
  return page;
}

TEST(NuclideList, RowsFollowTheLookupAndLevelRules) {
  TableSet set = LoadFixtureTables();
  // CO-60 becomes a name without usable data, MO-99 one for the privileged
  // user only, CS-137 one without a possession limit.
  SetIndexNumber(&set, "CO-60", 1, 0);
  SetIndexNumber(&set, "MO-99", 2, 0);
  SetIndexNumber(&set, "CS-137", 15, 0);
  const std::string page = ListOf(set);
  struct Case {
    std::string_view name;
    std::string_view row;
  };
  const Case cases[] = {
      {"H-3", "| H-3 | 12.32 y | 2: V* 9.60E+04 | yes | everyone | - |"},
      // Default first, then the other forms in their order.
      {"U-238",
       "| U-238 | 4.468E+09 y | 42: M* 1.10E+10; 43: S 3.00E+10 | yes | everyone | TH-234, PA-234M, U-234 |"},
      // Index numbers 1 and 2 are 0, yet the lookup accepts N-13 and O-15.
      {"N-13", "| N-13 | 9.96 min | 6: G* 1.00E+01 | yes | everyone | - |"},
      {"RN-222", "| RN-222 | 3.822 d | 40: G* 0.00E+00 | yes | privileged user only | - |"},
      {"CO-60", "| no one (no usable data) |"},
      {"MO-99", "| MO-99 | 2.747 d | 22: M* 3.70E+06 | yes | privileged user only | TC-99M |"},
      {"CS-137", "| Level 4 only: no Level 1 limit | everyone | BA-137M |"},
      {"TE-132",
       "| Level 4 only: no Level 1 limit, no Level 2 and 3 factors, marked for Level 4 | everyone |"},
      // A typed PU-239 gets its one form, which is not marked as default.
      {"PU-239", "| 51: S 5.90E+10 | Level 4 only: first form not the default | privileged user only | - |"},
      {"PA-234M", "| PA-234M | 1.158 min |"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(RowOf(page, c.name).find(c.row), std::string::npos)
        << c.name << ": expected " << c.row << "\n in: " << RowOf(page, c.name);
  }
  EXPECT_NE(
      page.find("The tables list 24 names: 12 for everyone, 11 for the privileged user only,\n1 for no one."),
      std::string::npos)
      << page.substr(0, 600);
}

TEST(NuclideList, MissingTableIsAnError) {
  TableSet set = LoadFixtureTables();
  set.present[static_cast<int>(Table::kTree)] = false;
  std::string page, err;
  EXPECT_FALSE(ListNuclides(set, &page, &err));
  EXPECT_EQ(err, "TREE.DAT is missing");
}

TEST(NuclideList, CommandLine) {
  std::string out, err;
  EXPECT_EQ(RunTablesTool({"list", TALVEN_FIXTURE_TABLES}, &out, &err), 0) << err;
  EXPECT_EQ(out, ListOf(LoadFixtureTables()));
  EXPECT_EQ(RunTablesTool({"list"}, &out, &err), 2);
  EXPECT_NE(err.find("talven-tables: list takes DIR\nusage:"), std::string::npos) << err;
  EXPECT_EQ(RunTablesTool({"list", "/nonexistent/talven"}, &out, &err), 1);
  EXPECT_NE(err.find("/nonexistent/talven: not a directory"), std::string::npos) << err;
}

// The appendix in doc/ is what the shipped tables give. After a change of
// the tables write it again (and read the difference before committing):
//   build/talven-tables list build/run > doc/nuclides.md
// or run this test with TALVEN_UPDATE_GOLDEN=1.
TEST(NuclideList, CommittedAppendixMatchesTheShippedTables) {
  TableSet set;
  std::string err;
  ASSERT_TRUE(LoadTableSet(TALVEN_SHIPPED_TABLES, &set, &err)) << err;
  const std::string page = ListOf(set);
  const std::filesystem::path committed = std::filesystem::path(TALVEN_SOURCE_DIR) / "doc" / "nuclides.md";
  const char* update = std::getenv("TALVEN_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    WriteFileText(committed, page);
    return;
  }
  EXPECT_TRUE(ReadFileText(committed) == page)
      << committed << " differs from the shipped tables; write it again with\n"
      << "  build/talven-tables list build/run > doc/nuclides.md\n"
      << "(or TALVEN_UPDATE_GOLDEN=1 build/talven_tests --gtest_filter='NuclideList*') and read the "
         "difference.";
}

}  // namespace
}  // namespace talven
