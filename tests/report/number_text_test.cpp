#include "report/number_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace talven {
namespace {

TEST(FormatNumberTest, FixedOrExponentByBounds) {
  struct Case {
    float value;
    int decimals;
    const char* expected;
  } cases[] = {
      {0.05f, 1, "   5.0E-02"},
      {0.0f, 1, "       0.0"},
      {12.5f, 1, "      12.5"},
      {2.5E8f, 1, "   2.5E+08"},
      {1.0E8f, 1, "**********"},  // at the upper bound: fixed, 11 characters
      {0.1f, 1, "       0.1"},     // at the lower bound: fixed
      {-1.0f, 1, "  -1.0E+00"},    // negatives are below every lower bound
      {25.7f, 0, "       26."},
      {0.5f, 0, "    5.E-01"},
      {1.0E9f, 0, "**********"},
      {3.0E9f, 0, "    3.E+09"},
      {0.01f, 2, "      0.01"},
      {0.005f, 2, "  5.00E-03"},
      {1.0E7f, 2, "**********"},
      {123.456f, 3, "   123.456"},
      {0.0005f, 3, " 5.000E-04"},
      {2.0E6f, 3, " 2.000E+06"},
      {1.5f, 7, "     1.500"},   // any other number of decimals counts as 3
      {1.5f, -1, "     1.500"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatNumber(c.value, c.decimals), c.expected) << c.value << " with " << c.decimals;
  }
}

TEST(RoundToThreeDigitsTest, KeepsThreeSignificantDigits) {
  struct Case {
    float value;
    float expected;
  } cases[] = {
      {12345.0f, 12300.0f},
      {0.00012345f, 0.000123f},
      {9.996f, 10.0f},
      {9.994f, 9.99f},
      {10.04f, 10.0f},
      {10.05f, 10.1f},  // 10.05f is 10.050000190734863: above the half
      {3.004f, 3.0f},
      {3.006f, 3.01f},
      {0.0f, 0.0f},
      {-2.3456f, -2.35f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(RoundToThreeDigits(c.value), c.expected) << c.value;
  }
  // A fourth digit of exactly 5 in decimal follows the single-precision form:
  // 1.005f is 1.00499999523 (down), 1.115f is 1.11500000954 (up), 2.675f is
  // 2.67499995232 (down); 1.125f is exact and printf rounds it to even.
  EXPECT_FLOAT_EQ(RoundToThreeDigits(1.005f), 1.0f);
  EXPECT_FLOAT_EQ(RoundToThreeDigits(1.115f), 1.12f);
  EXPECT_FLOAT_EQ(RoundToThreeDigits(2.675f), 2.67f);
  EXPECT_FLOAT_EQ(RoundToThreeDigits(1.125f), 1.12f);
  EXPECT_TRUE(std::isinf(RoundToThreeDigits(INFINITY)));
}

}  // namespace
}  // namespace talven
