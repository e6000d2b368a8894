// The shipped set against a set imported the same way from the ICRP 107
// decay data (`talven-tables import --icrp107`), which the project no
// longer ships: every chain whose members differ and every name whose
// TABLE2 factor differs by more than 5 % must be the ones that
// tables/PROVENANCE.md lists with their causes. Skipped when the ICRP 107
// figures are not beside the checkout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "data/table_layouts.h"
#include "tests/tools/tables_test_util.h"
#include "tools/tables/compile.h"
#include "tools/tables/derive.h"
#include "tools/tables/import_dataset.h"
#include "tools/tables/table_check.h"
#include "tools/tables/table_set.h"

namespace talven {
namespace {

namespace fs = std::filesystem;

fs::path RefDataDir() { return fs::path(TALVEN_SOURCE_DIR).parent_path() / "shared" / "refdata"; }

// A compiled set, its chains and its TABLE2 factors before and after the
// floor, by trimmed name.
struct ComparedSet {
  TableSet set;
  std::map<std::string, std::vector<std::string>> chains;
  std::map<std::string, float> bounding, shipped;
};

ComparedSet Compared(const std::string& sourceDir) {
  ComparedSet result;
  std::vector<std::string> errors;
  EXPECT_TRUE(CompileSources(sourceDir, &result.set, &errors));
  for (const std::string& e : errors) ADD_FAILURE() << e;
  for (const ListedNuclide& n : ListedNuclides(result.set)) {
    std::vector<std::string> members;
    EXPECT_TRUE(ReadChain(result.set, n.index[kIdxChain], &members)) << n.name;
    for (std::string& m : members) m = Trimmed(m);
    result.chains[Trimmed(n.name)] = members;
    if (n.index[kIdxTable2] == 0) continue;
    DerivedFactors derived;
    std::string err;
    EXPECT_TRUE(DeriveScreeningFactors(result.set, n, &derived, &err)) << err;
    result.bounding[Trimmed(n.name)] = derived.bounding.factors.level2;
    result.shipped[Trimmed(n.name)] = derived.shipped.level2;
  }
  return result;
}

// The nuclide names in the first column of the table rows of a section of
// PROVENANCE.md (from its heading to the next heading of the same level
// or higher), and the rest of each row.
std::map<std::string, std::string> ListedInProvenance(const std::string& heading) {
  const std::string text = ReadFileText(fs::path(TALVEN_SHIPPED_TABLE_SOURCES) / "PROVENANCE.md");
  std::map<std::string, std::string> rows;
  const size_t start = text.find("\n" + heading + "\n");
  EXPECT_NE(start, std::string::npos) << "PROVENANCE.md has no section " << heading;
  if (start == std::string::npos) return rows;
  const std::string level = heading.substr(0, heading.find(' ') + 1);
  size_t end = text.find("\n" + level, start + 1);
  for (std::string higher = level.substr(1); end == std::string::npos && !higher.empty();
       higher = higher.substr(1)) {
    end = text.find("\n" + higher, start + 1);
  }
  const std::string section = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  static const std::regex row(R"(\n\| ([A-Z]{1,2}-[0-9]+[MN]?) \|([^\n]*))");
  for (auto it = std::sregex_iterator(section.begin(), section.end(), row); it != std::sregex_iterator();
       ++it) {
    rows[(*it)[1]] = (*it)[2];
  }
  return rows;
}

std::string Joined(const std::vector<std::string>& members) {
  std::string text;
  for (const std::string& m : members) text += (text.empty() ? "" : ", ") + m;
  return text.empty() ? "(not listed)" : text;
}

TEST(DecaySources, DifferencesFromIcrp107AreTheOnesTheProvenanceLists) {
  if (!fs::exists(RefDataDir() / "decay" / "nuclides.tsv")) {
    GTEST_SKIP() << "no ICRP 107 figures at " << RefDataDir();
  }
  // The shipped sources are those of an import from the ENDF data
  // (ShippedTables.ImportReproducesTheCommittedSources); the other set is
  // imported here, its factors derived in memory.
  TempDir dir;
  std::string err;
  ASSERT_TRUE(ImportReferenceData(RefDataDir().string(), dir / "icrp107", DecaySource::kIcrp107, &err))
      << err;
  const ComparedSet endf = Compared(TALVEN_SHIPPED_TABLE_SOURCES);
  const ComparedSet icrp = Compared(dir / "icrp107");

  // Chains: every name listed in either set whose members differ (or that
  // one set does not list).
  std::set<std::string> names, differing;
  for (const auto& [name, members] : endf.chains) names.insert(name);
  for (const auto& [name, members] : icrp.chains) names.insert(name);
  std::string rows;
  for (const std::string& name : names) {
    const auto e = endf.chains.find(name), i = icrp.chains.find(name);
    const std::vector<std::string> a = e == endf.chains.end() ? std::vector<std::string>() : e->second;
    const std::vector<std::string> b = i == icrp.chains.end() ? std::vector<std::string>() : i->second;
    if (a == b) continue;
    differing.insert(name);
    rows += "| " + name + " | " + Joined(b) + " | " + Joined(a) + " |\n";
  }
  std::set<std::string> listedChains;
  for (const auto& [name, rest] : ListedInProvenance("### Chains that differ from ICRP 107")) {
    listedChains.insert(name);
  }
  EXPECT_EQ(listedChains, differing) << "the chains that differ (name | ICRP 107 | ENDF):\n" << rows;

  // TABLE2: the names whose factor before the floor (the model's bounding
  // factor) differs by more than 5 %, and whether the shipped factor does.
  std::map<std::string, bool> factors;  // name -> the shipped factor too
  rows.clear();
  int compared = 0;
  for (const auto& [name, e] : endf.bounding) {
    const auto i = icrp.bounding.find(name);
    if (i == icrp.bounding.end()) continue;
    ++compared;
    if (e == 0 && i->second == 0) continue;  // coefficients of 0 in both (AR-37, RN-216)
    const double ratio = static_cast<double>(e) / i->second;
    if (std::fabs(ratio - 1) <= 0.05) continue;
    const double shipped = static_cast<double>(endf.shipped.at(name)) / icrp.shipped.at(name);
    factors[name] = std::fabs(shipped - 1) > 0.05;
    char row[160];
    std::snprintf(row, sizeof row, "| %s | %.3g | %s |\n", name.c_str(), ratio, factors[name] ? "yes" : "no");
    rows += row;
  }
  EXPECT_GT(compared, 700);
  std::map<std::string, bool> listedFactors;
  for (const auto& [name, rest] : ListedInProvenance("### TABLE2 factors that differ by more than 5 %")) {
    // Columns after the name: the ratio, whether the shipped factor differs
    // too, the cause.
    const size_t first = rest.find('|'), second = rest.find('|', first + 1);
    listedFactors[name] = first != std::string::npos &&
                          rest.substr(first + 1, second - first - 1).find("yes") != std::string::npos;
  }
  EXPECT_EQ(listedFactors, factors) << "the factors that differ (name | ENDF / ICRP 107 | shipped too):\n"
                                    << rows;
}

}  // namespace
}  // namespace talven
