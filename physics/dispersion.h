// The plume model: a sector-averaged Gaussian plume with a fixed vertical
// spread law, a building-wake correction, a table of the distance at which
// a plume of given height reaches the ground hardest, plume rise for tall
// stacks, and short-range rules for releases caught in a building wake or
// made from the receptor's own building.
//
// Everything here is a pure function of its arguments. The two model entry
// points are ScreeningConcentrationAt (Levels 2 and 3, and the farm
// concentrations of the Level 4 food chain) and DispersionFactorAt (Level
// 4). The run's plume operations (dose/plume_operations.h) wrap them: they
// do the flow-rate check (a zero or negative flow rate of a same-building
// stack is reported and replaced by 0.3 m3/s) and have the temperatures
// asked before plume rise is needed, then call these functions with the
// checked stack.
//
// The source is described by a PlumeSource: release height hs, building
// height hb, stack diameter D, smaller building dimension Lmin, flow rate
// V, air and stack gas densities, and, for the screening concentration,
// the same-building flag S. Lengths in meters, V in m3/s, densities in
// g/m3, wind speed U in m/s, release rate Q in Ci/s, distance x in meters.
//
// The release is a tall stack or ground-level release when hs > 2.5 hb or
// hs = 0, and building-affected when 0 < hs <= 2.5 hb (the same single-
// precision test as the site dialogue's wake rule).
//
// Preconditions, which the dialogues and the wrappers guarantee:
// - U > 0;
// - V > 0 wherever it is used: building-affected releases with S = 1, and
//   plume rise (EffectiveHeight), which also needs D > 0, both densities > 0
//   and a stack gas no denser than the air (the stack at least as warm as
//   the air; a negative buoyancy flux is not handled).
#pragma once

namespace talven {

// The stack and building as the plume model sees them.
struct PlumeSource {
  float releaseHeight = 0;             // hs [m]
  float buildingHeight = 0;            // hb [m]
  float stackDiameter = 0;             // D, inside diameter [m]
  float smallerBuildingDimension = 0;  // Lmin, the smaller of building width and length [m]
  float flowRate = 0;                  // V, volumetric flow rate [m3/s]
  float airDensity = 0;                // [g/m3]
  float stackGasDensity = 0;           // [g/m3]
  int sameBuilding = 0;                // S: 1 when source and receptor are on the same building
};

inline constexpr double kMinDispersion = 1.0E-32;  // lower clamp of both results
inline constexpr double kMaxDispersion = 1.0E+24;  // upper clamp of both results
inline constexpr int kMaximumPointCount = 129;     // pairs in the distance-of-maximum table

// Whether the plume height of a tall stack includes plume rise in the
// screening concentration: Levels 2 and 3 use the release height itself,
// the Level 4 farm concentrations add the rise (EffectiveHeight).
enum class PlumeRise { kNone, kAdded };

struct MaximumPointResult {
  double distance = 0.0;  // x_max [m]
  double factor = 0.0;    // P_max = PlumeFactor(x_max, he, 0) [1/m2]
};

// The sector-averaged plume factor [1/m2] at distance x [m] of a plume at
// height h [m] with wake area a [m2], before division by the wind speed:
// sigma = 0.06 x / sqrt(1 + 0.0015 x), S = sqrt(sigma^2 + a / 3.14),
// t = 0.5 (h / S)^2, P = 2.032 exp(-t) / (x S), or 2.032 / (x S) when
// t <= 0.001.
double PlumeFactor(double x, double h, double a);

// The point of maximum ground-level concentration of a plume at effective
// height he [m]: the midpoint of the table bracket that holds he (the first
// bracket with height(i) <= he <= height(i + 1), so a table height uses the
// bracket ending at it), or for he outside 1..1000 m the midpoint of
// 0.8 x0 and 1.2 x0 with x0 = 4.426 he^1.354; with the plume factor there.
MaximumPointResult MaximumPoint(double he);

// Whether the release is a tall stack or ground-level release (hs > 2.5 hb
// or hs = 0, in single precision) rather than one in its building's wake.
bool IsTallOrGroundLevel(const PlumeSource& stack);

// The effective release height [m] of the stack at wind speed u: the
// release height plus the larger of the momentum rise and the buoyant rise.
double EffectiveHeight(const PlumeSource& stack, float u);

// The air concentration [Ci/m3] at distance x of a release q from the stack,
// with the wind toward the receptor a fraction f of the time at speed u;
// plumeRise says whether a tall stack's plume height includes its rise.
// x <= 0 gives 1.0E-32. Same building (S = 1, building-affected): q / V
// within 3 D, else 30 q / (x^2 u). Wake (S != 1): f q / (3.14 u min(hb, Lmin))
// within 2.5 sqrt(hb Lmin), else f q PlumeFactor(x, 0, hb Lmin) / u. Tall
// stack or ground level: f q P / u, with P the maximum P_max nearer than its
// distance x_max. Clamped to [1.0E-32, 1.0E+24].
double ScreeningConcentrationAt(const PlumeSource& stack, float q, float x, float f,
                                float u, PlumeRise plumeRise);

// The Level 4 dispersion factor chi/Q [s/m3] at distance x, with
// sameBuilding the flag value to apply (the stack's S for the receptor, 0
// for the farms), the wind toward the point a fraction f of the time at
// speed u. A tall stack always gets its plume rise. Same building: 1 / V
// within 3 D, else min(0.1 / V, 30 / (x^2 u)). Wake: 0.25 / (3.14 u
// min(hb, Lmin)) within 2.5 sqrt(hb Lmin) (0.25 whatever f is), else
// f PlumeFactor(x, 0, hb Lmin) / u. Tall stack or ground level: f P / u.
// Clamped to [1.0E-32, 1.0E+24]. There is no distance guard (the dialogues
// ask x > 0): a ground-level release at x = 0 gives the upper clamp.
float DispersionFactorAt(const PlumeSource& stack, int sameBuilding, float x, float f,
                         float u);

}  // namespace talven
