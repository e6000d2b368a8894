// The two number helpers shared by the screens and the report.
#pragma once

#include <string>

namespace talven {

// The value right-justified in 10 characters: fixed notation with `decimals`
// decimals (0 to 3; anything else counts as 3; the point is written also
// with 0 decimals), or exponent notation when the value is not 0 and lies
// below the lower or above the upper bound of its number of decimals
// (1 and 1E9, 0.1 and 1E8, 0.01 and 1E7, 0.001 and 1E6). A fixed value that
// needs more than 10 characters is written as 10 asterisks.
std::string FormatNumber(float value, int decimals);

// The value rounded to three significant digits, as printing it with %9.2E
// and reading it back does; unchanged when it cannot be printed that way.
float RoundToThreeDigits(float value);

}  // namespace talven
