#include "physics/dispersion.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace talven {
namespace {

// The plume factor written out from its definition, for the expected values.
double HandPlume(double x, double h, double a) {
  const double sigma = 0.06 * x / std::sqrt(1.0 + 0.0015 * x);
  const double spread = std::sqrt(sigma * sigma + a / 3.14);
  const double t = 0.5 * (h / spread) * (h / spread);
  return (t > 0.001 ? 2.032 * std::exp(-t) : 2.032) / (x * spread);
}

// Relative closeness; results are double arithmetic on the same inputs, so
// only rounding separates them.
void ExpectNear(double expected, double actual, double relative, const std::string& what) {
  EXPECT_NEAR(expected, actual, std::abs(expected) * relative) << what;
}

// Stack descriptions for the branches of the model. Fields left at -1 are
// "not entered" and must not matter for the branch.
PlumeSource GroundLevelStack() {
  PlumeSource s;
  s.releaseHeight = 0.0f;  // building height not entered
  return s;
}

// 30 m above a 10 m building: a tall stack. With these densities and
// U = 2 m/s its effective height is about 113.42 m (buoyancy-dominated).
PlumeSource TallStack() {
  PlumeSource s;
  s.releaseHeight = 30.0f;
  s.buildingHeight = 10.0f;
  s.stackDiameter = 1.0f;
  s.flowRate = 5.0f;
  s.airDensity = 1235.6f;
  s.stackGasDensity = 1000.0f;
  s.sameBuilding = 0;
  return s;
}

// 10 m above an 8 m building (in its wake), receptor elsewhere; the near
// wake reaches 2.5 sqrt(8 x 20) = 31.62 m.
PlumeSource WakeStack() {
  PlumeSource s;
  s.releaseHeight = 10.0f;
  s.buildingHeight = 8.0f;
  s.smallerBuildingDimension = 20.0f;
  s.sameBuilding = 0;
  return s;
}

// In the wake, source and receptor on the same building: 3 D = 1.5 m.
PlumeSource SameBuildingStack() {
  PlumeSource s = WakeStack();
  s.sameBuilding = 1;
  s.stackDiameter = 0.5f;
  s.flowRate = 2.0f;
  return s;
}

// The effective height of TallStack() at U = 2, step by step.
double HandTallStackHeight() {
  const double hs = 30, d = 1, v = 5, ra = 1235.6f, rs = 1000, u = 2;
  const double area = d * d * 3.14 * 0.25;
  const double w = v / area;
  const double fm = (rs / ra) * w * v / 3.14;
  const double fb = (ra - rs) * 9.81 * v / (ra * 3.14);
  const double ue = u * (3 * u / w + 1);
  const double momentum = 0.93 * std::pow(75 * fm / (ue * ue), 0.4285714f) *
                          std::pow(7.79 * std::sqrt(fm) / ue + hs, 0.1428571f);
  const double buoyant = 23.67 * std::pow(fb / (u * u * u), 0.6f) *
                         std::pow(195.1 * fb / (u * u * u) + hs, 0.4f);
  return hs + std::max(momentum, buoyant);
}

// The distance-of-maximum table as the model documents it.
constexpr const char* kMaximumPointText =
    "1: 8.7675; 2: 18.5262; 3: 30.2308; 4: 42.1493; 5: 53.9678; 6: 69.079; 7: 80.7401; "
    "8: 96.7409; 9: 113.467; 10: 124.424; 11: 141.563; 12: 151.583; 13: 160.58; 14: 177.529; "
    "15: 194.912; 16: 212.711; 17: 230.908; 18: 237.52; 19: 242.863; 20: 260.33; 21: 278.109; "
    "22: 296.19; 23: 314.564; 24: 333.224; 25: 352.16; 26: 371.367; 27: 390.838; 28: 410.565; "
    "29: 409.997; 30: 407.832; 31: 426.347; 32: 445.074; 33: 464.01; 34: 483.15; 35: 502.49; "
    "36: 522.027; 37: 541.757; 38: 561.677; 39: 581.783; 40: 602.073; 41: 622.542; "
    "42: 643.19; 43: 664.012; 44: 685.006; 45: 706.17; 46: 727.501; 47: 748.997; "
    "48: 770.655; 49: 792.474; 50: 814.451; 51: 836.584; 52: 858.871; 53: 881.311; "
    "54: 903.901; 55: 926.639; 56: 949.525; 57: 972.555; 58: 995.729; 59: 1019.04; "
    "60: 1042.5; 61: 1066.1; 62: 1089.83; 63: 1113.7; 64: 1137.7; 65: 1161.83; 66: 1186.1; "
    "67: 1210.5; 68: 1235.03; 69: 1259.68; 70: 1284.47; 71: 1309.37; 72: 1334.41; "
    "73: 1359.56; 74: 1384.84; 75: 1410.24; 76: 1435.76; 77: 1461.4; 78: 1487.15; "
    "79: 1513.03; 80: 1539.02; 81: 1565.12; 82: 1591.34; 83: 1617.68; 84: 1644.12; "
    "85: 1670.68; 86: 1697.35; 87: 1724.12; 88: 1751.01; 89: 1778.01; 90: 1805.11; "
    "91: 1832.32; 92: 1859.64; 93: 1887.06; 94: 1914.59; 95: 1942.22; 96: 1969.95; "
    "97: 1997.78; 98: 2025.72; 99: 2053.76; 100: 2081.9; 110: 2368.67; 120: 2664.84; "
    "130: 3282.53; 140: 3629; 150: 3984.35; 160: 4348.19; 170: 4720.17; 180: 5366.6; "
    "190: 6065.17; 200: 6501.38; 220: 7396.92; 240: 9198.33; 260: 10251.3; 280: 11920.1; "
    "300: 13087.3; 350: 16998; 400: 21517.4; 450: 25237.7; 500: 30820; 550: 37208.6; "
    "600: 41860.9; 650: 49608.5; 700: 54844.7; 750: 64161.6; 800: 70020.6; 850: 76010.8; "
    "900: 87684; 950: 94343.9; 1000: 108179";

struct TablePair {
  double height;
  double distance;
};

// A table distance as the model stores it (a 4-byte real).
double AsStored(double distance) { return static_cast<float>(distance); }

std::vector<TablePair> ParseMaximumPointText() {
  std::vector<TablePair> pairs;
  const char* p = kMaximumPointText;
  while (*p != '\0') {
    char* end = nullptr;
    const double height = std::strtod(p, &end);
    p = end + 1;  // ':'
    const double distance = std::strtod(p, &end);
    pairs.push_back({height, distance});
    p = end;
    while (*p == ';' || *p == ' ') ++p;
  }
  return pairs;
}

TEST(PlumeFactorTest, MatchesHandValues) {
  struct Case {
    double x, h, a;
    double literal;  // the same formula evaluated independently, 17 digits
  };
  const Case cases[] = {
      {500, 30, 0, 7.4703989790600385e-05},
      {1000, 0, 160, 5.2624911129238202e-05},
  };
  for (const Case& c : cases) {
    const std::string what = "x=" + std::to_string(c.x) + " h=" + std::to_string(c.h) +
                             " a=" + std::to_string(c.a);
    ExpectNear(c.literal, PlumeFactor(c.x, c.h, c.a), 1e-12, what);
    ExpectNear(HandPlume(c.x, c.h, c.a), PlumeFactor(c.x, c.h, c.a), 1e-12, what);
  }
}

TEST(PlumeFactorTest, SmallExponentIsDropped) {
  // t = 0.5 (h / S)^2 <= 0.001: the exponential factor is left out, so the
  // factor is exactly the ground-level one although h > 0.
  const double x = 1000;
  const double sigma = 0.06 * x / std::sqrt(1.0 + 0.0015 * x);
  const double h = 0.04 * sigma;  // t = 0.0008
  EXPECT_DOUBLE_EQ(2.032 / (x * sigma), PlumeFactor(x, h, 0));
  // Just above the threshold the exponential applies.
  const double h2 = 0.05 * sigma;  // t = 0.00125
  EXPECT_DOUBLE_EQ(2.032 * std::exp(-0.00125) / (x * sigma), PlumeFactor(x, h2, 0));
}

TEST(MaximumPointTest, EveryTableHeightUsesTheBracketEndingAtIt) {
  const std::vector<TablePair> table = ParseMaximumPointText();
  ASSERT_EQ(table.size(), static_cast<size_t>(kMaximumPointCount));
  // The distances are stored as 4-byte reals, so compare with the parsed
  // values rounded the same way; any digit changed in the table shows.
  for (size_t i = 1; i < table.size(); ++i) {
    const double he = table[i].height;
    const double expected = 0.5 * (AsStored(table[i - 1].distance) + AsStored(table[i].distance));
    const MaximumPointResult m = MaximumPoint(he);
    EXPECT_NEAR(expected, m.distance, expected * 1e-12) << "he=" << he;
    EXPECT_NEAR(HandPlume(m.distance, he, 0), m.factor, m.factor * 1e-12) << "he=" << he;
  }
}

TEST(MaximumPointTest, Brackets) {
  struct Case {
    double he;
    double low, high;  // bracket distances
  };
  const Case cases[] = {
      {1, 8.7675, 18.5262},         // the first height starts the first bracket
      {9.5, 113.467, 124.424},      // between 9 and 10
      {10, 113.467, 124.424},       // a table height: the bracket ending at it
      {10.0001, 124.424, 141.563},  // just past it: the next bracket
      {29, 410.565, 409.997},       // falling distances are data too
      {105, 2081.9, 2368.67},       // between 100 and 110
      {1000, 94343.9, 108179},      // the last bracket
  };
  for (const Case& c : cases) {
    const double expected = 0.5 * (AsStored(c.low) + AsStored(c.high));
    EXPECT_NEAR(expected, MaximumPoint(c.he).distance, expected * 1e-12) << "he=" << c.he;
  }
}

TEST(MaximumPointTest, OutsideTheTableUsesThePowerLaw) {
  for (double he : {0.5, 1000.5, 1100.0, 2500.0}) {
    const double x0 = 4.426 * std::pow(he, 1.354);
    const MaximumPointResult m = MaximumPoint(he);
    EXPECT_NEAR(x0, m.distance, x0 * 1e-12) << "he=" << he;  // midpoint of 0.8 x0 and 1.2 x0
    EXPECT_NEAR(HandPlume(x0, he, 0), m.factor, m.factor * 1e-12) << "he=" << he;
  }
  // he = 1100 m, evaluated independently.
  EXPECT_NEAR(58084.07871404385, MaximumPoint(1100).distance, 1e-7);
}

TEST(EffectiveHeightTest, BuoyantRiseDominates) {
  const PlumeSource s = TallStack();
  ExpectNear(HandTallStackHeight(), EffectiveHeight(s, 2.0f), 1e-12, "hand");
  // Independent evaluation: momentum rise 7.598 m, buoyant rise 83.421 m.
  ExpectNear(113.42081574444187, EffectiveHeight(s, 2.0f), 1e-9, "literal");
}

TEST(EffectiveHeightTest, EqualDensitiesGiveMomentumRiseOnly) {
  PlumeSource s = TallStack();
  s.stackDiameter = 0.5f;
  s.flowRate = 2.0f;
  s.airDensity = 1200.0f;
  s.stackGasDensity = 1200.0f;  // no buoyancy flux
  const double area = 0.5 * 0.5 * 3.14 * 0.25, w = 2 / area, u = 3;
  const double fm = w * 2 / 3.14;
  const double ue = u * (3 * u / w + 1);
  const double momentum = 0.93 * std::pow(75 * fm / (ue * ue), 0.4285714f) *
                          std::pow(7.79 * std::sqrt(fm) / ue + 30, 0.1428571f);
  ExpectNear(30 + momentum, EffectiveHeight(s, 3.0f), 1e-12, "hand");
  ExpectNear(34.93780694648609, EffectiveHeight(s, 3.0f), 1e-9, "literal");
}

struct ConcentrationCase {
  const char* what;
  PlumeSource stack;
  float q, x, f, u;
  PlumeRise rise;
  double expected;
};

TEST(ScreeningConcentrationTest, Branches) {
  const float q = 1.0e-3f;  // Ci/s
  const double he = HandTallStackHeight();
  const double xMaxNoRise = 0.5 * (AsStored(409.997) + AsStored(407.832));  // he 29..30
  const double xMaxRise = 0.5 * (AsStored(2368.67) + AsStored(2664.84));    // he 110..120
  const double xMaxLow = 0.5 * (AsStored(260.33) + AsStored(278.109));      // he 20..21
  PlumeSource edge = WakeStack();
  edge.releaseHeight = 20.0f;  // exactly 2.5 hb: still in the wake
  PlumeSource justAbove = WakeStack();
  justAbove.releaseHeight = 20.5f;  // above 2.5 hb: a tall stack
  PlumeSource tinyFlow = SameBuildingStack();
  tinyFlow.flowRate = 1.0e-30f;  // q / V far above 1.0E+24
  PlumeSource tallSameFlag = TallStack();
  tallSameFlag.sameBuilding = 1;  // the flag only matters in the wake

  const ConcentrationCase cases[] = {
      {"ground level", GroundLevelStack(), q, 100, 0.25f, 2, PlumeRise::kNone,
       0.25 * q * HandPlume(100, 0, 0) / 2},
      {"ground level ignores plume rise", GroundLevelStack(), q, 100, 0.25f, 2,
       PlumeRise::kAdded, 0.25 * q * HandPlume(100, 0, 0) / 2},
      {"x = 0", GroundLevelStack(), q, 0, 0.25f, 2, PlumeRise::kNone, 1.0e-32},
      {"x < 0", TallStack(), q, -5, 0.25f, 2, PlumeRise::kNone, 1.0e-32},
      {"tall, nearer than x_max", TallStack(), q, 300, 0.25f, 2, PlumeRise::kNone,
       0.25 * q * HandPlume(xMaxNoRise, 30, 0) / 2},
      {"tall, farther than x_max", TallStack(), q, 1000, 0.25f, 2, PlumeRise::kNone,
       0.25 * q * HandPlume(1000, 30, 0) / 2},
      {"tall with rise, nearer", TallStack(), q, 1000, 0.25f, 2, PlumeRise::kAdded,
       0.25 * q * HandPlume(xMaxRise, he, 0) / 2},
      {"tall with rise, farther", TallStack(), q, 5000, 0.25f, 2, PlumeRise::kAdded,
       0.25 * q * HandPlume(5000, he, 0) / 2},
      {"tall, S = 1 ignored", tallSameFlag, q, 1000, 0.25f, 2, PlumeRise::kNone,
       0.25 * q * HandPlume(1000, 30, 0) / 2},
      {"wake, near", WakeStack(), q, 20, 0.25f, 2, PlumeRise::kNone,
       0.25 * q / (3.14 * 2 * 8)},
      {"wake, near edge", WakeStack(), q, 31.6f, 0.25f, 2, PlumeRise::kNone,
       0.25 * q / (3.14 * 2 * 8)},
      {"wake, far", WakeStack(), q, 500, 0.25f, 2, PlumeRise::kNone,
       0.25 * q * HandPlume(500, 0, 160) / 2},
      {"wake, far, plume rise not applied", WakeStack(), q, 500, 0.25f, 2, PlumeRise::kAdded,
       0.25 * q * HandPlume(500, 0, 160) / 2},
      {"release at exactly 2.5 hb is in the wake", edge, q, 20, 0.25f, 2, PlumeRise::kNone,
       0.25 * q / (3.14 * 2 * 8)},
      {"release above 2.5 hb is a tall stack", justAbove, q, 20, 0.25f, 2, PlumeRise::kNone,
       0.25 * q * HandPlume(xMaxLow, 20.5, 0) / 2},
      {"same building, within 3 D", SameBuildingStack(), q, 1.0f, 0.25f, 2, PlumeRise::kNone,
       q / 2.0},
      {"same building, at 3 D", SameBuildingStack(), q, 1.5f, 0.25f, 2, PlumeRise::kNone,
       q / 2.0},
      {"same building, beyond 3 D, not capped", SameBuildingStack(), q, 10, 0.25f, 2,
       PlumeRise::kNone, 30.0 * q / (10.0 * 10.0 * 2)},
      {"same building, far", SameBuildingStack(), q, 50, 0.25f, 2, PlumeRise::kNone,
       30.0 * q / (50.0 * 50.0 * 2)},
      {"upper clamp", tinyFlow, 1.0f, 1, 0.25f, 2, PlumeRise::kNone, 1.0e24},
      {"lower clamp", GroundLevelStack(), 1.0e-30f, 1.0e5f, 0.25f, 2, PlumeRise::kNone,
       1.0e-32},
  };
  for (const ConcentrationCase& c : cases) {
    const double actual = ScreeningConcentrationAt(c.stack, c.q, c.x, c.f, c.u, c.rise);
    ExpectNear(c.expected, actual, 1e-12, c.what);
  }
}

TEST(ScreeningConcentrationTest, FractionAndWindScaleThePlume) {
  // The fraction multiplies and the wind speed divides in every plume branch.
  const PlumeSource stacks[] = {GroundLevelStack(), TallStack(), WakeStack()};
  for (const PlumeSource& s : stacks) {
    const double base = ScreeningConcentrationAt(s, 1.0f, 800, 0.25f, 2, PlumeRise::kNone);
    ExpectNear(base * 2, ScreeningConcentrationAt(s, 1.0f, 800, 0.5f, 2, PlumeRise::kNone),
               1e-12, "f");
    ExpectNear(base / 2, ScreeningConcentrationAt(s, 1.0f, 800, 0.25f, 4, PlumeRise::kNone),
               1e-12, "u");
  }
}

struct FactorCase {
  const char* what;
  PlumeSource stack;
  int sameBuilding;
  float x, f, u;
  double expected;
};

TEST(DispersionFactorTest, Branches) {
  const double he = HandTallStackHeight();
  const double xMaxRise = 0.5 * (AsStored(2368.67) + AsStored(2664.84));
  const FactorCase cases[] = {
      {"ground level", GroundLevelStack(), 0, 100, 0.25f, 2, HandPlume(100, 0, 0) * 0.25 / 2},
      {"tall always rises, nearer", TallStack(), 0, 1000, 0.25f, 2,
       HandPlume(xMaxRise, he, 0) * 0.25 / 2},
      {"tall always rises, farther", TallStack(), 0, 5000, 0.25f, 2,
       HandPlume(5000, he, 0) * 0.25 / 2},
      {"wake near takes 0.25 whatever f", WakeStack(), 0, 20, 0.1f, 2,
       0.25 / (3.14 * 2 * 8)},
      {"wake far uses f", WakeStack(), 0, 500, 0.1f, 2, HandPlume(500, 0, 160) * 0.1 / 2},
      {"same building, within 3 D", SameBuildingStack(), 1, 1.0f, 0.25f, 2, 1.0 / 2},
      {"same building, at 3 D", SameBuildingStack(), 1, 1.5f, 0.25f, 2, 1.0 / 2},
      {"same building, capped by 0.1 / V", SameBuildingStack(), 1, 10, 0.25f, 2, 0.1 / 2},
      {"same building, far", SameBuildingStack(), 1, 50, 0.25f, 2, 30.0 / (50.0 * 50.0 * 2)},
      {"flag 0 for a farm of a same-building stack", SameBuildingStack(), 0, 10, 0.25f, 2,
       0.25 / (3.14 * 2 * 8)},
      {"flag 1 ignored for a tall stack", TallStack(), 1, 5000, 0.25f, 2,
       HandPlume(5000, he, 0) * 0.25 / 2},
      {"ground level at x = 0: upper clamp", GroundLevelStack(), 0, 0, 0.25f, 2, 1.0e24},
      {"lower clamp", GroundLevelStack(), 0, 1.0e30f, 0.25f, 2, 1.0e-32},
  };
  for (const FactorCase& c : cases) {
    const float actual = DispersionFactorAt(c.stack, c.sameBuilding, c.x, c.f, c.u);
    // A 4-byte result: within a few units of its last place.
    ExpectNear(static_cast<float>(c.expected), actual, 4e-7, c.what);
  }
}

TEST(DispersionFactorTest, DiffersFromScreeningOnlyWhereTheModelSays) {
  // Tall stacks: the Level 4 factor times Q is the concentration with plume
  // rise. Same building beyond 3 D: only the Level 4 factor is capped.
  const float q = 2.0e-4f;
  const PlumeSource tall = TallStack();
  ExpectNear(ScreeningConcentrationAt(tall, q, 5000, 0.25f, 2, PlumeRise::kAdded),
             q * static_cast<double>(DispersionFactorAt(tall, 0, 5000, 0.25f, 2)), 1e-6, "tall");
  // At 10 m: 30 / (10^2 x 2) = 0.15 s/m3 against the cap 0.1 / V = 0.05.
  const PlumeSource same = SameBuildingStack();
  ExpectNear(3.0,
             ScreeningConcentrationAt(same, q, 10, 0.25f, 2, PlumeRise::kNone) /
                 (q * static_cast<double>(DispersionFactorAt(same, 1, 10, 0.25f, 2))),
             1e-6, "same building");
}

}  // namespace
}  // namespace talven
