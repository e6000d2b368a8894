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

namespace {

// Below this magnitude a double rounds to a finite 4-byte real (FLT_MAX
// plus half of its last step).
constexpr double kSingleLimit = 0x1.ffffffp+127;

bool FitsSingle(double value) { return std::fabs(value) < kSingleLimit; }

}  // namespace

double SingleWhereItFits(double value) {
  return FitsSingle(value) ? static_cast<double>(static_cast<float>(value)) : value;
}

double WashoutTerm(float q, double washoutFactor, double c, const Level4Parameters& p) {
  if (c == 0.0) return 0.0;
  if (FitsSingle(washoutFactor)) {
    const float numerator = p.rainrt * kWashoutConstant * q * static_cast<float>(washoutFactor);
    if (std::isfinite(numerator)) return SingleWhereItFits(numerator / (c * kWashoutPi));
  }
  // A release rate near the top of the 4-byte range, or a washout factor
  // beyond it: the same product in 8-byte reals (q / c is the same ratio
  // whatever q's size).
  const double wide = static_cast<double>(p.rainrt) * kWashoutConstant * q * washoutFactor;
  return SingleWhereItFits(wide / (c * kWashoutPi));
}

DepositionClass DepositionClassOf(std::string_view name) {
  if (IsNobleGas(name)) return DepositionClass::kNobleGas;
  return IsIodine(name) ? DepositionClass::kIodine : DepositionClass::kParticle;
}

double DepositionVelocity(std::string_view memberName, double washout, const Level4Parameters& p) {
  return DepositionVelocity(DepositionClassOf(memberName), washout, p);
}

double DepositionVelocity(DepositionClass member, double washout, const Level4Parameters& p) {
  if (member == DepositionClass::kNobleGas) return p.vdepn;
  const float dry = member == DepositionClass::kIodine ? p.vdepi : p.vdepp;
  if (FitsSingle(washout)) {
    const float sum = static_cast<float>(washout) + dry;
    if (std::isfinite(sum)) return sum;
  }
  return washout + static_cast<double>(dry);
}

}  // namespace talven
