/*
 * Turns a stack release into an air concentration or a chi/Q at a given distance. Both entry
 * points sort the release alike: IsTallOrGroundLevel first, then the same-building flag, then the
 * near or far wake, so the flag has no effect on a tall or ground-level release. The tall branch
 * may raise the height through EffectiveHeight, then lets TallStackPlumeFactor compare the
 * distance with the peak found by MaximumPoint; the far wake uses PlumeFactor with height 0 and
 * the wake area. No state is kept between calls.
 */
#include "physics/dispersion.h"

#include <algorithm>
#include <array>
#include <cmath>


namespace talven {

namespace {

struct MaximumPointEntry {
  float height;    // plume height [m]
  float distance;  // distance of the maximum ground-level concentration [m]
};

// Distance of the maximum ground-level concentration by plume height. The
// distances are data, not a smooth function of height (28, 29 and 30 m give
// 410.565, 409.997 and 407.832 m).
constexpr std::array<MaximumPointEntry, kMaximumPointCount> kMaximumPoints = {{
    {1, 8.7675f}, {2, 18.5262f}, {3, 30.2308f}, {4, 42.1493f},
    {5, 53.9678f}, {6, 69.079f}, {7, 80.7401f}, {8, 96.7409f},
    {9, 113.467f}, {10, 124.424f}, {11, 141.563f}, {12, 151.583f},
    {13, 160.58f}, {14, 177.529f}, {15, 194.912f}, {16, 212.711f},
    {17, 230.908f}, {18, 237.52f}, {19, 242.863f}, {20, 260.33f},
    {21, 278.109f}, {22, 296.19f}, {23, 314.564f}, {24, 333.224f},
    {25, 352.16f}, {26, 371.367f}, {27, 390.838f}, {28, 410.565f},
    {29, 409.997f}, {30, 407.832f}, {31, 426.347f}, {32, 445.074f},
    {33, 464.01f}, {34, 483.15f}, {35, 502.49f}, {36, 522.027f},
    {37, 541.757f}, {38, 561.677f}, {39, 581.783f}, {40, 602.073f},
    {41, 622.542f}, {42, 643.19f}, {43, 664.012f}, {44, 685.006f},
    {45, 706.17f}, {46, 727.501f}, {47, 748.997f}, {48, 770.655f},
    {49, 792.474f}, {50, 814.451f}, {51, 836.584f}, {52, 858.871f},
    {53, 881.311f}, {54, 903.901f}, {55, 926.639f}, {56, 949.525f},
    {57, 972.555f}, {58, 995.729f}, {59, 1019.04f}, {60, 1042.5f},
    {61, 1066.1f}, {62, 1089.83f}, {63, 1113.7f}, {64, 1137.7f},
    {65, 1161.83f}, {66, 1186.1f}, {67, 1210.5f}, {68, 1235.03f},
    {69, 1259.68f}, {70, 1284.47f}, {71, 1309.37f}, {72, 1334.41f},
    {73, 1359.56f}, {74, 1384.84f}, {75, 1410.24f}, {76, 1435.76f},
    {77, 1461.4f}, {78, 1487.15f}, {79, 1513.03f}, {80, 1539.02f},
    {81, 1565.12f}, {82, 1591.34f}, {83, 1617.68f}, {84, 1644.12f},
    {85, 1670.68f}, {86, 1697.35f}, {87, 1724.12f}, {88, 1751.01f},
    {89, 1778.01f}, {90, 1805.11f}, {91, 1832.32f}, {92, 1859.64f},
    {93, 1887.06f}, {94, 1914.59f}, {95, 1942.22f}, {96, 1969.95f},
    {97, 1997.78f}, {98, 2025.72f}, {99, 2053.76f}, {100, 2081.9f},
    {110, 2368.67f}, {120, 2664.84f}, {130, 3282.53f}, {140, 3629.0f},
    {150, 3984.35f}, {160, 4348.19f}, {170, 4720.17f}, {180, 5366.6f},
    {190, 6065.17f}, {200, 6501.38f}, {220, 7396.92f}, {240, 9198.33f},
    {260, 10251.3f}, {280, 11920.1f}, {300, 13087.3f}, {350, 16998.0f},
    {400, 21517.4f}, {450, 25237.7f}, {500, 30820.0f}, {550, 37208.6f},
    {600, 41860.9f}, {650, 49608.5f}, {700, 54844.7f}, {750, 64161.6f},
    {800, 70020.6f}, {850, 76010.8f}, {900, 87684.0f}, {950, 94343.9f},
    {1000, 108179.0f},
}};

// The exponents of the plume-rise laws, as single-precision values.
constexpr double kMomentumExponent = 0.4285714f;
// The exponents of each law combine to a length: momentum flux over squared wind is in square
// meters, so 2 x 3/7 + 1/7 = 1, and for buoyancy 0.6 + 0.4 = 1.
constexpr double kMomentumHeightExponent = 0.1428571f;
constexpr double kBuoyancyExponent = 0.6f;
constexpr double kBuoyancyHeightExponent = 0.4f;

constexpr double kPi = 3.14;  // the model's value of pi in the plume formulas

double Clamp(double value) {
  if (value < kMinDispersion) return kMinDispersion;
  if (value > kMaxDispersion) return kMaxDispersion;
  return value;
}

// Receptors nearer than the point of maximum get the maximum.
double TallStackPlumeFactor(double he, float x) {
  if (he > 0.0) {
    const MaximumPointResult maximum = MaximumPoint(he);
    if (maximum.distance > x) return maximum.factor;
  }
  return PlumeFactor(x, he, 0.0);
}

// Within this distance [m] a wake release is taken as fully mixed in the
// building's wake.
float NearWakeDistance(const PlumeSource& stack) {
  return 2.5f * std::sqrt(stack.buildingHeight * stack.smallerBuildingDimension);
}

double WakeArea(const PlumeSource& stack) {
  return static_cast<double>(stack.buildingHeight) * stack.smallerBuildingDimension;
}

}  // namespace

// Single precision, like the dialogue's wake rule.
bool IsTallOrGroundLevel(const PlumeSource& stack) {
  // With a 10 m building, a 25 m stack still counts as in the wake and a 25.1 m stack is tall.
  return stack.releaseHeight > 2.5f * stack.buildingHeight || stack.releaseHeight == 0.0f;
}

double PlumeFactor(double x, double h, double a) {
  const double sigma = 0.06 * x / std::sqrt(1.0 + 0.0015 * x);
  // The wake area keeps the plume wide even close in: 314 m2 adds 314 / 3.14 = 100, so the spread
  // is at least 10 m.
  const double spread = std::sqrt(sigma * sigma + a / kPi);
  const double ratio = h / spread;
  const double t = 0.5 * ratio * ratio;
  // At or below this limit the exponential would change the result by no more than 0.1 percent.
  // When x, h and a are all 0 the ratio is 0 / 0; the NaN fails this test, and the second return
  // gives infinity rather than NaN.
  if (t > 0.001) return 2.032 * std::exp(-t) / (x * spread);
  return 2.032 / (x * spread);
}

MaximumPointResult MaximumPoint(double he) {
  double low = 0.0, high = 0.0;
  bool inTable = false;
  // The table is used in steps, without interpolation: heights inside one bracket share one
  // distance. At 28 m the first match is the bracket from 27 to 28, giving (390.838 + 410.565) / 2
  // = 400.70 m; at 28.5 m it is the next one, giving 410.28 m.
  if (he >= 1.0 && he <= 1000.0) {
    for (int i = 0; i + 1 < kMaximumPointCount; ++i) {
      if (kMaximumPoints[i].height <= he && he <= kMaximumPoints[i + 1].height) {
        low = kMaximumPoints[i].distance;
        high = kMaximumPoints[i + 1].distance;
        inTable = true;
        break;
      }
    }
  }
  if (!inTable) {
    // The two ends lie evenly around x0, so the midpoint is x0 itself, about 1.73 m for a height
    // of 0.5 m.
    const double x0 = 4.426 * std::pow(he, 1.354);
    low = 0.8 * x0;
    high = 1.2 * x0;
  }
  MaximumPointResult result;
  result.distance = 0.5 * (low + high);
  result.factor = PlumeFactor(result.distance, he, 0.0);
  return result;
}

double EffectiveHeight(const PlumeSource& stack, float u) {
  const double hs = stack.releaseHeight;
  const double d = stack.stackDiameter;
  const double v = stack.flowRate;
  const double airDensity = stack.airDensity;
  const double gasDensity = stack.stackGasDensity;
  const double wind = u;

  const double area = d * d * kPi * 0.25;  // [m2]
  const double exitVelocity = v / area;    // [m/s]
  const double momentumFlux = (gasDensity / airDensity) * exitVelocity * v / kPi;
  const double buoyancyFlux = (airDensity - gasDensity) * 9.81 * v / (airDensity * kPi);
  // This is 3 u^2 / w + u for exit velocity w, so a slow exit weakens the momentum rise: u = 4 and
  // w = 12 give 8 m/s.
  const double effectiveWind = wind * (3.0 * wind / exitVelocity + 1.0);

  const double momentumRise =
      0.93 * std::pow(75.0 * momentumFlux / (effectiveWind * effectiveWind), kMomentumExponent) *
      std::pow(7.79 * std::sqrt(momentumFlux) / effectiveWind + hs, kMomentumHeightExponent);
  const double buoyancyPerWind = buoyancyFlux / (wind * wind * wind);
  // Equal densities make this 0, and the momentum rise then decides. A denser gas would put a
  // negative base under a fractional exponent, where pow has no real result.
  const double buoyantRise = 23.67 * std::pow(buoyancyPerWind, kBuoyancyExponent) *
                             std::pow(195.1 * buoyancyPerWind + hs, kBuoyancyHeightExponent);
  return hs + std::max(momentumRise, buoyantRise);
}

double ScreeningConcentrationAt(const PlumeSource& stack, float q, float x, float f,
                                float u, PlumeRise plumeRise) {
  // Without this guard a ground-level release at x = 0 would divide by zero and end at the upper
  // clamp instead of the lower one.
  if (x <= 0.0f) return kMinDispersion;
  const double release = q;
  const double wind = u;
  double c = 0.0;
  if (IsTallOrGroundLevel(stack)) {
    double he = stack.releaseHeight;
    if (plumeRise == PlumeRise::kAdded && stack.releaseHeight > 0.0f) {
      he = EffectiveHeight(stack, u);
    }
    c = f * release * TallStackPlumeFactor(he, x) / wind;
  } else if (stack.sameBuilding == 1) {
    // Neither same-building formula uses f, so the wind frequency does not reduce these
    // concentrations.
    if (x <= 3.0f * stack.stackDiameter) {
      c = release / stack.flowRate;
    } else {
      c = 30.0 * release / (static_cast<double>(x) * x * wind);
    }
  } else if (x <= NearWakeDistance(stack)) {
    const double mixing = std::min(stack.buildingHeight, stack.smallerBuildingDimension);
    c = f * release / (kPi * wind * mixing);
  } else {
    c = f * release * PlumeFactor(x, 0.0, WakeArea(stack)) / wind;
  }
  return Clamp(c);
}

float DispersionFactorAt(const PlumeSource& stack, int sameBuilding, float x, float f,
                         float u) {
  const double wind = u;
  double chi = 0.0;
  if (IsTallOrGroundLevel(stack)) {
    double he = stack.releaseHeight;
    if (stack.releaseHeight > 0.0f) he = EffectiveHeight(stack, u);
    chi = TallStackPlumeFactor(he, x) * f / wind;
  } else if (sameBuilding == 1) {
    const double v = stack.flowRate;
    if (x <= 3.0f * stack.stackDiameter) {
      chi = 1.0 / v;
    } else {
      // The 0.1 / V cap acts close in: with V = 0.3 and u = 2 it gives 0.333 at x = 5, where the
      // other term is 0.6; at x = 10 the other term, 30 / 200 = 0.15, is the smaller.
      chi = std::min(0.1 / v, 30.0 / (static_cast<double>(x) * x * wind));
    }
  } else if (x <= NearWakeDistance(stack)) {
    const double mixing = std::min(stack.buildingHeight, stack.smallerBuildingDimension);
    chi = 0.25 / (kPi * wind * mixing);
  } else {
    chi = PlumeFactor(x, 0.0, WakeArea(stack)) * f / wind;
  }
  // The clamp comes before the narrowing: both bounds lie well inside the 4-byte range, so the
  // conversion cannot turn the value into 0 or infinity.
  return static_cast<float>(Clamp(chi));
}

}  // namespace talven
