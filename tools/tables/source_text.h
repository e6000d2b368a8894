// The lexical level of the table source format (tools/tables/FORMAT.md):
// splitting a line into tokens, and reading and writing integers, reals and
// texts. Shared by the compiler (build) and the writer (dump).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talven {

struct Token {
  std::string text;     // the bytes, escapes resolved
  bool quoted = false;  // written as "..."
};

// Splits one line (without its LF) into tokens and drops a comment. Returns
// false with *err for a malformed line (an unclosed quote, a bad escape, a
// byte outside printable ASCII).
bool SplitLine(std::string_view line, std::vector<Token>* tokens, std::string* err);

// Reads an integer token: optional sign, decimal digits, 32-bit range.
bool ParseInteger(std::string_view text, int32_t* value);

// Reads a real token into its IEEE single-precision bit pattern: a decimal
// that strtof reads completely as a finite number, or bits:XXXXXXXX.
// Returns false with *err saying what is wrong.
bool ParseReal(std::string_view text, uint32_t* bits, std::string* err);

// The text of a real: the shortest decimal that reads back to the same
// number, or bits:XXXXXXXX for a value that is not finite.
std::string FormatReal(uint32_t bits);

// The text of a text field: a bare word where possible, otherwise a quoted
// text with escapes; "" when empty. With trimBlanks the padding blanks at the
// end are left out first.
std::string FormatText(std::string_view bytes, bool trimBlanks);

// True when the text can be written as a bare word.
bool IsBareWord(std::string_view text);

}  // namespace talven
