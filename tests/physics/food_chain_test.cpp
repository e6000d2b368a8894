#include "physics/food_chain.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physics/level4_parameters.h"

namespace talven {
namespace {

// Parameters as the model uses them, with a different value for every
// vegetable, milk and meat quantity so that a farm or food mixed up shows.
Level4Parameters TestParameters() {
  Level4Parameters p;
  p.rmconr = 0.05f / 365.0f;
  p.deptim = 15.0f * 365.0f;
  p.vdepn = 0.5f;
  p.vdepi = 864.0f;
  p.vdepp = 86.4f;
  p.frveg = 0.2f;
  p.frmlk = 0.25f;
  p.frmea = 0.3f;
  p.tweath = 14.0f;
  p.teveg = 60.0f;
  p.temlk = 30.0f;
  p.temea = 45.0f;
  p.yveg = 2.0f;
  p.ymlk = 0.7f;
  p.ymea = 1.0f;
  p.pveg = 224.0f;
  p.pmlk = 240.0f;
  p.pmea = 210.0f;
  p.qmlk = 50.0f;
  p.qmea = 45.0f;
  p.qwmlk = 60.0f;
  p.qwmea = 50.0f;
  p.ch20 = 0.008f;
  p.ccarb = 1.6e-4f;
  p.fhveg = 0.101f;
  p.fhmeat = 0.075f;
  p.fhmilk = 0.1f;
  p.fhfeed = 0.09f;
  p.fcveg = 0.09f;
  p.fcmeat = 0.24f;
  p.fcmilk = 0.07f;
  p.cveg1 = 190.0f;
  p.cmilk1 = 110.0f;
  p.cmeat1 = 95.0f;
  p.breath = 8000.0f;
  p.delveg = 14.0f;
  p.delmlk = 2.0f;
  p.delmea = 20.0f;
  p.rainrt = 0.365f;
  return p;
}

FoodMember Member(const char* name, double halfLife, float bv, float bf, float bmilk, float bmeat,
                  float ingestion) {
  FoodMember m;
  m.name = name;
  m.name.resize(8, ' ');
  m.halfLife = halfLife;
  m.bv = bv;
  m.bf = bf;
  m.bmilk = bmilk;
  m.bmeat = bmeat;
  m.ingestionFactor = ingestion;
  return m;
}

constexpr float kQ = 1.0e-6f;  // Ci/s

// Three farms at 800, 2000 and 4000 m with U = 2 m/s.
FarmInputs Farms() {
  FarmInputs f;
  f.vegetables = {3.0e-12, 0.25f / (2.0f * 800.0f), 800.0f / 2.0f / 86400.0f};
  f.milk = {1.0e-12, 0.25f / (2.0f * 2000.0f), 2000.0f / 2.0f / 86400.0f};
  f.meat = {5.0e-13, 0.25f / (2.0f * 4000.0f), 4000.0f / 2.0f / 86400.0f};
  return f;
}

// RAINRT x 6.912 x Q x washout factor / (Cf x 3.141593) [m/day].
double HandWashout(const FarmInput& farm, const Level4Parameters& p) {
  return static_cast<double>(p.rainrt) * 6.912 * kQ * farm.washoutFactor /
         (farm.airConcentration * 3.141593);
}

double Capped(double exponent) { return std::exp(-std::min(40.0, exponent)); }

// Plant-surface and soil values of a lone member at a farm, per unit air
// concentration there, for deposition velocity v:
//   d = e^-lambda T v, P = d (1 - e^-(lambda + 0.693 / TWEATH) TE) / (lambda + ...),
//   G = d (1 - e^-(lambda + RMCONR) DEPTIM) / (lambda + RMCONR).
struct Deposit {
  double plant, soil;
};
Deposit HandDeposit(double lambda, const FarmInput& farm, double v, double exposure,
                    const Level4Parameters& p) {
  const double d = std::exp(-lambda * farm.travelTime) * v;
  const double mp = lambda + 0.693 / p.tweath, ms = lambda + p.rmconr;
  return {d * (1 - Capped(mp * exposure)) / mp, d * (1 - Capped(ms * p.deptim)) / ms};
}

void ExpectRelative(double expected, double actual, double relative, const std::string& what) {
  EXPECT_NEAR(expected, actual, std::abs(expected) * relative) << what;
}

// The ingestion dose of a lone non-tritium, non-carbon member whose
// deposition velocity at each farm is velocity(farm).
template <typename Velocity>
IngestionDoses HandSingleMember(const FoodMember& m, const FarmInputs& farms,
                                const Level4Parameters& p, Velocity velocity) {
  const double lambda = 0.693147 / m.halfLife;
  const Deposit v = HandDeposit(lambda, farms.vegetables, velocity(farms.vegetables), p.teveg, p);
  const Deposit k = HandDeposit(lambda, farms.milk, velocity(farms.milk), p.temlk, p);
  const Deposit t = HandDeposit(lambda, farms.meat, velocity(farms.meat), p.temea, p);
  const double veg = farms.vegetables.airConcentration *
                     (p.frveg / static_cast<double>(p.yveg) * v.plant + m.bv / static_cast<double>(p.pveg) * v.soil);
  const double milk = p.qmlk * farms.milk.airConcentration * m.bmilk *
                      (p.frmlk / static_cast<double>(p.ymlk) * k.plant + m.bf / static_cast<double>(p.pmlk) * k.soil);
  const double meat = p.qmea * farms.meat.airConcentration * m.bmeat *
                      (p.frmea / static_cast<double>(p.ymea) * t.plant + m.bf / static_cast<double>(p.pmea) * t.soil);
  IngestionDoses d;
  d.vegetables = p.cveg1 * veg * std::exp(-lambda * p.delveg) * m.ingestionFactor;
  d.milk = p.cmilk1 * milk * std::exp(-lambda * p.delmlk) * m.ingestionFactor;
  d.meat = p.cmeat1 * meat * std::exp(-lambda * p.delmea) * m.ingestionFactor;
  return d;
}

double Total(const IngestionDoses& d) { return d.vegetables + d.milk + d.meat; }

void ExpectDoses(const IngestionDoses& expected, const std::vector<FoodMember>& chain,
                 const FarmInputs& farms, const Level4Parameters& p, double relative,
                 const std::string& what) {
  const IngestionDoses actual = IngestionDoseByFood(chain, kQ, farms, p);
  ExpectRelative(expected.vegetables, actual.vegetables, relative, what + " vegetables");
  ExpectRelative(expected.milk, actual.milk, relative, what + " milk");
  ExpectRelative(expected.meat, actual.meat, relative, what + " meat");
  ExpectRelative(Total(expected), IngestionDose(chain, kQ, farms, p), relative, what + " total");
}

TEST(IngestionDoseTest, SingleParticulateMember) {
  const Level4Parameters p = TestParameters();
  const FarmInputs farms = Farms();
  const FoodMember cs = Member("CS-137", 30.17 * 365, 0.04f, 0.1f, 0.008f, 0.05f, 5.0e4f);
  const IngestionDoses expected = HandSingleMember(
      cs, farms, p, [&](const FarmInput& f) { return HandWashout(f, p) + 86.4; });
  ExpectDoses(expected, {cs}, farms, p, 1e-6, "CS-137");
}

// Farms whose air concentration sits at the floor of the plume model
// (1E-32 Ci/m3) under a large release: the washout term lies beyond the
// 4-byte range and used to make the ingestion dose an infinity.
TEST(IngestionDoseTest, AFarmAtTheFloorOfThePlumeModelGivesANumber) {
  const Level4Parameters p = TestParameters();
  FarmInputs farms = Farms();
  for (FarmInput* farm : {&farms.vegetables, &farms.milk, &farms.meat}) farm->airConcentration = 1.0E-32;
  const float q = 1.0E20f / 3.15E7f;  // 1E20 Ci/yr
  const std::vector<FoodMember> chain = {Member("CS-137", 30.17 * 365, 0.04f, 0.1f, 0.008f, 0.05f, 5.0e4f)};
  const double dose = IngestionDose(chain, q, farms, p);
  EXPECT_TRUE(std::isfinite(dose)) << dose;
  EXPECT_GT(dose, 0.0);
}

TEST(IngestionDoseTest, IodineAndNobleGasVelocities) {
  const Level4Parameters p = TestParameters();
  const FarmInputs farms = Farms();
  // Iodine: VDEPI plus each farm's own washout term.
  const FoodMember iodine = Member("I-131", 8.02, 0.02f, 0.03f, 0.006f, 0.0029f, 5.3e4f);
  ExpectDoses(HandSingleMember(iodine, farms, p,
                               [&](const FarmInput& f) { return HandWashout(f, p) + 864.0; }),
              {iodine}, farms, p, 1e-6, "I-131");
  // Noble gas: VDEPN at every farm, whatever the washout factors.
  const FoodMember krypton = Member("KR-85", 10.76 * 365, 0.01f, 0.01f, 0.01f, 0.01f, 1.0e3f);
  ExpectDoses(HandSingleMember(krypton, farms, p, [](const FarmInput&) { return 0.5; }),
              {krypton}, farms, p, 1e-6, "KR-85");
}

TEST(IngestionDoseTest, TwoMemberChainWithZeroTravelTime) {
  // Farms at the source: nothing decays on the way (X = (1, 0)), so only
  // the parent deposits and the daughter grows in on plants and in soil:
  //   P2 = lambda2 d1 [1 / (m1 m2) - e^-m1 T / (m1 (m2 - m1)) - e^-m2 T / (m2 (m1 - m2))]
  // and likewise G2; then each food decays to consumption as a two-member
  // chain: D1 = c1 e1, D2 = c1 lambda2 (e1 - e2) / (lambda2 - lambda1) + c2 e2.
  const Level4Parameters p = TestParameters();
  FarmInputs farms = Farms();
  farms.vegetables.travelTime = farms.milk.travelTime = farms.meat.travelTime = 0.0f;
  const FoodMember sr = Member("SR-90", 28.8 * 365, 0.3f, 0.25f, 0.002f, 0.0006f, 1.3e5f);
  const FoodMember y = Member("Y-90", 2.67, 0.0025f, 0.004f, 2.0e-5f, 0.001f, 1.1e4f);
  const std::vector<FoodMember> chain = {sr, y};

  const double l1 = 0.693147 / sr.halfLife, l2 = 0.693147 / y.halfLife;
  auto daughter = [&](double d1, double m1, double m2, double time) {
    return l2 * d1 *
           (1 / (m1 * m2) - Capped(m1 * time) / (m1 * (m2 - m1)) - Capped(m2 * time) / (m2 * (m1 - m2)));
  };
  auto lone = [](double d1, double m1, double time) { return d1 * (1 - Capped(m1 * time)) / m1; };
  const double kw = 0.693 / p.tweath, rm = p.rmconr;

  struct Food {
    const FarmInput& farm;
    double exposure, interception, yield, rootZone, delay, consumption;
    double feed;  // QMLK or QMEA; 0 for vegetables
  };
  const Food foods[3] = {
      {farms.vegetables, p.teveg, p.frveg, p.yveg, p.pveg, p.delveg, p.cveg1, 0},
      {farms.milk, p.temlk, p.frmlk, p.ymlk, p.pmlk, p.delmlk, p.cmilk1, p.qmlk},
      {farms.meat, p.temea, p.frmea, p.ymea, p.pmea, p.delmea, p.cmeat1, p.qmea},
  };
  double expected[3];
  for (int f = 0; f < 3; ++f) {
    const Food& food = foods[f];
    const double d1 = HandWashout(food.farm, p) + 86.4;
    const double p1 = lone(d1, l1 + kw, food.exposure), p2 = daughter(d1, l1 + kw, l2 + kw, food.exposure);
    const double g1 = lone(d1, l1 + rm, p.deptim), g2 = daughter(d1, l1 + rm, l2 + rm, p.deptim);
    const double cf = food.farm.airConcentration;
    double c1, c2;
    if (f == 0) {
      c1 = cf * (food.interception / food.yield * p1 + sr.bv / food.rootZone * g1);
      c2 = cf * (food.interception / food.yield * p2 + y.bv / food.rootZone * g2);
    } else {
      const double b1 = f == 1 ? sr.bmilk : sr.bmeat, b2 = f == 1 ? y.bmilk : y.bmeat;
      c1 = food.feed * cf * b1 * (food.interception / food.yield * p1 + sr.bf / food.rootZone * g1);
      c2 = food.feed * cf * b2 * (food.interception / food.yield * p2 + y.bf / food.rootZone * g2);
    }
    const double e1 = std::exp(-l1 * food.delay), e2 = std::exp(-l2 * food.delay);
    const double consumed1 = c1 * e1;
    const double consumed2 = c1 * l2 * (e1 - e2) / (l2 - l1) + c2 * e2;
    expected[f] = food.consumption * (consumed1 * sr.ingestionFactor + consumed2 * y.ingestionFactor);
  }
  ExpectDoses({expected[0], expected[1], expected[2]}, chain, farms, p, 1e-6, "SR-90 -> Y-90");
}

TEST(IngestionDoseTest, TritiumSpecificActivity) {
  const Level4Parameters p = TestParameters();
  const FarmInputs farms = Farms();
  const FoodMember h3 = Member("H-3", 12.32 * 365, 4.8f, 4.8f, 0.01f, 0.012f, 63.0f);
  const double lambda = 0.693147 / h3.halfLife;
  const double cv = farms.vegetables.airConcentration, ck = farms.milk.airConcentration,
               ct = farms.meat.airConcentration;
  const double veg = 0.101 * 9 * cv / 0.008;
  const double milk = 0.1 * 50 * (ck * 9 * 0.09 / 0.008) / (60.0 / 9 + 50 * 0.09);
  const double meat = 0.075 * 45 * (ct * 9 * 0.09 / 0.008) / (50.0 / 9 + 0.09 * 45);
  const IngestionDoses expected = {190 * veg * std::exp(-lambda * 14) * 63,
                                   110 * milk * std::exp(-lambda * 2) * 63,
                                   95 * meat * std::exp(-lambda * 20) * 63};
  ExpectDoses(expected, {h3}, farms, p, 1e-6, "H-3");

  // Whatever the deposition and interception parameters are.
  Level4Parameters other = p;
  other.vdepp = 1000.0f;
  other.frveg = 0.9f;
  other.rainrt = 2.0f;
  ExpectDoses(expected, {h3}, farms, other, 1e-6, "H-3, other deposition");
}

TEST(IngestionDoseTest, CarbonSpecificActivity) {
  const Level4Parameters p = TestParameters();
  const FarmInputs farms = Farms();
  const FoodMember c14 = Member("C-14", 5700.0 * 365, 5.5f, 5.5f, 0.012f, 0.031f, 2.1e3f);
  const double lambda = 0.693147 / c14.halfLife;
  const IngestionDoses expected = {
      190 * (0.09 * farms.vegetables.airConcentration / 1.6e-4) * std::exp(-lambda * 14) * 2.1e3,
      110 * (0.07 * farms.milk.airConcentration / 1.6e-4) * std::exp(-lambda * 2) * 2.1e3,
      95 * (0.24 * farms.meat.airConcentration / 1.6e-4) * std::exp(-lambda * 20) * 2.1e3};
  ExpectDoses(expected, {c14}, farms, p, 1e-6, "C-14");
}

TEST(IngestionDoseTest, FarmWithoutAirConcentrationContributesNothing) {
  // Cf = 0 at the milk farm while Q > 0: the washout term there is 0
  // instead of an infinity, and the milk dose is 0; the other farms are
  // unaffected.
  const Level4Parameters p = TestParameters();
  FarmInputs farms = Farms();
  const FoodMember cs = Member("CS-137", 30.17 * 365, 0.04f, 0.1f, 0.008f, 0.05f, 5.0e4f);
  const IngestionDoses normal = IngestionDoseByFood(std::vector<FoodMember>{cs}, kQ, farms, p);
  farms.milk.airConcentration = 0.0;
  const IngestionDoses withoutMilk = IngestionDoseByFood(std::vector<FoodMember>{cs}, kQ, farms, p);
  EXPECT_EQ(0.0, withoutMilk.milk);
  EXPECT_EQ(normal.vegetables, withoutMilk.vegetables);
  EXPECT_EQ(normal.meat, withoutMilk.meat);
  EXPECT_TRUE(std::isfinite(IngestionDose(std::vector<FoodMember>{cs}, kQ, farms, p)));
  // Nothing released at all.
  const FarmInputs none = {{0.0, 1.0e-4f, 0.01f}, {0.0, 1.0e-4f, 0.01f}, {0.0, 1.0e-4f, 0.01f}};
  EXPECT_EQ(0.0, IngestionDose(std::vector<FoodMember>{cs}, 0.0f, none, p));
}

TEST(IngestionDoseTest, DosesPerUnitConcentration) {
  // Cf = 1 Ci/m3 everywhere, no travel, no washout: a lone particulate
  // member deposits at VDEPP at every farm; the release rate plays no part.
  const Level4Parameters p = TestParameters();
  const FoodMember co = Member("CO-60", 5.27 * 365, 0.08f, 0.08f, 0.002f, 0.02f, 2.6e4f);
  const IngestionDoses expected =
      HandSingleMember(co, kUnitConcentrationFarms, p, [](const FarmInput&) { return 86.4; });
  const IngestionDoses actual = IngestionDoseByFood(std::vector<FoodMember>{co}, 0.0f, kUnitConcentrationFarms, p);
  ExpectRelative(expected.vegetables, actual.vegetables, 1e-6, "vegetables");
  ExpectRelative(expected.milk, actual.milk, 1e-6, "milk");
  ExpectRelative(expected.meat, actual.meat, 1e-6, "meat");
  EXPECT_EQ(IngestionDose(std::vector<FoodMember>{co}, 0.0f, kUnitConcentrationFarms, p),
            IngestionDose(std::vector<FoodMember>{co}, 5.0f, kUnitConcentrationFarms, p));
}

TEST(IngestionDoseTest, ChainsTheModelCannotEvaluate) {
  const Level4Parameters p = TestParameters();
  const FoodMember a = Member("SR-90", 28.8 * 365, 1, 1, 1, 1, 1);
  const FoodMember b = Member("Y-90", 2.67, 1, 1, 1, 1, 1);
  EXPECT_TRUE(FoodChainIsSolvable(std::vector<FoodMember>{a, b}, p));
  EXPECT_FALSE(FoodChainIsSolvable(std::vector<FoodMember>{}, p));
  EXPECT_FALSE(FoodChainIsSolvable(std::vector<FoodMember>{a, b, b}, p));
  EXPECT_TRUE(std::isnan(IngestionDose(std::vector<FoodMember>{a, b, b}, kQ, Farms(), p)));

  std::vector<FoodMember> tooLong(20, a);
  for (int k = 0; k < 20; ++k) tooLong[k].halfLife = 1.0 + k;
  EXPECT_FALSE(FoodChainIsSolvable(tooLong, p));
  EXPECT_TRUE(std::isnan(IngestionDose(tooLong, kQ, Farms(), p)));
  EXPECT_TRUE(std::isnan(IngestionDoseByFood(tooLong, kQ, Farms(), p).vegetables));
  tooLong.pop_back();
  EXPECT_TRUE(FoodChainIsSolvable(tooLong, p));
  EXPECT_TRUE(std::isfinite(IngestionDose(tooLong, kQ, Farms(), p)));
}

}  // namespace
}  // namespace talven
