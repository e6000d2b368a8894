// The numerical check of the decay chains: the reference solution against
// closed forms, the faults it finds in SolveChain, where a chain breaks,
// and the table check built on it.
#include "tools/tables/chain_numerics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "physics/decay_chain.h"
#include "physics/level4_parameters.h"
#include "tests/tools/tables_test_util.h"
#include "tools/tables/table_check.h"

namespace talven {
namespace {

using Real = long double;

constexpr double kSecondsPerDay = 86400.0;
constexpr double kSoilRemoval = 0.05 / 365.0;  // [1/day] RMCONR 0.05 per year
constexpr double kWeathering = 0.693 / 14.0;   // [1/day] TWEATH 14 days

double Lambda(double halfLifeDays) { return DecayConstant(halfLifeDays); }
double LambdaOfSeconds(double seconds) { return DecayConstant(seconds / kSecondsPerDay); }
double LambdaOfYears(double years) { return DecayConstant(years * 365.0); }

// Settings with every solution on the doubling times.
ChainNumericsSettings GridSettings() {
  ChainNumericsSettings s;
  s.soilRemoval = kSoilRemoval;
  s.weatheringRemoval = kWeathering;
  return s;
}

// The Bateman solution of a chain of distinct removal constants, in long
// double: member j from an initial amount r_L = a_L / lambda_L and a source
// q_L = b_L / lambda_L of each earlier member L, written out from the
// textbook sums (independent of SolveChain's code and of the reference).
std::vector<Real> Bateman(const std::vector<double>& lambda, const std::vector<double>& mu,
                          const std::vector<double>& a, const std::vector<double>& b, Real t) {
  const size_t n = lambda.size();
  std::vector<Real> activity(n, 0.0L);
  for (size_t j = 0; j < n; ++j) {
    Real atoms = 0.0L;
    for (size_t l = 0; l <= j; ++l) {
      Real feed = 1.0L;
      for (size_t k = l; k < j; ++k) feed *= lambda[k];
      const Real r = a[l] / static_cast<Real>(lambda[l]);
      const Real q = b[l] / static_cast<Real>(lambda[l]);
      for (size_t w = l; w <= j; ++w) {
        Real p = 1.0L;
        for (size_t m = l; m <= j; ++m) {
          if (m != w) p *= static_cast<Real>(mu[m]) - mu[w];
        }
        const Real e = std::exp(-static_cast<Real>(mu[w]) * t);
        atoms += feed * (r * e / p + q * -std::expm1(-static_cast<Real>(mu[w]) * t) / (p * mu[w]));
      }
    }
    activity[j] = lambda[j] * atoms;
  }
  return activity;
}

std::vector<double> WithRemoval(const std::vector<double>& lambda, double removal) {
  std::vector<double> mu;
  for (double l : lambda) mu.push_back(l + removal);
  return mu;
}

TEST(ChainNumerics, ReferenceAgreesWithBatemanSums) {
  struct Case {
    const char* what;
    std::vector<double> lambda;  // [1/day]
    double removal;              // [1/day]
    std::vector<double> a, b;
  };
  const Case cases[] = {
      {"one member, initial amount", {0.3}, 0.0, {1.0}, {0.0}},
      {"one long-lived member, source, soil removal", {1e-4}, kSoilRemoval, {0.0}, {1.0}},
      {"short parent, long daughter", {2.0, 0.05}, 0.0, {1.0, 0.0}, {0.0, 0.0}},
      {"long parent, short daughter, on plants", {0.05, 2.0}, kWeathering, {0.0, 0.0}, {1.0, 0.0}},
      {"three members, amounts and sources", {5.0, 0.5, 0.02}, 0.01, {1.0, 0.3, 0.0}, {2.0, 0.0, 0.7}},
      // A microsecond nuclide between two long-lived ones: the scaling
      // needs about 50 squarings to reach a century.
      {"stiff chain", {1e-6, 2e11, 3e-3}, 0.0, {1.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
      {"stiff chain with a source", {1e-6, 2e11, 3e-3}, kSoilRemoval, {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}},
  };
  const std::vector<double> times = DoublingTimes();
  for (const Case& c : cases) {
    const std::vector<double> mu = WithRemoval(c.lambda, c.removal);
    const auto reference = ReferenceChain(c.lambda, mu, c.a, c.b, times);
    ASSERT_EQ(reference.size(), times.size()) << c.what;
    for (size_t k = 0; k < times.size(); ++k) {
      const std::vector<Real> exact = Bateman(c.lambda, mu, c.a, c.b, times[k]);
      for (size_t m = 0; m < c.lambda.size(); ++m) {
        // Every value to 1E-13 of itself (tiny ones too), or below 1E-300.
        EXPECT_LE(std::fabs(reference[k][m] - exact[m]), 1e-13L * exact[m] + 1e-300L)
            << c.what << ", member " << m + 1 << " at " << times[k] << " days: reference "
            << static_cast<double>(reference[k][m]) << ", Bateman " << static_cast<double>(exact[m]);
      }
    }
  }
}

TEST(ChainNumerics, ReferenceHandlesEqualAndNearlyEqualConstants) {
  // Where the Bateman sums divide by zero or cancel, closed forms that do
  // not: two equal constants give lambda_2 t exp(-mu t) per unit activity
  // of member 1; constants delta apart give
  // lambda_2 exp(-mu_1 t) (1 - exp(-delta t)) / delta.
  const std::vector<double> times = {1.0 / 24, 1.0, 10.0, 365.0, 36500.0};
  for (double relative : {0.0, 1e-12, 1e-9, 1e-6}) {
    const double l1 = 0.01;
    const double l2 = l1 * (1.0 + relative);
    const auto reference = ReferenceChain({l1, l2}, {l1, l2}, {1.0, 0.0}, {0.0, 0.0}, times);
    for (size_t k = 0; k < times.size(); ++k) {
      const Real t = times[k];
      const Real delta = static_cast<Real>(l2) - l1;
      const Real growth = delta == 0.0L ? t : -std::expm1(-delta * t) / delta;
      const Real exact = l2 * std::exp(-static_cast<Real>(l1) * t) * growth;
      EXPECT_NEAR(static_cast<double>(reference[k][1] / exact), 1.0, 1e-14)
          << "constants " << relative << " apart, at " << times[k] << " days";
    }
  }
}

TEST(ChainNumerics, SoundAndUnsoundChains) {
  struct Case {
    const char* what;
    std::vector<double> lambda;  // [1/day]
    bool sound;
    ChainFault::Kind kind;     // of the first fault, when not sound
    int member;                // of the first fault
    bool initialOnly = false;  // check the initial amount solution only
  };
  const double near = 0.5;
  const Case cases[] = {
      {"CS-137, BA-137M", {LambdaOfYears(30.1671), Lambda(2.552 / 1440)}, true, {}, 0},
      {"SR-90, Y-90", {LambdaOfYears(28.79), Lambda(64.10 / 24)}, true, {}, 0},
      {"I-131, XE-131M", {Lambda(8.02070), Lambda(11.84)}, true, {}, 0},
      {"U-238, TH-234, PA-234M, U-234",
       {LambdaOfYears(4.468e9), Lambda(24.10), Lambda(1.159 / 1440), LambdaOfYears(2.455e5)},
       true,
       {},
       0},
      // Two constants 1E-9 apart lose about 1E-16 / 1E-9 of the daughter in
      // every solution: below the 1E-6 allowed. 1E-12 apart every solution
      // loses about 1E-4 or more.
      {"two constants 1E-9 apart, initial amount", {near, near * (1 + 1e-9)}, true, {}, 0, true},
      {"two constants 1E-9 apart", {near, near * (1 + 1e-9)}, true, {}, 0},
      {"two constants 1E-12 apart", {near, near * (1 + 1e-12)}, false, ChainFault::kInaccurate, 2},
      {"three constants 1E-6 apart",
       {near, near * (1 + 1e-6), near * (1 + 2e-6)},
       false,
       ChainFault::kInaccurate,
       3},
      {"two equal constants", {near, near}, false, ChainFault::kNotFinite, 2},
      // TH-224 -> RA-220 -> RN-216 -> PO-212: the Bateman sum of PO-212 is
      // below 1E-36 before it is multiplied by the decay constants, so
      // SolveChain's cut-off makes it 0 while its activity follows the
      // source (soil buildup: off by 100 %).
      {"TH-224 to PO-212",
       {LambdaOfSeconds(1.05), LambdaOfSeconds(1.79e-2), LambdaOfSeconds(4.5e-5), LambdaOfSeconds(2.99e-7)},
       false,
       ChainFault::kInaccurate,
       4},
      {"a zero half-life", {near, DecayConstant(0.0)}, false, ChainFault::kBadDecayConstant, 2},
      {"a negative half-life", {DecayConstant(-3.0)}, false, ChainFault::kBadDecayConstant, 1},
  };
  for (const Case& c : cases) {
    ChainNumericsSettings s = GridSettings();
    if (c.initialOnly) s.times[1] = s.times[2] = {};
    const std::vector<ChainFault> faults = ChainFaults(c.lambda, s);
    EXPECT_EQ(faults.empty(), c.sound)
        << c.what << ": " << (faults.empty() ? "" : DescribeChainFault(faults[0]));
    if (c.sound || faults.empty()) continue;
    EXPECT_EQ(faults[0].kind, c.kind) << c.what << ": " << DescribeChainFault(faults[0]);
    EXPECT_EQ(faults[0].member, c.member) << c.what << ": " << DescribeChainFault(faults[0]);
  }
}

TEST(ChainNumerics, FaultDetails) {
  const ChainNumericsSettings s = GridSettings();
  // Equal constants: NaN in every solution at every time.
  const std::vector<ChainFault> equal = ChainFaults({0.5, 0.5}, s);
  ASSERT_EQ(equal.size(), 3 * DoublingTimes().size());
  EXPECT_EQ(equal[0].solution, ChainSolution::kInitialAmount);
  EXPECT_EQ(equal[0].time, 1.0 / 24);
  EXPECT_TRUE(std::isinf(equal[0].error));
  EXPECT_EQ(equal.back().solution, ChainSolution::kPlantSurface);
  EXPECT_EQ(equal.back().time, std::ldexp(1.0 / 24, 20));
  EXPECT_EQ(DescribeChainFault(equal[0], "I-131"),
            "initial amount at 0.0416667 days: member 2 (I-131) is not a finite number");

  const std::vector<ChainFault> close = ChainFaults({0.5, 0.5 * (1 + 1e-12)}, s);
  ASSERT_FALSE(close.empty());
  EXPECT_GT(close[0].error, 1e-6);
  EXPECT_LT(close[0].error, 1e-2);
  EXPECT_EQ(DescribeChainFault(close[0]).substr(0, 45), "initial amount at 0.0416667 days: member 2 of");

  std::vector<double> twenty;
  for (int k = 0; k < 20; ++k) twenty.push_back(0.1 * (k + 1));
  const std::vector<ChainFault> tooLong = ChainFaults(twenty, s);
  ASSERT_EQ(tooLong.size(), 1u);
  EXPECT_EQ(tooLong[0].kind, ChainFault::kTooLong);
  EXPECT_EQ(tooLong[0].member, 20);
  EXPECT_EQ(DescribeChainFault(tooLong[0]), "more than 19 members");

  const std::vector<ChainFault> zero = ChainFaults({0.5, DecayConstant(0.0)}, s);
  ASSERT_EQ(zero.size(), 1u);
  EXPECT_EQ(DescribeChainFault(zero[0], "Y-90"),
            "member 2 (Y-90) has the decay constant INF per day (it must be positive and finite)");
}

TEST(ChainNumerics, FirstUnsoundMemberIsWhereTheChainBreaks) {
  struct Case {
    const char* what;
    std::vector<double> lambda;
    int sound;  // members kept
  };
  std::vector<double> twenty;
  for (int k = 0; k < 20; ++k) twenty.push_back(0.1 * (k + 1));
  const Case cases[] = {
      {"sound", {LambdaOfYears(30.1671), Lambda(2.552 / 1440)}, 2},
      {"a nearly equal pair after two members", {0.01, 0.5, 0.5 * (1 + 1e-12), 3.0}, 2},
      {"an equal pair after three members", {0.01, 0.5, 2.0, 0.5}, 3},
      {"TH-224 to PO-212",
       {LambdaOfSeconds(1.05), LambdaOfSeconds(1.79e-2), LambdaOfSeconds(4.5e-5), LambdaOfSeconds(2.99e-7)},
       3},
      {"a bad constant first", {DecayConstant(0.0), 0.5}, 0},
      {"twenty members", twenty, 19},
      {"no members", {}, 0},
  };
  const ChainNumericsSettings s = GridSettings();
  for (const Case& c : cases) {
    const int sound = FirstUnsoundMember(c.lambda, s);
    EXPECT_EQ(sound, c.sound) << c.what;
    // The kept members are sound together; one more is not.
    const std::vector<double> kept(c.lambda.begin(), c.lambda.begin() + sound);
    EXPECT_TRUE(ChainFaults(kept, s).empty()) << c.what;
    if (sound < static_cast<int>(c.lambda.size())) {
      const std::vector<double> more(c.lambda.begin(), c.lambda.begin() + sound + 1);
      EXPECT_FALSE(ChainFaults(more, s).empty()) << c.what;
    }
  }
}

TEST(ChainNumerics, FloorIgnoresWhatTheExponentCapLeaves) {
  // RN-220 alone (55.6 s): after a few hours SolveChain keeps
  // exp(-40) = 4.2E-18 of it where the truth is 0. That is not a fault
  // with the floor, and it would be one without.
  const std::vector<double> radon = {LambdaOfSeconds(55.6)};
  ChainNumericsSettings s = GridSettings();
  EXPECT_TRUE(ChainFaults(radon, s).empty());
  s.floor = 0;
  const std::vector<ChainFault> faults = ChainFaults(radon, s);
  ASSERT_FALSE(faults.empty());
  EXPECT_EQ(faults[0].solution, ChainSolution::kInitialAmount);
  EXPECT_EQ(faults[0].member, 1);
}

TEST(ChainNumerics, SettingsFromTheParameters) {
  std::array<float, kParameterCount> record{};
  for (float& v : record) v = 1.0f;
  record[0] = 0.0f;    // RMCONR [1/year]
  record[1] = 15.0f;   // DEPTIM [years]
  record[8] = 14.0f;   // TWEATH [days]
  record[9] = 60.0f;   // TEVEG
  record[10] = 30.0f;  // TEMLK
  record[11] = 45.0f;  // TEMEA
  record[35] = 14.0f;  // DELVEG
  record[36] = 2.0f;   // DELMLK
  record[37] = 20.0f;  // DELMEA
  const ChainNumericsSettings s = ChainNumericsSettingsFor(Level4ParametersFromRecord(record));
  EXPECT_EQ(s.soilRemoval, 0.0);
  EXPECT_EQ(s.weatheringRemoval, static_cast<double>(0.693f / 14.0f));
  std::vector<double> initial = DoublingTimes();  // and the three delays, in order
  initial.insert(initial.begin() + 6, 2.0);       // after 1.33 days
  initial.insert(initial.begin() + 10, 14.0);     // after 10.67 days
  initial.insert(initial.begin() + 11, 20.0);
  EXPECT_EQ(s.times[0], initial);
  // Soil buildup and plant surfaces over the whole range too, with DEPTIM
  // and the exposure periods in their places.
  std::vector<double> soil = DoublingTimes();
  soil.insert(soil.begin() + 18, 15.0 * 365.0);  // after 5461.33 days
  EXPECT_EQ(s.times[1], soil);
  std::vector<double> plant = DoublingTimes();
  plant.insert(plant.begin() + 10, 30.0);  // after 21.33 days
  plant.insert(plant.begin() + 12, 45.0);  // after 42.67 days
  plant.insert(plant.begin() + 13, 60.0);
  EXPECT_EQ(s.times[2], plant);

  // A long-lived nuclide over a short time: with no soil removal, lambda T
  // is far below 1 and 1 - exp(-lambda T) must not be formed by
  // subtraction. U-238 (4.468E9 years) and V-50 (1.5E17 years) are sound at
  // an hour as at DEPTIM.
  ChainNumericsSettings grid;
  EXPECT_TRUE(ChainFaults({LambdaOfYears(4.468e9)}, grid).empty());
  EXPECT_TRUE(ChainFaults({LambdaOfYears(4.468e9)}, s).empty());
  EXPECT_TRUE(ChainFaults({LambdaOfYears(1.5e17)}, s).empty());
}

// The table check on the fixture set, with one value changed.
TEST(ChainNumerics, TableCheckReportsUnsoundChains) {
  struct Case {
    const char* what;
    std::function<void(TableSet*)> damage;
    std::vector<std::string> problems;
  };
  auto setHalfLife = [](TableSet* s, const char* name, float years) {
    PutRecordReal(s, Table::kHalfLife, IndexNumberOf(*s, name, 16), 8, years);
  };
  auto setParameter = [](TableSet* s, int k, float value) {
    PutRecordReal(s, Table::kTableL4, 1, 4 * k, value);
  };
  const Case cases[] = {
      {"two members whose plant-surface removal constants are nearly equal",
       [&](TableSet* s) {
         // Half-lives of 1E15 years: the decay constants are below half
         // a unit in the last place of the weathering constant, so
         // lambda + 0.693 / TWEATH is the same 8-byte number for both
         // members and the plant-surface solution divides by zero.
         setHalfLife(s, "I-131", 1e15f);
         setHalfLife(s, "XE-131M", 2e15f);
       },
       {"TREE.DAT record 28 (chain of I-131): SolveChain is not accurate: plant surfaces at "
        "0.0416667 days: member 2 (XE-131M) is not a finite number; 23 faults in all; sound with "
        "its first 1 member"}},
      {"a zero half-life",
       [&](TableSet* s) { setHalfLife(s, "CO-60", 0.0f); },
       {"TREE.DAT record 9 (chain of CO-60): member 1 (CO-60) has the decay constant INF per day "
        "(it must be positive and finite), from the half-life 0 years; not even member 1 alone "
        "is sound"}},
      {"TWEATH 0",
       [&](TableSet* s) { setParameter(s, 8, 0.0f); },
       {"TABLEL4.DAT record 1: the decay chains cannot be solved with TWEATH = 0"}},
  };
  for (const Case& c : cases) {
    TableSet set = LoadFixtureTables();
    c.damage(&set);
    std::vector<std::string> problems;
    CheckChainNumerics(set, &problems);
    EXPECT_EQ(problems, c.problems) << c.what;
    // The whole check reports them too.
    std::vector<std::string> all;
    EXPECT_FALSE(CheckTableSet(set, &all)) << c.what;
  }
  // The fixture itself is sound.
  std::vector<std::string> problems;
  CheckChainNumerics(LoadFixtureTables(), &problems);
  EXPECT_TRUE(problems.empty()) << problems.front();

  // TH-234, PA-234M and U-234 one unit in the last place apart each: the
  // Bateman sums of U-234 cancel to about 1E-16 / (1.2E-7)^2 of its terms,
  // in the chains of U-238 and TH-234, which are then sound only up to
  // PA-234M; PA-234M's own chain of two such members is still sound.
  TableSet set = LoadFixtureTables();
  const float th = 0.06598f;
  setHalfLife(&set, "TH-234", th);
  setHalfLife(&set, "PA-234M", std::nextafter(th, 1.0f));
  setHalfLife(&set, "U-234", std::nextafter(std::nextafter(th, 1.0f), 1.0f));
  problems.clear();
  CheckChainNumerics(set, &problems);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].rfind("TREE.DAT record 44 (chain of U-238): SolveChain is not accurate: "
                              "initial amount at 0.0416667 days: member 4 (U-234) off by ",
                              0),
            0u)
      << problems[0];
  EXPECT_NE(problems[0].find("; sound with its first 3 members"), std::string::npos) << problems[0];
  EXPECT_EQ(problems[1].rfind("TREE.DAT record 49 (chain of TH-234): SolveChain is not accurate: ", 0), 0u)
      << problems[1];
  EXPECT_NE(problems[1].find("member 3 (U-234) off by "), std::string::npos) << problems[1];
  EXPECT_NE(problems[1].find("; sound with its first 2 members"), std::string::npos) << problems[1];
}

}  // namespace
}  // namespace talven
