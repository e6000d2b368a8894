// ReadNumber and the free-form number it reads: the input is a keyboard
// session, one answer per line. ParseNumber on each line gives a finite
// 4-byte value, a kept target or a failure, and blanks before the value or
// anything after its end do not change it; ReadNumber reads values until the
// input ends, which ends the run.
#include <cfloat>
#include <cmath>
#include <string>

#include "console/console.h"
#include "fuzz/fuzz_support.h"

namespace talven::fuzz {
namespace {

constexpr float kUntouched = -12.5f;  // the target's value before a read

bool IsEnd(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

void CheckLine(const std::string& line) {
  float value = kUntouched;
  bool empty = false;
  const NumberRead read = ParseNumber(line, &value, &empty);
  const size_t first = line.find_first_not_of(" \t");
  Check(empty == (first == std::string::npos), "empty is set exactly for a line of blanks");
  switch (read) {
    case NumberRead::kValue:
      CheckFinite(value, "a number read");
      Check(!empty, "an empty line gives no value");
      break;
    case NumberRead::kKeep:
      Check(value == kUntouched && line[first] == '/', "a kept value is untouched and comes from a slash");
      break;
    case NumberRead::kFailed:
      Check(value == kUntouched, "a failed read leaves the target as it was");
      break;
  }
  if (empty || read == NumberRead::kKeep) return;
  // The same value with blanks before it and another value after it.
  size_t end = first;
  while (end < line.size() && !IsEnd(line[end])) ++end;
  const std::string moved = " \t" + line.substr(0, end) + ",9 ";
  float again = kUntouched;
  bool againEmpty = false;
  const NumberRead reread = ParseNumber(moved, &again, &againEmpty);
  Check(reread == read && (again == value || (std::isnan(again) && std::isnan(value))),
        "the value does not depend on blanks before it or on what follows its end");
}

}  // namespace
}  // namespace talven::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talven;
  using namespace talven::fuzz;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = SplitLines(text);
  for (const std::string& line : lines) CheckLine(line);

  ScriptedTerminal terminal(lines);
  Run run;
  StartRun(&run, &terminal);
  size_t reads = 0;
  const bool returned = Completes(run, [&] {
    for (;;) {
      float value = kUntouched;
      if (ReadNumber(run, &value)) CheckFinite(value, "ReadNumber's value");
      Check(++reads <= lines.size(), "every ReadNumber takes at least one line");
    }
  });
  Check(!returned && terminal.linesRead() == lines.size(), "the reads end with the input");
  return 0;
}
