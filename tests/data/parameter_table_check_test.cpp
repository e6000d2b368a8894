#include "data/parameter_table_check.h"

#include <gtest/gtest.h>

namespace talven {
namespace {

TEST(FormatFixedFieldTest, FortranStyleFields) {
  struct Case {
    float value;
    int width, decimals;
    const char* expected;
  } cases[] = {
      {0.05f, 3, 2, ".05"},       // no room for the zero before the point
      {0.10f, 3, 2, ".10"},
      {0.25f, 4, 2, "0.25"},      // room for it
      {15.0f, 4, 0, " 15."},      // the point also with no decimals
      {864.0f, 5, 0, " 864."},
      {1.0E7f, 6, 0, "******"},   // 10000000. does not fit F6.0
      {800000.0f, 6, 0, "******"},
      {80000.0f, 6, 0, "80000."},
      {2.5f, 2, 1, "**"},
      {0.5f, 2, 1, ".5"},
      {1.3e-4f, 6, 5, ".00013"},
      {-0.5f, 3, 1, "-.5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFixedField(c.value, c.width, c.decimals), c.expected)
        << c.value << " F" << c.width << "." << c.decimals;
  }
}

}  // namespace
}  // namespace talven
