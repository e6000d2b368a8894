// Deposition on the ground and on crops: which deposition class a chain
// member's name puts it in, the washout term of rain, and the resulting
// deposition velocity. Shared by the ground pathway and the food chain.
//
// Names are the 8-character upper-case nuclide names of the tables
// ("KR-85   ", "I-131   "); only their first two characters count here.
#pragma once

#include <string_view>

#include "physics/level4_parameters.h"

namespace talven {

inline constexpr float kWashoutConstant = 6.912f;  // in RAINRT x 6.912 x Q x washout / (C x pi)
inline constexpr float kWashoutPi = 3.141593f;

// Noble gases: names beginning "HE", "NE", "AR", "KR", "XE" or "RN".
bool IsNobleGas(std::string_view name);
// Iodine: names beginning "I-" (not indium "IN-...").
bool IsIodine(std::string_view name);
// Tritium: names beginning "H-" (the specific-activity food model).
bool IsTritium(std::string_view name);
// Carbon: names beginning "C-" (the specific-activity food model).
bool IsCarbon(std::string_view name);

// The washout term [m/day] of rain at a point with air concentration c
// [Ci/m3] of a nuclide released at q [Ci/s], for the point's washout factor
// [s/m2]: RAINRT x 6.912 x q x washoutFactor / (c x 3.141593), the
// numerator in 4-byte reals (in 8-byte reals when a q near the top of the
// 4-byte range would take it beyond) and the result rounded to a 4-byte
// real. With c = 0 (nothing released) the term is 0 instead of 0 / 0.
float WashoutTerm(float q, float washoutFactor, double c, const Level4Parameters& p);

// The deposition velocity [m/day] of a chain member: VDEPN for a noble gas
// (no washout), otherwise washout + VDEPI for iodine or washout + VDEPP for
// any other member.
float DepositionVelocity(std::string_view memberName, float washout, const Level4Parameters& p);

}  // namespace talven
