// The 12-character farm distance field: ReadFarmNumber on the field and on
// the raw line gives a finite 4-byte value or a failure, and the farm
// question fed with the input's lines as answers (the first byte chooses
// the same-building flag) either ends with the input or stores a finite
// distance of at least 0 with its home flag, whose report lines are clean.
#include <cmath>
#include <string>

#include "dialogs/farm_distances.h"
#include "fuzz/fuzz_support.h"
#include "run/text_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talven;
  using namespace talven::fuzz;
  if (size == 0) return 0;
  const int sameBuilding = data[0] & 1;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> lines = SplitLines(text);
  for (const std::string& line : lines) {
    for (const std::string& field : {Fit(line, 12), line}) {
      float value = -3.0f;
      if (ReadFarmNumber(field, &value)) {
        CheckFinite(value, "a farm distance read");
      } else {
        Check(value == -3.0f, "a failed read leaves the value as it was");
      }
    }
  }

  ScriptedTerminal terminal(lines);
  Run run;
  StartRun(&run, &terminal);
  MemoryReport report(run);
  float distance = -1.0f;
  int32_t home = -1;
  const bool returned = Completes(run, [&] {
    AskFarmDistance(run, "VEGETABLES", kUnusualVegetableFarm, sameBuilding, &distance, &home);
    ReportFarmDistance(run, "VEGETABLES", distance, 2, 1);
  });
  if (returned) {
    CheckFinite(distance, "the farm distance");
    Check(distance >= 0.0f && !std::signbit(distance), "the farm distance is at least 0");
    Check((home == 1 && distance == 0.0f) || (home == 0 && distance >= 0.001f),
          "a farm at home is at 0 m, any other at least 0.001 m away");
  }
  CheckReportText(report.Text(), "farm distance");
  return 0;
}
