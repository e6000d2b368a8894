// The stack distance file: the input is the file, read through the
// receptor distance dialogue and accepted at its review. Either the run
// stops with the file's error screen, or the sixteen distances are finite
// and above 0.01 m and their report lines are clean; the parser alone names
// a data line 1 to 16 for a file it refuses. Saved again, a set reads back
// to the same distances at the precision of the file's number fields.
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "dialogs/receptor_distances.h"
#include "fuzz/fuzz_support.h"
#include "run/text_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talven;
  using namespace talven::fuzz;
  constexpr const char* kFileName = "STACK.DAT";
  WorkDir();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  WriteWorkFile(kFileName, text);

  std::array<float, 16> parsed{};
  const DistanceFileRead read = ReadDistanceFile(text, &parsed);
  Check(read.ok == (read.badLine == 0) && read.badLine >= 0 && read.badLine <= 16,
        "a refused file names a data line from 1 to 16");
  if (read.ok) {
    std::array<float, 16> again{};
    const DistanceFileRead reread = ReadDistanceFile(DistanceFileText(parsed), &again);
    if (reread.ok) {
      for (int k = 0; k < 16; ++k) {
        Check(std::fabs(static_cast<double>(again[k]) - parsed[k]) <= std::fabs(parsed[k]) * 1e-2,
              "a saved distance reads back to three digits");
      }
    } else {
      const float kept = parsed[static_cast<size_t>(reread.badLine - 1)];
      Check(std::strtod(Printf("%9.2E", static_cast<double>(kept)).c_str(), nullptr) <= 0.01,
            "a distance set that was read is saved in a file that reads back");
    }
  }

  ScriptedTerminal terminal({"F", kFileName, "Y"});
  Run run;
  StartRun(&run, &terminal);
  run.problem.stackCount = 1;
  MemoryReport report(run);
  std::array<float, 16> distances;
  distances.fill(-1.0f);
  if (Completes(run, [&] { EnterReceptorDistances(run, 1, &distances); })) {
    Check(read.ok, "the dialogue accepts only what the parser accepts");
    for (int k = 0; k < 16; ++k) {
      CheckFinite(distances[k], "a receptor distance");
      Check(distances[k] > 0.01f && distances[k] == parsed[k], "the distances are the file's, above 0.01 m");
    }
  }
  CheckReportText(report.Text(), "stack distance file");
  return 0;
}
