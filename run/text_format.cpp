#include "run/text_format.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace talven {

std::string Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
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
  if (whole == 0.0 || !std::isfinite(whole)) whole = 0.0;
  return Printf("%*.0f", width, whole);
}

}  // namespace talven
