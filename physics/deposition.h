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

// The deposition class of a chain member, from its name: a noble gas
// (VDEPN, no washout), iodine (VDEPI) or a particle (VDEPP).
enum class DepositionClass { kNobleGas, kIodine, kParticle };
DepositionClass DepositionClassOf(std::string_view name);

// The value rounded to a 4-byte real when it lies in the 4-byte range;
// otherwise the value itself. The Level 4 deposition is formed in 4-byte
// reals wherever it fits, so that its results are what the 4-byte
// arithmetic gives, and in 8-byte reals only where that would overflow.
double SingleWhereItFits(double value);

// The washout term [m/day] of rain at a point with air concentration c
// [Ci/m3] of a nuclide released at q [Ci/s], for the point's washout factor
// [s/m2]: RAINRT x 6.912 x q x washoutFactor / (c x 3.141593), in 8-byte
// reals: the numerator in 4-byte reals (in 8-byte reals when a q near the
// top of the 4-byte range, or a washout factor beyond it, would take it
// beyond) and the quotient rounded to a 4-byte real where it fits. With c
// at the floor of the plume model (1E-32) the term can lie far beyond the
// 4-byte range; it is then kept in 8 bytes. With c = 0 (nothing released)
// the term is 0 instead of 0 / 0.
double WashoutTerm(float q, double washoutFactor, double c, const Level4Parameters& p);

// The deposition velocity [m/day] of a chain member: VDEPN for a noble gas
// (no washout), otherwise washout + VDEPI for iodine or washout + VDEPP for
// any other member, added in 4-byte reals where the sum fits (8-byte
// otherwise).
double DepositionVelocity(std::string_view memberName, double washout, const Level4Parameters& p);
// The same for a member of the class.
double DepositionVelocity(DepositionClass member, double washout, const Level4Parameters& p);

}  // namespace talven
