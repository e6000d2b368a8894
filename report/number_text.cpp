#include "report/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace talven {

std::string FormatNumber(float value, int decimals) {
  // The bounds are single-precision reals like the value, so that 0.01
  // (0.00999999977...) is not below its own bound.
  static const float kLower[] = {1.0f, 0.1f, 0.01f, 0.001f};
  static const float kUpper[] = {1.0E9f, 1.0E8f, 1.0E7f, 1.0E6f};
  int d = (decimals >= 0 && decimals <= 3) ? decimals : 3;
  double v = value;
  char text[64];
  if (value != 0.0f && (value < kLower[d] || value > kUpper[d])) {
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
