/*
 * Formats and rounds results by printing them, so printf's rounding decides the digits. Values
 * within the 4-byte range go through the float functions, larger ones through 8-byte equivalents.
 */
#include "report/number_text.h"

#include <cfloat>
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
  // Negative values lie below every lower bound and so take exponent form. With 2 decimals, 0.004
  // becomes 4.00E-03, while 0 stays 0.00.
  if (value != 0.0f && (value < kLower[d] || value > kUpper[d])) {
    std::snprintf(text, sizeof text, "%#10.*E", d, v);
  } else {
    std::snprintf(text, sizeof text, "%#10.*f", d, v);
    // The upper bound itself can get here: 1E9 with 0 decimals needs 11 characters including its
    // point.
    if (std::string(text).size() > 10) return std::string(10, '*');
  }
  return text;
}

namespace {

bool IsSingle(double value) { return std::isfinite(value) && std::fabs(value) <= FLT_MAX; }

}  // namespace

std::string FormatResult(double value, int decimals) {
  if (IsSingle(value)) return FormatNumber(static_cast<float>(value), decimals);
  const int d = (decimals >= 0 && decimals <= 3) ? decimals : 3;
  char text[64];
  // An infinity or NaN is written as the largest 8-byte real, 1.80E+308 with 2 decimals.
  std::snprintf(text, sizeof text, "%#10.*E", d, std::isfinite(value) ? value : DBL_MAX);
  return text;
}

double RoundResult(double value) {
  if (IsSingle(value)) return RoundToThreeDigits(static_cast<float>(value));
  if (!std::isfinite(value)) return value;
  char text[32];
  std::snprintf(text, sizeof text, "%9.2E", value);
  return std::strtod(text, nullptr);
}

double ScaleIodineRatio(double s) {
  if (IsSingle(s)) {
    float scaled = static_cast<float>(s) * 10.0f;
    scaled = scaled / 3.0f;
    // The product can overflow although the result fits: 1E38 x 10 is infinite in 4-byte reals, so
    // the 8-byte line below gives 3.33E38.
    if (std::isfinite(scaled)) return scaled;
  }
  return s * 10.0 / 3.0;
}

float RoundToThreeDigits(float value) {
  if (!std::isfinite(value)) return value;
  char text[32];
  std::snprintf(text, sizeof text, "%9.2E", static_cast<double>(value));
  return std::strtof(text, nullptr);
}

}  // namespace talven
