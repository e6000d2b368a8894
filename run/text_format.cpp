/*
 * Formats and pads text by byte count, with only the blank character counting as padding. Numbers
 * go through Printf, and WrapText builds its lines with TrimRight. TrimRight returns a view into
 * the caller's text, which must outlive it.
 */
#include "run/text_format.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace talven {

std::string Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
  // writing pass.
  va_copy(copy, args);
  int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (size > 0) {
    out.resize(static_cast<size_t>(size) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(size));
  }
  va_end(args);
  return out;
}

std::string Fit(std::string_view text, size_t length) {
  std::string out(text.substr(0, length));
  out.resize(length, ' ');
  return out;
}

void PutAt(std::string* line, size_t position, std::string_view text) {
  if (line->size() < position + text.size()) line->resize(position + text.size(), ' ');
  line->replace(position, text.size(), text);
}

std::string_view TrimRight(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::vector<std::string> WrapText(std::string_view text, size_t width, std::string_view indent) {
  std::vector<std::string> lines;
  std::string_view rest = TrimRight(text);
  std::string prefix;
  // The second condition stops the loop once the indent leaves no room; the rest then goes out
  // whole, even beyond width.
  while (prefix.size() + rest.size() > width && width > prefix.size()) {
    const size_t room = width - prefix.size();
    // Searching from room itself accepts a blank just after a full line: "abc def" at width 3 with
    // no indent cuts at 3.
    size_t cut = rest.rfind(' ', room);
    if (cut != std::string_view::npos) {
      // A word that would not fit on a line of its own either is cut here.
      const size_t wordEnd = std::min(rest.size(), rest.find(' ', cut + 1));
      if (wordEnd - (cut + 1) > width - std::min(width, indent.size())) cut = std::string_view::npos;
    }
    // A cut that leaves only blanks before it would give an empty line, so the line is filled to
    // room instead.
    if (cut == std::string_view::npos || TrimRight(rest.substr(0, cut)).empty()) cut = room;
    lines.push_back(prefix + std::string(TrimRight(rest.substr(0, cut))));
    rest = rest.substr(cut);
    rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(' ')));
    prefix = indent;
  }
  lines.push_back(prefix + std::string(rest));
  return lines;
}

std::string ToUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

std::string Digits(long value) { return Printf("%ld", value); }

std::string WholeNumber(double value, int width) {
  double whole = std::trunc(value);
  // -0.4 truncates to -0.0, which equals 0.0 and is replaced to avoid "-0"; infinities and NaN
  // also become 0.
  if (whole == 0.0 || !std::isfinite(whole)) whole = 0.0;
  return Printf("%*.0f", width, whole);
}

}  // namespace talven
