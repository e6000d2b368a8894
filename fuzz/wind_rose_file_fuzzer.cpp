// The wind rose file reader: the input is the file. Either the run stops
// with one of the file's error screens, or the wind rose read has a calm of
// at least 0 and below 1, and sixteen finite frequencies above 0.01 and
// speeds above 0.1, its units one of the three, its identification lines
// 48 printable characters each. Saved again, it reads back to the same
// values at the precision of the file's number fields.
#include <cmath>
#include <cstdlib>
#include <string>

#include "dialogs/wind_rose_file.h"
#include "fuzz/fuzz_support.h"
#include "run/text_format.h"

namespace talven::fuzz {
namespace {

constexpr const char* kFileName = "WIND.ROS";
constexpr const char* kSavedName = "SAVED.ROS";

void CheckRose(const WindRose& rose) {
  CheckFinite(rose.calm, "the calm");
  Check(rose.calm >= 0.0f && rose.calm < 1.0f, "the calm is at least 0 and below 1");
  Check(rose.units >= kMetersPerSecond && rose.units <= kKnots, "the units are one of the three");
  for (int k = 0; k < kDirectionCount; ++k) {
    CheckFinite(rose.frequency[k], "a frequency");
    CheckFinite(rose.speed[k], "a speed");
    Check(rose.frequency[k] > 0.01f && rose.speed[k] > 0.1f, "frequency above 0.01 and speed above 0.1");
  }
  for (const std::string& line : rose.identification) {
    Check(line.size() == kIdentificationLength, "an identification line has 48 characters");
    for (char c : line) Check(c >= 0x20 && c < 0x7f, "an identification line is printable text");
  }
}

// Two values agree to the digits the file keeps of them.
bool Agree(float read, float original, double digits) {
  return std::fabs(static_cast<double>(read) - original) <= std::fabs(original) * std::pow(10.0, 1.0 - digits);
}

}  // namespace
}  // namespace talven::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talven;
  using namespace talven::fuzz;
  WorkDir();
  WriteWorkFile(kFileName, std::string_view(reinterpret_cast<const char*>(data), size));
  ScriptedTerminal terminal;
  Run run;
  StartRun(&run, &terminal);
  MemoryReport report(run);
  WindRose rose;
  bool opened = false;
  if (Completes(run, [&] { opened = ReadWindRoseFile(run, kFileName, &rose); })) {
    Check(opened, "the file exists");
    CheckRose(rose);
    // The same wind rose saved and read back.
    std::string text;
    for (const std::string& line : WindRoseFileLines(rose)) text += line + "\n";
    WriteWorkFile(kSavedName, text);
    WindRose again;
    Run second;
    StartRun(&second, &terminal);
    if (Completes(second, [&] { ReadWindRoseFile(second, kSavedName, &again); })) {
      Check(again.units == rose.units && again.identification == rose.identification,
            "units and identification read back");
      Check(Agree(again.calm, rose.calm, 2), "the calm reads back to two digits");
      for (int k = 0; k < kDirectionCount; ++k) {
        Check(Agree(again.frequency[k], rose.frequency[k], 3) && Agree(again.speed[k], rose.speed[k], 3),
              "frequency and speed read back to three digits");
      }
    } else {
      // Only rounding onto a limit may make the saved file fail.
      bool onLimit = std::strtod(CalmFileText(rose.calm).c_str(), nullptr) >= 1.0;
      for (int k = 0; k < kDirectionCount; ++k) {
        onLimit = onLimit || std::strtod(Printf("%9.2E", static_cast<double>(rose.frequency[k])).c_str(), nullptr) <= 0.01 ||
                  std::strtod(Printf("%9.2E", static_cast<double>(rose.speed[k])).c_str(), nullptr) <= 0.1;
      }
      Check(onLimit, "a wind rose that was read is saved in a file that reads back");
    }
  }
  CheckReportText(report.Text(), "wind rose file");
  return 0;
}
