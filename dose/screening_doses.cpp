/*
 * Computes the Level 2 and Level 3 screening doses from the nuclide and stack scratch files. A
 * first step stores each nuclide's receptor concentration in its record; the dose step multiplies
 * that by the nuclide's table factor and, above Level 2, adds the dose from food grown at two
 * farms. Every dose enters the sum over all nuclides, and those of names beginning "I-" enter a
 * second sum as well. The current stack in the run state is shared by the plume calls, which may
 * replace its flow rate, so it is written back when that can matter later.
 */
#include "dose/screening_doses.h"

#include <cmath>

#include "console/console.h"
#include "data/reference_tables.h"
#include "data/scratch_files.h"
#include "dose/plume_operations.h"
#include "report/debug_reports.h"
#include "report/results_file.h"
#include "run/text_format.h"

namespace talven {

namespace {

std::string Line(std::string_view text) { return Fit(text, 78); }

// Levels 2 and 3 take the release height itself as the plume height, so the
// plume model never asks for temperatures here.
constexpr TemperatureDialogue kNoTemperatures = nullptr;

// The hyphen is part of the test: "I-131" matches, "IN-111" does not.
bool IsIodine(const NuclideRecord& nuclide) { return nuclide.name.compare(0, 2, "I-") == 0; }

// A factor of a nuclide's record, as it must be: finite and not negative.
float Factor(TableFile& table, int record, float value, const char* what, const NuclideRecord& nuclide) {
  return CheckedValue(table, record, value, ValueRule::kNotNegative, what, nuclide.name);
}

}  // namespace

// Overwrites the second real of each nuclide record with the concentration at the receptor, and
// leaves the release rate alone, so it can be run again on the same files.
void ComputeScreeningConcentrations(Run& run) {
  NuclidesFile nuclides(run);
  StacksFile stacks(run);
  const std::vector<StackNuclides> list = ListStackNuclides(nuclides);
  const int stackCount = static_cast<int>(list.size());
  for (const StackNuclides& s : list) {
    run.problem.stack = ReadStack(stacks, s.stack);
    run.problem.stackNuclideCount = s.count;
    // A stack's nuclides directly follow its header record: header 4 with a count of 3 means
    // records 5, 6 and 7.
    for (int r = s.header + 1; r <= s.header + s.count; ++r) {
      NuclideRecord nuclide = ReadNuclide(nuclides, r);
      nuclide.secondReal = static_cast<float>(ScreeningConcentration(
          run, kNoTemperatures, stackCount, s.stack, nuclide.releaseRate, run.problem.stack.receptorDistance));
      WriteNuclide(nuclides, r, nuclide);
    }
    // The plume call may have replaced the flow rate. Storing the stack lets the dose step read
    // the replaced value and not report it again.
    WriteStack(stacks, s.stack, run.problem.stack);
  }
}

// Needs the concentrations already stored by ComputeScreeningConcentrations. Level 2 uses TABLE2
// and returns after the first part; any other level takes TABLE3 and goes on to the food doses.
DoseResult ComputeScreeningDoses(Run& run, int level) {
  const bool levelTwo = level == 2;
  const Table factorTable = levelTwo ? Table::kTable2 : Table::kTable3;
  const int factorIndex = levelTwo ? kIdxTable2 : kIdxTable3;
  DoseResult external;
  {
    // The enclosing block ends the life of these three file objects before the scratch files are
    // opened again for the food doses.
    TableFile factors(run, factorTable);
    NuclidesFile nuclides(run);
    StacksFile stacks(run);
    for (const StackNuclides& s : ListStackNuclides(nuclides)) {
      run.problem.stack = ReadStack(stacks, s.stack);
      for (int r = s.header + 1; r <= s.header + s.count; ++r) {
        const NuclideRecord nuclide = ReadNuclide(nuclides, r);
        const int record = IndexedRecord(factors, nuclide.index, factorIndex + 1, nuclide.name);
        FactorRecord factor = ReadFactorRecord(factors, record);
        factor.value = Factor(factors, record, factor.value, "whole-body factor", nuclide);
        // The dose is formed twice, in 4-byte and in 8-byte reals. If 1E20 were multiplied by
        // 1E20, the first would be infinite and the second 1E40, so the results and report lines
        // below fall back on the wide one. The sums are given both.
        const float dose = nuclide.secondReal * factor.value;
        const double wideDose = static_cast<double>(nuclide.secondReal) * factor.value;
        external.r.Add(dose, wideDose);
        // The dose is already in the full sum; this one is a part of it and must not be added to
        // it again.
        if (IsIodine(nuclide)) external.s.Add(dose, wideDose);
        // The flag tells the two kinds of result apart: false for the external doses here, true
        // for the food doses below.
        AddScreeningResult(run, s.stack, r, nuclide.name, false, std::isfinite(dose) ? dose : wideDose);
        if (DebugReportOn(run, kTableReport)) {
          WriteDebugLine(run, 21, kTableReport, " ");
          WriteDebugLine(run, 1, kTableReport,
                         Line((levelTwo ? "    TABLE2: Nuclide " : "    TABLE3: Nuclide ") + nuclide.name));
          WriteDebugLine(run, 1, kTableReport,
                         Line("       Whole-body factor " + Printf("%10.2E", factor.value) + "  "));
        }
        if (DebugReportOn(run, kPathReport)) {
          WriteDebugLine(run, 21, kPathReport, " ");
          WriteDebugLine(run, 1, kPathReport,
                         Line((levelTwo ? "    Doses for nuclide " : "    External doses for nuclide ") +
                              nuclide.name + "  Stack " + Printf("%2d", s.stack)));
          WriteDebugLine(run, 1, kPathReport, Line("       WHOLE BODY " + Printf("%10.3E", std::isfinite(dose) ? dose : wideDose) + "  "));
        }
      }
    }
  }
  if (levelTwo) return external;

  // Level 3: the food grown at the two farms.
  DoseResult food;
  TableFile foodFactors(run, Table::kTable7);
  NuclidesFile nuclides(run);
  StacksFile stacks(run);
  const std::vector<StackNuclides> list = ListStackNuclides(nuclides);
  const int stackCount = static_cast<int>(list.size());
  for (const StackNuclides& s : list) {
    run.problem.stack = ReadStack(stacks, s.stack);
    // Kept to detect, after the stack's last nuclide, whether a farm calculation replaced the flow
    // rate.
    const float flowRate = run.problem.stack.flowRate;
    for (int r = s.header + 1; r <= s.header + s.count; ++r) {
      const NuclideRecord nuclide = ReadNuclide(nuclides, r);
      const int record = IndexedRecord(foodFactors, nuclide.index, kIdxTable7 + 1, nuclide.name);
      FoodFactorRecord factor = ReadFoodFactorRecord(foodFactors, record);
      factor.vegetable = Factor(foodFactors, record, factor.vegetable, "vegetable factor", nuclide);
      factor.milkMeat = Factor(foodFactors, record, factor.milkMeat, "milk/meat factor", nuclide);
      // A reference, not a copy: a flow rate replaced in the vegetable call is already in place
      // for the milk and meat call and for the stack's later nuclides, so the check reports it
      // once.
      const StackRecord& stack = run.problem.stack;
      // Distance 0 stands for a farm at the receptor, whose concentration is already stored.
      // Without this case ScreeningConcentration would return its floor value for that distance.
      const double vegetableConcentration =
          stack.vegetableFarmDistance == 0.0f
              ? nuclide.secondReal
              : ScreeningConcentration(run, kNoTemperatures, stackCount, s.stack, nuclide.releaseRate,
                                       stack.vegetableFarmDistance);
      const double milkMeatConcentration =
          stack.milkMeatFarmDistance == 0.0f
              ? nuclide.secondReal
              : ScreeningConcentration(run, kNoTemperatures, stackCount, s.stack, nuclide.releaseRate,
                                       stack.milkMeatFarmDistance);
      // Each farm's concentration has its own factor: 3E5 x 1E-6 for vegetables plus 2E5 x 2E-6
      // for milk and meat gives 0.3 + 0.4 = 0.7 mrem/yr. Here the wide value is formed first and
      // then narrowed, the reverse of the external dose, because the concentrations are already
      // 8-byte reals.
      const double wideDose = static_cast<double>(factor.vegetable) * vegetableConcentration +
                              static_cast<double>(factor.milkMeat) * milkMeatConcentration;
      const float dose = static_cast<float>(wideDose);
      food.r.Add(dose, wideDose);
      if (IsIodine(nuclide)) food.s.Add(dose, wideDose);
      AddScreeningResult(run, s.stack, r, nuclide.name, true, std::isfinite(dose) ? dose : wideDose);
      if (DebugReportOn(run, kTableReport)) {
        WriteDebugLine(run, 21, kTableReport, " ");
        WriteDebugLine(run, 1, kTableReport, Line("    TABLE7: Nuclide " + nuclide.name));
        WriteDebugLine(run, 1, kTableReport,
                       Line("       Vegetable factor " + Printf("%10.2E", factor.vegetable) + "  "));
        WriteDebugLine(run, 1, kTableReport,
                       Line("       Milk/meat factor " + Printf("%10.2E", factor.milkMeat) + "  "));
      }
      if (DebugReportOn(run, kPathReport)) {
        WriteDebugLine(run, 21, kPathReport, " ");
        WriteDebugLine(
            run, 1, kPathReport,
            Line("    L3 Ingestion dose for nuclide " + nuclide.name + "  Stack " + Printf("%2d", s.stack)));
        WriteDebugLine(run, 1, kPathReport, Line("       WHOLE BODY " + Printf("%10.3E", std::isfinite(dose) ? dose : wideDose) + "  "));
      }
    }
    // A flow rate replaced at a farm (possible only when the receptor itself
    // needed none) is kept, so that it is reported once.
    if (run.problem.stack.flowRate != flowRate) WriteStack(stacks, s.stack, run.problem.stack);
  }
  // The full sums and the "I-" sums are joined separately, so the second remains a part of the
  // first. A food dose of 0.7 and an external dose of 0.1 make a total of 0.8.
  DoseResult total;
  total.r = food.r;
  total.r += external.r;
  total.s = food.s;
  total.s += external.s;
  return total;
}

// The order is fixed: the second call reads the concentrations that the first one writes to the
// nuclide file.
DoseResult ComputeLevelTwoThreeDoses(Run& run) {
  ComputeScreeningConcentrations(run);
  return ComputeScreeningDoses(run, run.problem.currentLevel);
}

}  // namespace talven
