// The derived Level 2 and 3 factors: values against hand computations on
// the test set, the TABLE2 = TABLE3 + food identity, the rewriting of the
// sources, the derive command and the check of a derived set.
#include "tools/tables/derive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <functional>

#include "tests/tools/tables_test_util.h"
#include "tools/tables/compile.h"
#include "tools/tables/import_writer.h"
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

// The factors of the model at zero travel time, before any maximum or floor.
ScreeningFactors FactorsOf(const TableSet& set, std::string_view name) {
  ScreeningFactors f;
  std::string err;
  EXPECT_TRUE(DeriveFactorsAt(set, Listed(set, name), 0.0, 0.0, &f, &err)) << err;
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

// The largest value of f over [0, tMax] on a grid of 20001 times.
template <typename F>
double ScanMaximum(F f, double tMax, double* at) {
  double best = -1;
  for (int k = 0; k <= 20000; ++k) {
    const double t = tMax * k / 20000;
    const double value = f(t);
    if (value > best) {
      best = value;
      *at = t;
    }
  }
  return best;
}

TEST(Derive, TheReceptorFactorCountsDaughtersFormedOnTheWayAndIsTakenAtItsLargest) {
  // KR-88 made to live 2 minutes and RB-88 3 minutes, and KR-88's own
  // immersion factor cut to 1E+08: its TABLE3 factor then rises as RB-88
  // grows in the air and falls again as both decay, with its maximum
  // inside the receptor's travel times (0 to 500 m / 1.3 m/s). By hand,
  // with a1 = exp(-l1 t), a2 = l2 / (l2 - l1) (exp(-l1 t) - exp(-l2 t)):
  // immersion 1E+08 a1 + 3.8E+09 a2, inhalation BREATH x 5.9E+04 a2 (KR-88
  // breathes in with factor 0), ground 7.0E+07 x VDEPP x RB-88's activity
  // built up from both members over DEPTIM, a2 / mu2 + l2 a1 / (mu1 mu2)
  // (its exponentials long gone).
  TableSet set = LoadFixtureTables();
  const float krypton = 2.0f / (60 * 24 * 365), rubidium = 3.0f / (60 * 24 * 365);  // [years]
  PutRecordReal(&set, Table::kHalfLife, IndexNumberOf(set, "KR-88", 16), 8, krypton);
  PutRecordReal(&set, Table::kHalfLife, IndexNumberOf(set, "RB-88", 16), 8, rubidium);
  PutRecordReal(&set, Table::kTableC5, IndexNumberOf(set, "KR-88", 11), 8, 1.0e8f);
  const double l1 = 0.693147 / (static_cast<double>(krypton) * 365);
  const double l2 = 0.693147 / (static_cast<double>(rubidium) * 365);
  auto level3 = [&](double t) {
    const double a1 = std::exp(-l1 * t), a2 = l2 / (l2 - l1) * (std::exp(-l1 * t) - std::exp(-l2 * t));
    const double ground =
        7.0e7 * kVdepp * (a2 / (l2 + kRmconr) + l2 * a1 / ((l1 + kRmconr) * (l2 + kRmconr)));
    return 1.0e8 * a1 + 3.8e9 * a2 + kBreath * 5.9e4 * a2 + ground;
  };
  const double tMax = 500.0 / static_cast<double>(1.3f) / 86400;
  EXPECT_DOUBLE_EQ(MaxReceptorTravelDays(), tMax);
  for (double t : {0.0, 0.3 * tMax, tMax}) {
    ScreeningFactors f;
    std::string err;
    ASSERT_TRUE(DeriveFactorsAt(set, Listed(set, "KR-88"), t, 0.0, &f, &err)) << err;
    EXPECT_NEAR(f.level3 / level3(t), 1, 1e-6) << "t = " << t << " days";
  }
  double at = 0;
  const double largest = ScanMaximum(level3, tMax, &at);
  ASSERT_GT(at, 0.1 * tMax);
  ASSERT_LT(at, 0.9 * tMax);
  BoundingFactors bounding;
  std::string err;
  ASSERT_TRUE(DeriveBoundingFactors(set, Listed(set, "KR-88"), &bounding, &err)) << err;
  EXPECT_NEAR(bounding.factors.level3 / largest, 1, 1e-6);
  EXPECT_NEAR(bounding.receptorDays, at, 0.01 * tMax);
}

TEST(Derive, TheFoodFactorsAreThoseOfTheActivityReachingTheFarm) {
  // MO-99 decays into TC-99M on the way to the farm. Every food step is
  // linear in the activity deposited, and TC-99M's part follows its own
  // chain, so the factors at a farm travel time t are
  //   x1 (MO-99's factors at t = 0) + x2 (TC-99M's own factors at t = 0),
  // x1 = exp(-l1 t), x2 = l2 / (l2 - l1) (exp(-l1 t) - exp(-l2 t)); the
  // bounding factors are their largest over 0 to 5000 m / 1.3 m/s.
  const TableSet set = LoadFixtureTables();
  const ScreeningFactors mo = FactorsOf(set, "MO-99"), tc = FactorsOf(set, "TC-99M");
  ASSERT_GT(tc.vegetable, 0.0f);
  const double l1 = 0.693147 / (static_cast<double>(7.527e-3f) * 365);
  const double l2 = 0.693147 / (static_cast<double>(6.857e-4f) * 365);
  auto mixture = [&](double t, double parent, double daughter) {
    return std::exp(-l1 * t) * parent + l2 / (l2 - l1) * (std::exp(-l1 * t) - std::exp(-l2 * t)) * daughter;
  };
  auto vegetable = [&](double t) { return mixture(t, mo.vegetable, tc.vegetable); };
  auto milkMeat = [&](double t) { return mixture(t, mo.milkMeat, tc.milkMeat); };
  const double tMax = 5000.0 / static_cast<double>(1.3f) / 86400;
  EXPECT_DOUBLE_EQ(MaxFarmTravelDays(), tMax);
  for (double t : {0.5 * tMax, tMax}) {
    ScreeningFactors f;
    std::string err;
    ASSERT_TRUE(DeriveFactorsAt(set, Listed(set, "MO-99"), 0.0, t, &f, &err)) << err;
    EXPECT_NEAR(f.vegetable / vegetable(t), 1, 1e-6) << "t = " << t << " days";
    EXPECT_NEAR(f.milkMeat / milkMeat(t), 1, 1e-6) << "t = " << t << " days";
    EXPECT_EQ(f.level3, mo.level3) << "the receptor at t = 0 whatever the farms";
  }
  BoundingFactors bounding;
  std::string err;
  ASSERT_TRUE(DeriveBoundingFactors(set, Listed(set, "MO-99"), &bounding, &err)) << err;
  double at = 0;
  EXPECT_NEAR(bounding.factors.vegetable / ScanMaximum(vegetable, tMax, &at), 1, 1e-6);
  EXPECT_NEAR(bounding.factors.milkMeat / ScanMaximum(milkMeat, tMax, &at), 1, 1e-6);
  EXPECT_EQ(bounding.factors.level2,
            static_cast<float>(static_cast<double>(bounding.factors.level3) + bounding.factors.vegetable +
                               bounding.factors.milkMeat));
}

TEST(Derive, BoundingFactorsOfTheShippedSetAreTheLargestAlongTheTravelTimes) {
  // On real chains, with daughters formed in the plume (XE-125 -> I-125,
  // TE-131 -> I-131, FR-223 -> RA-223, XE-138 -> CS-138, KR-88 -> RB-88), a
  // long chain, iodine and the specific-activity models: no travel time of
  // a fine grid over the ranges gives a larger factor than the bounding
  // one, and each bounding factor is the model's value at its own time.
  // Tolerance 1E-6: the factors are 4-byte reals.
  TableSet set;
  std::string err;
  ASSERT_TRUE(LoadTableSet(TALVEN_SHIPPED_TABLES, &set, &err)) << err;
  for (const char* name :
       {"XE-125", "TE-131", "FR-223", "XE-138", "KR-88", "U-238", "I-131", "CS-137", "H-3", "C-14"}) {
    SCOPED_TRACE(name);
    const ListedNuclide n = Listed(set, name);
    BoundingFactors bounding;
    ASSERT_TRUE(DeriveBoundingFactors(set, n, &bounding, &err)) << err;
    const ScreeningFactors& b = bounding.factors;
    ScreeningFactors at;
    ASSERT_TRUE(DeriveFactorsAt(set, n, bounding.receptorDays, bounding.vegetableDays, &at, &err)) << err;
    EXPECT_EQ(b.level3, at.level3);
    EXPECT_EQ(b.vegetable, at.vegetable);
    ASSERT_TRUE(DeriveFactorsAt(set, n, 0.0, bounding.milkMeatDays, &at, &err)) << err;
    EXPECT_EQ(b.milkMeat, at.milkMeat);
    int above = 0;
    std::string first;
    for (int k = 0; k <= 400; ++k) {
      const double receptor = MaxReceptorTravelDays() * k / 400, farm = MaxFarmTravelDays() * k / 400;
      ScreeningFactors f;
      ASSERT_TRUE(DeriveFactorsAt(set, n, receptor, farm, &f, &err)) << err;
      const bool over = f.level3 > b.level3 * (1 + 1e-6) || f.vegetable > b.vegetable * (1 + 1e-6) ||
                        f.milkMeat > b.milkMeat * (1 + 1e-6);
      if (over && above++ == 0) {
        first = "receptor at " + std::to_string(receptor) + " days: " + std::to_string(f.level3) +
                ", farms at " + std::to_string(farm) + " days: " + std::to_string(f.vegetable) + ", " +
                std::to_string(f.milkMeat);
      }
    }
    EXPECT_EQ(above, 0) << first;
  }
}

TEST(Derive, TheMaximumOverTheTravelTimesIsFoundForEveryNameToOnePartIn10000) {
  // For every name with Level 2 and 3 records, the bounding factors
  // against the model on a grid two and a half times as fine as the
  // derivation's and offset from it (25 times per decade from a hundredth
  // of the chain's shortest half-life, and 400 equal steps), so that a
  // peak of a sub-second daughter (RN-217 -> PO-213, 3.7 microseconds) is
  // seen: no grid time gives more than 1E-4 above the bounding factor.
  TableSet set;
  std::string err;
  ASSERT_TRUE(LoadTableSet(TALVEN_SHIPPED_TABLES, &set, &err)) << err;
  int names = 0, above = 0;
  std::string first;
  for (const ListedNuclide& n : ListedNuclides(set)) {
    if (!n.hasIndex || n.index[kIdxTable2] == 0) continue;
    ++names;
    BoundingFactors bounding;
    NuclideModel model;
    ASSERT_TRUE(DeriveBoundingFactors(set, n, &bounding, &err)) << err;
    ASSERT_TRUE(ReadNuclideModel(set, n, &model, &err)) << err;
    double shortest = HUGE_VAL;
    for (const PathwayMember& m : model.pathway) shortest = std::min(shortest, m.halfLife);
    auto times = [shortest](double tMax) {
      std::vector<double> t;
      for (int k = 0; k <= 400; ++k) t.push_back(tMax * k / 400);
      for (double x = 0.01 * shortest * std::pow(10.0, 0.02); x < tMax; x *= std::pow(10.0, 0.04))
        t.push_back(x);
      return t;
    };
    const ScreeningFactors& b = bounding.factors;
    auto over = [&](const char* what, double value, float bound, double t) {
      if (value <= bound * (1 + 1e-4)) return;
      if (above++ == 0) {
        first = Trimmed(n.name) + " " + what + " at " + std::to_string(t) +
                " days: " + std::to_string(value) + " over " + std::to_string(bound);
      }
    };
    for (double t : times(MaxReceptorTravelDays())) {
      ReceptorInput r = kUnitConcentrationReceptor;
      r.travelTime = static_cast<float>(t);
      const ReceptorDoses d =
          ReceptorPathwayDoses(model.pathway, model.pathway[0].inhalationFactor, r, model.p);
      over("receptor", d.immersion + d.inhalation + d.ground, b.level3, t);
    }
    for (double t : times(MaxFarmTravelDays())) {
      FarmInputs farms = kUnitConcentrationFarms;
      farms.vegetables.travelTime = farms.milk.travelTime = farms.meat.travelTime = static_cast<float>(t);
      const IngestionDoses d = IngestionDoseByFood(model.food, 0.0f, farms, model.p);
      over("vegetables", d.vegetables, b.vegetable, t);
      over("milk and meat", d.milk + d.meat, b.milkMeat, t);
    }
  }
  EXPECT_GT(names, 700);
  EXPECT_EQ(above, 0) << first;
}

TEST(Derive, RegulationFloorByHand) {
  // k = max(1, (10 / C) / TABLE2) multiplies all four factors.
  struct Case {
    const char* what;
    ScreeningFactors factors;
    float limit;  // [Ci/m3]
    double k;
  };
  const Case cases[] = {
      {"raised: 1 Ci/m3 x 6 gives 6 mrem/yr", {4, 1, 1, 6}, 1.0f, 10.0 / 6},
      {"kept: 10 Ci/m3 x 6 gives 60 mrem/yr", {4, 1, 1, 6}, 10.0f, 1},
      {"exactly 10 mrem/yr: kept", {4, 0.5f, 0.5f, 5}, 2.0f, 1},
      {"no regulation concentration", {4, 1, 1, 6}, 0.0f, 1},
  };
  for (const Case& c : cases) {
    double k = 0;
    const ScreeningFactors f = ApplyRegulationFloor(c.factors, c.limit, &k);
    EXPECT_NEAR(k, c.k, 1e-6 * c.k) << c.what;
    EXPECT_NEAR(f.level3, c.factors.level3 * c.k, 1e-6 * f.level3) << c.what;
    EXPECT_NEAR(f.vegetable, c.factors.vegetable * c.k, 1e-6 * f.vegetable) << c.what;
    EXPECT_NEAR(f.milkMeat, c.factors.milkMeat * c.k, 1e-6 * f.milkMeat) << c.what;
    EXPECT_EQ(f.level2, static_cast<float>(static_cast<double>(f.level3) + f.vegetable + f.milkMeat))
        << c.what;
  }
  // Factors that are all 0 cannot be multiplied: the receptor factor
  // carries 10 mrem/yr at the concentration, the foods stay 0.
  double k = 0;
  const ScreeningFactors zero = ApplyRegulationFloor({0, 0, 0, 0}, 1.6e-3f, &k);
  EXPECT_TRUE(std::isinf(k));
  EXPECT_NEAR(zero.level3, 10 / 1.6e-3, 1e-6 * zero.level3);
  EXPECT_GE(static_cast<double>(1.6e-3f) * zero.level3, 10.0);
  EXPECT_EQ(zero.level2, zero.level3);
  EXPECT_EQ(zero.vegetable + zero.milkMeat, 0.0f);
}

TEST(Derive, RegulationFloorReachesTenMremWhateverTheRounding) {
  // Over many factors and concentrations: the rounded factors, multiplied
  // exactly as 4-byte reals, give at least 10 mrem/yr at the concentration,
  // TABLE2 stays the sum of the other three, and k exceeds
  // (10 / C) / TABLE2 by no more than a few units of the last place.
  uint32_t state = 12345;
  auto next = [&state] {  // a fixed linear congruential sequence in [0, 1)
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 16777216.0;
  };
  int raised = 0, wrong = 0;
  std::string first;
  for (int i = 0; i < 20000; ++i) {
    ScreeningFactors f;
    f.level3 = static_cast<float>(std::pow(10.0, 6 + 10 * next()));
    f.vegetable = static_cast<float>(f.level3 * next());
    f.milkMeat = static_cast<float>(f.level3 * next());
    f.level2 = static_cast<float>(static_cast<double>(f.level3) + f.vegetable + f.milkMeat);
    const float limit = static_cast<float>(std::pow(10.0, -18 + 10 * next()));
    double k = 0;
    const ScreeningFactors s = ApplyRegulationFloor(f, limit, &k);
    const double exact = (10.0 / limit) / f.level2;
    bool right = true;
    if (exact <= 1) {
      right = k == 1.0 && s.level2 == f.level2 && s.level3 == f.level3;
    } else {
      ++raised;
      right = static_cast<double>(limit) * s.level2 >= 10.0 && k <= exact * (1 + 1e-6) &&
              s.level3 == static_cast<float>(k * f.level3) &&
              s.level2 == static_cast<float>(static_cast<double>(s.level3) + s.vegetable + s.milkMeat);
    }
    if (!right && wrong++ == 0) {
      first = "case " + std::to_string(i) + ": C " + std::to_string(limit) + ", TABLE2 " +
              std::to_string(f.level2) + " -> k " + std::to_string(k) + ", C x TABLE2 " +
              std::to_string(static_cast<double>(limit) * s.level2);
    }
  }
  EXPECT_EQ(wrong, 0) << first;
  EXPECT_GT(raised, 5000);
}

TEST(Derive, TheShippedFactorsAreTheBoundingOnesWithTheFloor) {
  // CS-137 given a regulation concentration of 1E-15 Ci/m3: its factors are
  // raised so that 1E-15 x TABLE2 is 10 mrem/yr; KR-88's 9E-06 already
  // gives more, so its factors are the bounding ones.
  TableSet set = LoadFixtureTables();
  PutRecordReal(&set, Table::kXmptCon, IndexNumberOf(set, "CS-137", 14), 8, 1.0e-15f);
  DerivedFactors cesium, krypton;
  std::string err;
  ASSERT_TRUE(DeriveScreeningFactors(set, Listed(set, "CS-137"), &cesium, &err)) << err;
  ASSERT_TRUE(DeriveScreeningFactors(set, Listed(set, "KR-88"), &krypton, &err)) << err;
  EXPECT_EQ(cesium.concentrationLimit, 1.0e-15f);
  const double k = 10.0 / 1.0e-15 / cesium.bounding.factors.level2;
  ASSERT_GT(k, 1);
  EXPECT_NEAR(cesium.floor, k, 1e-6 * k);
  EXPECT_NEAR(cesium.shipped.level2 * 1.0e-15, 10.0, 1e-6 * 10);
  EXPECT_NEAR(cesium.shipped.level3, k * cesium.bounding.factors.level3, 1e-6 * cesium.shipped.level3);
  EXPECT_NEAR(cesium.shipped.vegetable, k * cesium.bounding.factors.vegetable,
              1e-6 * cesium.shipped.vegetable);
  EXPECT_NEAR(cesium.shipped.milkMeat, k * cesium.bounding.factors.milkMeat, 1e-6 * cesium.shipped.milkMeat);
  EXPECT_EQ(krypton.floor, 1.0);
  EXPECT_GT(9.0e-6 * krypton.bounding.factors.level2, 10.0);
  EXPECT_EQ(krypton.shipped.level2, krypton.bounding.factors.level2);
  EXPECT_EQ(krypton.shipped.level3, krypton.bounding.factors.level3);

  // The records carry the shipped factors, and the floor of every name of
  // XMPTCON with Level 2 and 3 factors is listed for the notes.
  DerivedRecords records;
  std::vector<std::string> errors;
  ASSERT_TRUE(DeriveScreeningRecords(set, &records, &errors)) << Joined(errors);
  EXPECT_EQ(records.table2.at(IndexNumberOf(set, "CS-137", 3)).value[0], cesium.shipped.level2);
  ASSERT_EQ(records.floors.size(), 15u);
  const auto entry = std::find_if(records.floors.begin(), records.floors.end(),
                                  [](const FloorEntry& e) { return e.name == "CS-137"; });
  ASSERT_NE(entry, records.floors.end());
  EXPECT_EQ(entry->limit, 1.0e-15f);
  EXPECT_NEAR(entry->unflooredDose, 1.0e-15 * cesium.bounding.factors.level2, 1e-6 * entry->unflooredDose);
  EXPECT_EQ(entry->floor, cesium.floor);

  // With the derived records written into the set the check passes; a
  // TABLE2 factor just below the floor is reported twice: it is not the
  // fresh derivation's, and it gives less than 10 mrem/yr.
  for (const auto& [record, r] : records.table2) PutRecordReal(&set, Table::kTable2, record, 8, r.value[0]);
  for (const auto& [record, r] : records.table3) PutRecordReal(&set, Table::kTable3, record, 8, r.value[0]);
  for (const auto& [record, r] : records.table7) {
    PutRecordReal(&set, Table::kTable7, record, 8, r.value[0]);
    PutRecordReal(&set, Table::kTable7, record, 12, r.value[1]);
  }
  std::vector<std::string> problems;
  CheckDerivedFactors(set, &problems);
  EXPECT_TRUE(problems.empty()) << Joined(problems);
  PutRecordReal(&set, Table::kTable2, IndexNumberOf(set, "CS-137", 3), 8,
                static_cast<float>(cesium.shipped.level2 * (1 - 1e-5)));
  CheckDerivedFactors(set, &problems);
  ASSERT_EQ(problems.size(), 2u) << Joined(problems);
  EXPECT_NE(problems[0].find("TABLE2.DAT record 12 (CS-137): whole-body factor"), std::string::npos)
      << problems[0];
  EXPECT_NE(problems[1].find("(CS-137): at its XMPTCON.DAT concentration 1E-15 Ci/m3 the TABLE2 factor "),
            std::string::npos)
      << problems[1];
  EXPECT_NE(problems[1].find(" gives 9.9999 mrem/yr, below 10"), std::string::npos) << problems[1];
}

TEST(Derive, FloorNotesListEveryNameAndTheDistribution) {
  const std::vector<FloorEntry> floors = {{"H-3", 1.5e-9f, 30, 1},        {"C-14", 1e-11f, 8, 1.25},
                                          {"CO-60", 1.7e-14f, 4, 2.5},    {"I-131", 2.1e-13f, 1.25, 8},
                                          {"CS-137", 1.9e-14f, 0.5, 20},  {"PU-239", 2e-15f, 0.05, 200},
                                          {"AR-37", 1.6e-3f, 0, HUGE_VAL}};
  const std::string notes = FloorNotes(floors);
  EXPECT_EQ(notes.rfind(std::string(kFloorSectionHeading) + "\n", 0), 0u) << notes;
  for (const char* line :
       {"- Names: 7\n", "- k = 1: 1\n", "- 1 < k <= 2: 1\n", "- 2 < k <= 5: 1\n", "- 5 < k <= 10: 1\n",
        "- 10 < k <= 100: 1\n", "- k > 100: 1\n", "- All factors 0, TABLE3 = TABLE2 = 10 / C: 1\n",
        "| AR-37 | 1.6E-03 | 0 | all 0: 10 / C |\n",
        "- Median k of the names raised: 8; largest: 200 (PU-239)\n", "| H-3 | 1.5E-09 | 30 | 1 |\n",
        "| CS-137 | 1.9E-14 | 0.5 | 20 |\n"}) {
    EXPECT_NE(notes.find(line), std::string::npos) << line << "\n" << notes;
  }
}

TEST(Derive, DeriveSourcesRewritesTheFloorSectionOfTheImportNotes) {
  TempDir work;
  CopyFixtureSources(work.path());
  const std::string before = "# Import notes\n\n## Counts\n\n- Names: 24\n\n";
  WriteFileText(work.path() / "IMPORT-NOTES.md",
                before + std::string(kFloorSectionHeading) + "\n\nNot derived yet.\n");
  std::string summary;
  std::vector<std::string> errors;
  ASSERT_TRUE(DeriveSources(work.path().string(), &summary, &errors)) << Joined(errors);
  TableSet set;
  ASSERT_TRUE(CompileSources(work.path().string(), &set, &errors)) << Joined(errors);
  DerivedRecords records;
  ASSERT_TRUE(DeriveScreeningRecords(set, &records, &errors)) << Joined(errors);
  EXPECT_EQ(ReadFileText(work.path() / "IMPORT-NOTES.md"), before + FloorNotes(records.floors));

  // Notes without the section: nothing is written.
  WriteFileText(work.path() / "IMPORT-NOTES.md", before);
  const std::string table2 = ReadFileText(work.path() / "TABLE2.tbl");
  WriteFileText(work.path() / "TABLE2.tbl", FixtureSource("TABLE2"));
  EXPECT_FALSE(DeriveSources(work.path().string(), &summary, &errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("IMPORT-NOTES.md: no section"), std::string::npos) << errors.back();
  EXPECT_EQ(ReadFileText(work.path() / "TABLE2.tbl"), FixtureSource("TABLE2"));
  EXPECT_EQ(ReadFileText(work.path() / "IMPORT-NOTES.md"), before);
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
  // Every invented value changes but RN-222's two food factors: radon,
  // alone in its chain here, deposits nothing, so they stay 0.
  EXPECT_EQ(summary, "derived 15 TABLE2, 15 TABLE3 and 15 TABLE7 records in " + work.path().string() +
                         "; 58 values changed");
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
      const std::string start = "TABLE3.DAT record 12 (CS-137): whole-body factor ";
      const std::string end = " (relative difference 1.0E-05)";
      EXPECT_EQ(problems[0].substr(0, start.size()), start);
      EXPECT_NE(problems[0].find(", a fresh derivation gives "), std::string::npos) << problems[0];
      EXPECT_EQ(problems[0].substr(problems[0].size() - end.size()), end);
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
                     "; 58 values changed\n");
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
                     "gives "),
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
