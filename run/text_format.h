// Small helpers for the fixed-width texts of screens and reports.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace talven {

// printf into a std::string.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text cut or blank-padded to exactly `length` characters.
std::string Fit(std::string_view text, size_t length);

// Writes `text` into *line starting at character `position`, padding the
// line with blanks first when it is shorter.
void PutAt(std::string* line, size_t position, std::string_view text);

// The text without its trailing blanks.
std::string_view TrimRight(std::string_view text);

// The text (without its trailing blanks) as lines of at most `width`
// characters, broken at blanks (a word longer than a line is cut); every
// line after the first begins with `indent`.
std::vector<std::string> WrapText(std::string_view text, size_t width, std::string_view indent);

// The text with a..z turned into capitals; nothing else changes.
std::string ToUpper(std::string_view text);

// True when every character of the text is a blank (also for "").
bool IsBlank(std::string_view text);

// A whole number written with exactly as many digits as it has (the "%1d,
// %2d or %3d by digit count" of the screens and reports).
std::string Digits(long value);

// A real truncated toward zero to a whole number and written with all its
// digits, however many ("25" for 25.7, "100000002004087734272" for 1E20),
// right-justified in at least `width` characters; never a sign for zero.
std::string WholeNumber(double value, int width = 0);

}  // namespace talven
