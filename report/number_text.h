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

// A level's result (a ratio sum or a dose, run/result_sum.h) written and
// rounded like a 4-byte real when it is one, and beyond the 4-byte range
// still as a number: FormatResult in the exponent form FormatNumber gives a
// value above its upper bound (%10.dE), RoundResult to three significant
// digits in 8-byte reals.
std::string FormatResult(double value, int decimals);
double RoundResult(double value);

// The Level 1 iodine scaling s x 10 / 3 (first times 10, then divided by 3),
// in 4-byte reals where the result stays in their range.
double ScaleIodineRatio(double s);

}  // namespace talven
