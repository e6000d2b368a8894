#include "report/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace talven {

std::string FormatNumber(float value, int decimals) {
  static const double kLower[] = {1.0, 0.1, 0.01, 0.001};
  static const double kUpper[] = {1.0E9, 1.0E8, 1.0E7, 1.0E6};
  int d = (decimals >= 0 && decimals <= 3) ? decimals : 3;
  double v = value;
  char text[64];
  if (v != 0.0 && (v < kLower[d] || v > kUpper[d])) {
    std::snprintf(text, sizeof text, "%#10.*E", d, v);
  } else {
    std::snprintf(text, sizeof text, "%#10.*f", d, v);
    if (std::string(text).size() > 10) return std::string(10, '*');
  }
  return text;
}

float RoundToThreeDigits(float value) {
  if (!std::isfinite(value)) return value;
  char text[32];
  std::snprintf(text, sizeof text, "%9.2E", static_cast<double>(value));
  return std::strtof(text, nullptr);
}

}  // namespace talven
