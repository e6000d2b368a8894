// Every nuclide of the shipped tables through the Level 4 stack
// computation: each name the lookup accepts (for the privileged user, who
// is refused the fewest) gets finite, non-negative doses on each pathway,
// in a geometry at the edges of the dialogues' normal ranges. The names the
// lookup refuses, and why, are printed with the test's output.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "data/nuclide_lookup.h"
#include "data/reference_tables.h"
#include "data/table_layouts.h"
#include "dose/stack_doses.h"
#include "report/debug_reports.h"
#include "run/text_format.h"
#include "tests/harness/run_fixture.h"
#include "tools/tables/derive.h"
#include "tools/tables/table_set.h"

namespace talven {
namespace {

// A receptor at 500 m and farms at 5000 m with the wind at 1.3 m/s toward
// them a quarter of the time: the longest travel times, the smallest
// washout factors of the normal ranges.
StackDoseInput EdgeOfTheRanges() {
  const float u = 1.3f;
  auto point = [&](float distance, float dispersion) {
    DosePoint p;
    p.distance = distance;
    p.dispersion = dispersion;
    p.travelTime = distance / u / 86400.0f;
    p.washoutFactor = 0.25f / (u * distance);
    return p;
  };
  StackDoseInput input;
  input.stackCount = 1;
  input.stackNumber = 1;
  input.receptor = point(500.0f, 0.0f);
  input.vegetables = point(5000.0f, 1.0E-7f);
  input.milk = point(5000.0f, 1.0E-7f);
  input.meat = point(5000.0f, 1.0E-7f);
  input.farmAir = FarmAir::kDispersionFactor;
  return input;
}

struct Shipped : ::testing::Test, testing::RunFixture {
  Shipped() : RunFixture({.tables = TALVEN_SHIPPED_TABLES, .report = testing::ReportStart::kOpen}) {
    run.problem.currentLevel = 4;
    run.problem.privilegedUser = true;
    run.problem.pathReport = true;
    WriteDebugLine(run, 0, kPathReport, "OpenReportFile");
  }
};

TEST_F(Shipped, EveryAcceptedNuclideGetsFiniteDosesOnEveryPathway) {
  std::vector<std::string> names;
  {
    TableFile list(run, Table::kNucs);
    for (int j = 1; j <= list.RecordCount() && j <= kMaxNames; ++j) {
      const std::string name = DecodeNameRecord(list.Record(j)).name;
      if (name == PadName("END")) break;
      names.push_back(name);
    }
  }
  ASSERT_GT(names.size(), 100u) << "the shipped name list";
  std::map<std::string, std::vector<std::string>> refusedByLookup;  // reason -> names
  int computed = 0;
  for (const std::string& listed : names) {
    std::string name = listed;
    NuclideRecord nuclide;
    if (!LookUpNuclide(run, &name, &nuclide.index)) {
      refusedByLookup["no usable data (index number 1 is 0)"].push_back(std::string(TrimRight(name)));
      continue;
    }
    nuclide.name = name;
    nuclide.index[kIdxForm] = nuclide.index[kIdxFormHeader] + 1;
    nuclide.releaseRate = 1.0E-3f;           // [Ci/s]
    nuclide.secondReal = 1.0E-3f * 1.0E-6f;  // chi/Q of 1E-6 s/m3 at the receptor
    WriteNuclides({{nuclide}});
    run.debug.lines[kPathReport - 1].clear();
    int pointer = 2;
    const int status =
        testing::ExitStatusOf(run, [&] { ComputeStackDoses(run, EdgeOfTheRanges(), &pointer); });
    ASSERT_EQ(status, -1) << TrimRight(name) << " stopped the run: " << screen.RowText(5) << " / "
                          << screen.RowText(6);
    const std::vector<std::string>& lines = run.debug.lines[kPathReport - 1];
    ASSERT_GE(lines.size(), 6u) << TrimRight(name);
    const std::string doses = lines[5].substr(2);  // "      inhalation  ingestion  immersion  ground"
    for (size_t at = 6; at < 6 + 4 * 12; at += 12) {
      const double dose = std::stod(doses.substr(at, 10));
      EXPECT_TRUE(std::isfinite(dose) && dose >= 0.0) << TrimRight(name) << ": " << doses;
    }
    ++computed;
  }
  std::cout << "Level 4 computed the doses of " << computed << " of " << names.size() << " names.\n";
  for (const auto& [reason, refused] : refusedByLookup) {
    std::cout << "Refused by the lookup, " << reason << " (" << refused.size() << "):";
    for (const std::string& n : refused) std::cout << ' ' << n;
    std::cout << '\n';
  }
  EXPECT_GT(computed, 0);
}

// The table tool derives the Level 2 and 3 factors from the Level 4 model;
// the program's Level 4 stack computation, run under the derivation's own
// conditions (1 Ci/m3 at the receptor and at every farm, no washout, the
// first inhalation form, the same travel time to the three farms), must
// give, nuclide by nuclide, the factors the derivation computes at those
// travel times before the dataset's maximum and floor: a difference means
// one of the two reads the tables or wires the pathways differently.
TEST_F(Shipped, LevelFourGivesTheDerivationsFactorsUnderItsConditions) {
  TableSet set;
  std::string err;
  ASSERT_TRUE(LoadTableSet(TALVEN_SHIPPED_TABLES, &set, &err)) << err;
  const float receptorDays = 0.003f;  // 260 m at 1 m/s
  const float farmDays = 0.02f;       // 1730 m at 1 m/s
  StackDoseInput input;
  input.stackCount = 1;
  input.stackNumber = 1;
  input.receptor.travelTime = receptorDays;
  for (DosePoint* farm : {&input.vegetables, &input.milk, &input.meat}) {
    farm->dispersion = 1.0f;  // chi/Q 1 s/m3 times Q 1 Ci/s: 1 Ci/m3
    farm->travelTime = farmDays;
  }
  input.farmAir = FarmAir::kDispersionFactor;
  int compared = 0;
  for (const ListedNuclide& listed : ListedNuclides(set)) {
    if (!listed.hasIndex || listed.index[kIdxAvailable] == 0) continue;
    ScreeningFactors derived;
    ASSERT_TRUE(DeriveFactorsAt(set, listed, receptorDays, farmDays, &derived, &err)) << err;
    NuclideRecord nuclide;
    nuclide.name = listed.name;
    nuclide.index = listed.index;
    nuclide.index[kIdxForm] = listed.index[kIdxFormHeader] + 1;
    nuclide.releaseRate = 1.0f;
    nuclide.secondReal = 1.0f;
    WriteNuclides({{nuclide}});
    run.debug.lines[kPathReport - 1].clear();
    int pointer = 2;
    DoseResult doses;
    ASSERT_EQ(testing::ExitStatusOf(run, [&] { doses = ComputeStackDoses(run, input, &pointer); }), -1)
        << TrimRight(listed.name);
    // The factors are 4-byte reals rounded one by one, the stack's dose a
    // double sum rounded once: they agree to a few units in the last place.
    const double expected = static_cast<double>(derived.level3) + derived.vegetable + derived.milkMeat;
    EXPECT_NEAR(doses.r.Value(), expected, 1e-5 * expected + 1e-30) << TrimRight(listed.name);
    // The path report's four doses (four digits): the receptor's three make
    // TABLE3, the ingestion dose the two TABLE7 factors.
    const std::string line = run.debug.lines[kPathReport - 1].at(5).substr(2);
    const double inhalation = std::stod(line.substr(6, 10)), ingestion = std::stod(line.substr(18, 10));
    const double immersion = std::stod(line.substr(30, 10)), ground = std::stod(line.substr(42, 10));
    EXPECT_NEAR(inhalation + immersion + ground, derived.level3, 1.5e-3 * derived.level3 + 1e-30)
        << TrimRight(listed.name);
    EXPECT_NEAR(ingestion, static_cast<double>(derived.vegetable) + derived.milkMeat,
                1.5e-3 * (static_cast<double>(derived.vegetable) + derived.milkMeat) + 1e-30)
        << TrimRight(listed.name);
    ++compared;
  }
  EXPECT_GT(compared, 700);
}

}  // namespace
}  // namespace talven
