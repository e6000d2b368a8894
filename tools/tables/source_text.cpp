/*
 * Converts between the text of a source line and the values of a table record, in both directions.
 * SplitLine cuts a line into tokens, and ParseInteger and ParseReal turn such text into numbers.
 * FormatReal and FormatText go the other way and choose a spelling that reads back to the same
 * bits or bytes. The parsers return false on bad input, and no function keeps state between calls.
 */
#include "tools/tables/source_text.h"

#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace talven {

namespace {

// Words that begin or extend a line; a text field equal to one of them is
// always quoted by the writer.
const std::array<std::string_view, 10> kKeywords = {
    "raw", "pad", "tail", "forms", "form", "chain", "member", "param", "modified", "note"};

// Bytes from 0x80 up fail this test whether char is signed or not. The quote, the hash sign and
// the backslash are left out because SplitLine gives them a meaning of their own.
bool IsWordChar(char c) {
  return c >= '!' && c <= '~' && c != '"' && c != '#' && c != '\\';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string ByteName(unsigned char c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", c);
  return buf;
}

std::string BadByteMessage(unsigned char c) {
  if (c == '\r') return "carriage return in the line (the file must have LF line ends)";
  if (c == '\t') return "tab inside a quoted text (write it as \\x09)";
  return "byte " + ByteName(c) + " outside printable ASCII (inside a quoted text write it as \\xHH)";
}

}  // namespace

bool IsBareWord(std::string_view text) {
  // An empty text written bare would vanish between the blanks, so it has to be quoted.
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsWordChar(c)) return false;
  }
  return true;
}

// On failure the tokens read before the fault remain in *tokens, so the result must be checked
// first. The quoted flag lets a caller tell a keyword from a text that is spelled the same.
bool SplitLine(std::string_view line, std::vector<Token>* tokens, std::string* err) {
  tokens->clear();
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (c == '#') break;
    Token token;
    if (c == '"') {
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        // As unsigned, bytes from 0x80 up compare as large values in the range test below.
        unsigned char q = static_cast<unsigned char>(line[i]);
        if (q == '"') {
          closed = true;
          ++i;
          break;
        }
        if (q == '\\') {
          // A backslash at the very end leaves the text unclosed and is reported as such.
          if (i + 1 >= line.size()) break;
          char e = line[i + 1];
          if (e == '\\' || e == '"') {
            token.text += e;
            i += 2;
          } else if (e == 'x') {
            // A line that ends too early gives -1, like a wrong digit. The digits 2 and A give 2 *
            // 16 + 10 = 42, the asterisk.
            int hi = i + 2 < line.size() ? HexValue(line[i + 2]) : -1;
            int lo = i + 3 < line.size() ? HexValue(line[i + 3]) : -1;
            if (hi < 0 || lo < 0) {
              *err = "\\x must be followed by two hex digits";
              return false;
            }
            token.text += static_cast<char>(hi * 16 + lo);
            i += 4;
          } else {
            *err = std::string("unknown escape \\") + e + " (only \\\\, \\\" and \\xHH)";
            return false;
          }
          // Skips the printable test, so an escape can produce any byte, even 0.
          continue;
        }
        if (q < 0x20 || q > 0x7E) {
          *err = BadByteMessage(q);
          return false;
        }
        token.text += static_cast<char>(q);
        ++i;
      }
      if (!closed) {
        *err = "quoted text not closed";
        return false;
      }
      if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '#') {
        *err = "a blank must follow the closing quote";
        return false;
      }
    } else {
      while (i < line.size() && IsWordChar(line[i])) token.text += line[i++];
      // Also catches a token that starts with a forbidden byte, so no empty unquoted token is ever
      // stored.
      if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '#') {
        unsigned char b = static_cast<unsigned char>(line[i]);
        if (b == '"' || b == '\\') {
          *err = std::string("'") + line[i] + "' inside a word (quote the whole text)";
        } else {
          *err = b == '\r' ? BadByteMessage(b) : "byte " + ByteName(b) + " outside printable ASCII";
        }
        return false;
      }
    }
    tokens->push_back(std::move(token));
  }
  return true;
}

bool ParseInteger(std::string_view text, int32_t* value) {
  const bool negative = !text.empty() && text[0] == '-';
  const size_t first = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  // True for an empty text and for a sign alone.
  if (first == text.size()) return false;
  int64_t v = 0;
  for (size_t i = first; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    // One more than INT32_MAX is let through for -2147483648; without the minus the range test
    // below refuses it. Stopping here keeps the sum small however many digits follow.
    if (v > int64_t{INT32_MAX} + 1) return false;
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

bool ParseReal(std::string_view text, uint32_t* bits, std::string* err) {
  if (text.substr(0, 5) == "bits:") {
    std::string_view hex = text.substr(5);
    uint32_t v = 0;
    bool ok = hex.size() == 8;
    for (char c : hex) {
      int h = HexValue(c);
      if (h < 0) ok = false;
      v = (v << 4) | static_cast<uint32_t>(h < 0 ? 0 : h);
    }
    if (!ok) {
      *err = "bits: must be followed by eight hex digits";
      return false;
    }
    *bits = v;
    return true;
  }
  std::string copy(text);
  // strtof sets errno only on an error, so an old value must be cleared first.
  errno = 0;
  char* end = nullptr;
  float v = std::strtof(copy.c_str(), &end);
  if (copy.empty() || end != copy.c_str() + copy.size()) {
    *err = "not a number";
    return false;
  }
  // An overflow comes back as infinity with ERANGE, while a typed "inf" or "nan" sets no error.
  if (!std::isfinite(v)) {
    *err = (errno == ERANGE) ? "out of the single-precision range"
                             : "not a finite number (write bits:XXXXXXXX for such a pattern)";
    return false;
  }
  // A subnormal number may raise ERANGE too, but it is not 0 and is accepted.
  if (errno == ERANGE && v == 0.0f) {
    // strtof says so only for a nonzero number too small for single precision.
    *err = "too small for single precision (it would be read as 0)";
    return false;
  }
  *bits = std::bit_cast<uint32_t>(v);
  return true;
}

// Writes the shortest decimal that gives the same float, so 0x3F800000 becomes "1". Infinities and
// NaNs take the bits form, which keeps their exact pattern.
std::string FormatReal(uint32_t bits) {
  float v = std::bit_cast<float>(bits);
  char buf[48];
  if (std::isfinite(v)) {
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec == std::errc()) {
      std::string text(buf, end);
      for (char& c : text) {
        if (c == 'e') c = 'E';
      }
      uint32_t back = 0;
      std::string ignored;
      // Comparing bits instead of values keeps the sign of a negative zero.
      if (ParseReal(text, &back, &ignored) && back == bits) return text;
    }
  }
  std::snprintf(buf, sizeof buf, "bits:%08X", static_cast<unsigned>(bits));
  return buf;
}

// With trimBlanks, a name padded to 8 bytes loses its trailing blanks, and an all-blank one
// becomes a pair of quotes. Without it, any blank forces quoting.
std::string FormatText(std::string_view bytes, bool trimBlanks) {
  if (trimBlanks) {
    size_t end = bytes.find_last_not_of(' ');
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(0, end + 1);
  }
  bool keyword = false;
  for (std::string_view k : kKeywords) keyword = keyword || bytes == k;
  if (IsBareWord(bytes) && !keyword) return std::string(bytes);
  std::string out = "\"";
  for (char c : bytes) {
    unsigned char b = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (b >= 0x20 && b <= 0x7E) {
      out += c;
    } else {
      char buf[8];
      // Exactly two digits are written, and SplitLine reads exactly two, so a following character
      // such as "A" is not taken into the escape.
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      out += buf;
    }
  }
  out += '"';
  return out;
}

}  // namespace talven
