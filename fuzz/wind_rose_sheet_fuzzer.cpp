// talven-tables wind-rose-file: the input is the spreadsheet. Either every
// problem is a message and nothing is made, or the program reads the wind
// rose file made without stopping (its own reader, in a run): 16
// frequencies above 0.01 and speeds above 0.1, a calm below 1, and the 17
// values written summing to exactly 1 at their 4 decimals, within the
// review's limits.
#include <cmath>
#include <cstdlib>
#include <string>

#include "dialogs/user_files.h"
#include "dialogs/wind_rose_file.h"
#include "dialogs/wind_rose_review.h"
#include "fuzz/fuzz_support.h"
#include "tools/tables/wind_rose_sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talven;
  using namespace talven::fuzz;
  WorkDir();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const WindRoseSheet sheet = ReadWindRoseSheet(text, "MET.CSV");
  if (!sheet.errors.empty()) {
    Check(sheet.windRoseFile.empty(), "a refused sheet makes nothing");
    return 0;
  }
  const std::vector<std::string> lines = TextLines(sheet.windRoseFile);
  Check(lines.size() == 24, "24 lines");
  long units = std::lround(std::strtod(lines[6].c_str(), nullptr) * 10000);
  for (size_t k = 8; k < 24; ++k) {
    const size_t at = lines[k].find_first_of("0123456789", 5);
    units += std::lround(std::strtod(lines[k].c_str() + at, nullptr) * 10000);
  }
  Check(units == 10000, "the 17 values written sum to 1.0000");
  WriteWorkFile("SHEET.WND", sheet.windRoseFile);
  ScriptedTerminal terminal;
  Run run;
  StartRun(&run, &terminal);
  MemoryReport report(run);
  WindRose rose;
  Check(Completes(run, [&] { Check(ReadWindRoseFile(run, "SHEET.WND", &rose), "the file opens"); }),
        "the program reads the wind rose file without stopping");
  Check(rose.calm >= 0.0f && rose.calm < 1.0f, "a calm below 1");
  for (int k = 0; k < kDirectionCount; ++k) {
    Check(rose.frequency[k] > 0.01f && rose.speed[k] > 0.1f && std::isfinite(rose.speed[k]),
          "frequencies above 0.01 and speeds above 0.1");
    Check(rose.speed[k] * UnitsOf(rose.units).factor > 0.1f, "a speed above 0.1 m/s");
  }
  Check(WindRoseSumInLimits(WindRoseSum(rose)), "the review takes the sum");
  return 0;
}
