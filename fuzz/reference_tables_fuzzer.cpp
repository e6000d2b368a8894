// One damaged reference table in a valid set: the first input byte chooses
// which of the fifteen tables the rest of the input replaces (the others
// are those of the test set). On that set the lookup of a few names, a
// Level 2 and a Level 3 screening of the names found, and the Level 4 doses
// of one stack either stop the run with a clean message or give finite
// doses of at least 0 (the iodine part no more than the whole), and neither
// the report nor the diagnostic lines show a raw byte, INF or NaN.
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/nuclide_lookup.h"
#include "data/reference_tables.h"
#include "data/scratch_files.h"
#include "data/table_layouts.h"
#include "dose/screening_doses.h"
#include "dialogs/nuclide_review.h"
#include "dose/stack_doses.h"
#include "fuzz/fuzz_support.h"
#include "report/debug_reports.h"
#include "run/text_format.h"

namespace talven::fuzz {
namespace {

// Nuclides of the test set: alone in their chain, with daughters, iodines,
// the two food models, a noble gas parent and a four-member chain.
constexpr const char* kNames[] = {"CO-60", "CS-137", "I-131", "H-3", "C-14", "KR-88", "SR-90", "U-238"};

const std::array<std::string, kTableCount>& ValidTables() {
  static const std::array<std::string, kTableCount> tables = [] {
    std::array<std::string, kTableCount> bytes;
    for (int t = 0; t < kTableCount; ++t) {
      std::ifstream in(FixtureTables() / AllTables()[static_cast<size_t>(t)].fileName, std::ios::binary);
      bytes[static_cast<size_t>(t)].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      Check(!bytes[static_cast<size_t>(t)].empty(), "the test table set is there");
    }
    return bytes;
  }();
  return tables;
}

// A run of the privileged user (refused the fewest names) with every
// diagnostic report collected.
struct StageRun {
  ScriptedTerminal terminal;
  Run run;
  StageRun() {
    StartRun(&run, &terminal);
    run.problem.privilegedUser = true;
    run.problem.pathReport = run.problem.tableReport = true;
    run.problem.meanWindSpeed = 2.0f;
    WriteDebugLine(run, 0, kPathReport, "OpenReportFile");
  }
  void CheckOutput(MemoryReport& report, std::string_view stage) {
    std::string debug;
    for (const auto& lines : run.debug.lines) {
      for (const std::string& line : lines) debug += line + "\n";
    }
    CheckReportText(debug, std::string(stage) + " (diagnostic lines)");
    // Every factor and dose listed is at least 0: no number there (as
    // " -d.dddE+dd") has a minus; names of table records may have one.
    for (size_t at = debug.find(" -"); at != std::string::npos; at = debug.find(" -", at + 1)) {
      size_t i = at + 2;
      const auto digit = [&](size_t k) { return k < debug.size() && debug[k] >= '0' && debug[k] <= '9'; };
      if (!digit(i++) || i >= debug.size() || debug[i++] != '.') continue;
      while (digit(i)) ++i;
      Check(i >= debug.size() || debug[i] != 'E',
            std::string(stage) + ": a negative number in the diagnostic lines: \"" +
                debug.substr(at > 40 ? at - 40 : 0, 80) + "\"");
    }
    CheckReportText(report.Text(), stage);
  }
};

// Results beyond the 4-byte range are allowed (they are kept in 8-byte
// reals and printed in the exponent form); infinities and NaN are not.
void CheckDoses(const DoseResult& doses, std::string_view stage) {
  const double total = doses.r.Value();
  const double iodine = doses.s.Value();
  Check(std::isfinite(total) && std::isfinite(iodine), std::string(stage) + ": the doses are finite numbers");
  Check(total >= 0.0 && iodine >= 0.0 && iodine <= total * (1.0 + 1e-6),
        std::string(stage) + ": doses of at least 0, the iodine part within the whole");
}

// The names found and their records, with a release of 1E-6 Ci/s each.
std::vector<NuclideRecord> LookUp(bool* stopped) {
  StageRun stage;
  MemoryReport report(stage.run);
  std::vector<NuclideRecord> found;
  *stopped = !Completes(stage.run, [&] {
    TableFile forms(stage.run, Table::kTable21);
    for (const char* name : kNames) {
      std::string foundName = name;
      IndexNumbers index{};
      if (!LookUpNuclide(stage.run, &foundName, &index)) continue;
      NuclideRecord nuclide = NewNuclideRecord(forms, foundName, index);
      nuclide.releaseRate = 1.0E-6f;
      found.push_back(nuclide);
    }
  });
  stage.CheckOutput(report, "lookup");
  return found;
}

// One stack: a ground-level release, the receptor at 100 m, the vegetables
// grown at home, the Level 3 milk and meat farm at 300 m.
void WriteProblem(Run& run, std::vector<NuclideRecord> nuclides, float concentration) {
  for (NuclideRecord& n : nuclides) n.secondReal = concentration;
  NuclidesFile file(run);
  WriteCount(file, 1, 1);
  WriteCount(file, 2, static_cast<int>(nuclides.size()));
  for (size_t k = 0; k < nuclides.size(); ++k) WriteNuclide(file, 3 + static_cast<int>(k), nuclides[k]);
  StackRecord stack;
  stack.releaseHeight = 0.0f;
  stack.receptorDistance = 100.0f;
  stack.vegetableFarmDistance = 0.0f;
  stack.vegetableFarmHome = 1;
  stack.milkMeatFarmDistance = 300.0f;
  stack.milkMeatFarmHome = 0;
  run.problem.stackCount = 1;
  StacksFile stacks(run);
  WriteStack(stacks, 1, stack);
}

void ScreeningLevel(const std::vector<NuclideRecord>& nuclides, int level) {
  StageRun stage;
  stage.run.problem.currentLevel = level;
  MemoryReport report(stage.run);
  DoseResult doses;
  const std::string name = level == 2 ? "Level 2" : "Level 3";
  if (Completes(stage.run, [&] {
        WriteProblem(stage.run, nuclides, 0.0f);
        doses = ComputeLevelTwoThreeDoses(stage.run);
      })) {
    CheckDoses(doses, name);
  }
  stage.CheckOutput(report, name);
}

// The Level 4 stack with the wind-rose farm air (chi/Q times Q), so that no
// temperature is asked: the receptor at 100 m, the farms at 300 to 1000 m.
void LevelFour(const std::vector<NuclideRecord>& nuclides) {
  StageRun stage;
  stage.run.problem.currentLevel = 4;
  MemoryReport report(stage.run);
  StackDoseInput input;
  input.stackCount = 1;
  input.stackNumber = 1;
  input.receptor = {.distance = 100, .dispersion = 0, .travelTime = 5.8E-4f, .washoutFactor = 1.25E-3f};
  input.vegetables = {.distance = 300, .dispersion = 1.0E-6f, .travelTime = 1.7E-3f, .washoutFactor = 4.2E-4f};
  input.milk = {.distance = 500, .dispersion = 5.0E-7f, .travelTime = 2.9E-3f, .washoutFactor = 2.5E-4f};
  input.meat = {.distance = 1000, .dispersion = 2.0E-7f, .travelTime = 5.8E-3f, .washoutFactor = 1.25E-4f};
  input.farmAir = FarmAir::kDispersionFactor;
  DoseResult doses;
  int pointer = 2;
  if (Completes(stage.run, [&] {
        WriteProblem(stage.run, nuclides, 1.0E-12f);
        doses = ComputeStackDoses(stage.run, input, &pointer);
      })) {
    CheckDoses(doses, "Level 4");
    Check(pointer == 3 + static_cast<int>(nuclides.size()), "the record pointer moves past the stack");
  }
  stage.CheckOutput(report, "Level 4");
}

}  // namespace
}  // namespace talven::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talven;
  using namespace talven::fuzz;
  if (size == 0) return 0;
  WorkDir(FixtureTables());
  const size_t table = data[0] % kTableCount;
  const char* fileName = AllTables()[table].fileName;
  WriteWorkFile(fileName, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

  bool stopped = false;
  const std::vector<NuclideRecord> nuclides = LookUp(&stopped);
  if (!stopped && !nuclides.empty()) {
    ScreeningLevel(nuclides, 2);
    ScreeningLevel(nuclides, 3);
    LevelFour(nuclides);
  }
  WriteWorkFile(fileName, ValidTables()[table]);
  return 0;
}
