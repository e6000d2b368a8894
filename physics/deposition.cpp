#include "physics/deposition.h"

#include <array>
#include <cmath>

namespace talven {

bool IsNobleGas(std::string_view name) {
  static constexpr std::array<std::string_view, 6> kNobleGases = {"HE", "NE", "AR",
                                                                  "KR", "XE", "RN"};
  for (std::string_view prefix : kNobleGases) {
    if (name.starts_with(prefix)) return true;
  }
  return false;
}

bool IsIodine(std::string_view name) { return name.starts_with("I-"); }

bool IsTritium(std::string_view name) { return name.starts_with("H-"); }

bool IsCarbon(std::string_view name) { return name.starts_with("C-"); }

float WashoutTerm(float q, float washoutFactor, double c, const Level4Parameters& p) {
  if (c == 0.0) return 0.0f;
  const float numerator = p.rainrt * kWashoutConstant * q * washoutFactor;
  if (std::isfinite(numerator)) return static_cast<float>(numerator / (c * kWashoutPi));
  // A release rate near the top of the 4-byte range: the same product in
  // 8-byte reals (q / c is the same ratio whatever q's size).
  const double wide = static_cast<double>(p.rainrt) * kWashoutConstant * q * washoutFactor;
  return static_cast<float>(wide / (c * kWashoutPi));
}

float DepositionVelocity(std::string_view memberName, float washout, const Level4Parameters& p) {
  if (IsNobleGas(memberName)) return p.vdepn;
  if (IsIodine(memberName)) return washout + p.vdepi;
  return washout + p.vdepp;
}

}  // namespace talven
