/*
 * Connects the plume model to the current stack of the run state. Each calculation first makes the
 * stack fit for the model, by replacing an unusable flow rate or obtaining temperatures, and then
 * passes a fresh copy of its fields to the physics functions. These changes are made in memory
 * only, so a caller that wants to keep them must write the stack back.
 */
#include "dose/plume_operations.h"

#include "report/report_file.h"
#include "run/text_format.h"

namespace talven {

namespace {

constexpr float kReplacementFlowRate = 0.3f;  // [m3/s]

}  // namespace

PlumeSource PlumeSourceOf(const StackRecord& stack) {
  PlumeSource source;
  source.releaseHeight = stack.releaseHeight;
  source.buildingHeight = stack.buildingHeight;
  source.stackDiameter = stack.stackDiameter;
  source.smallerBuildingDimension = stack.smallerBuildingDimension;
  source.flowRate = stack.flowRate;
  source.airDensity = stack.airDensity;
  source.stackGasDensity = stack.stackGasDensity;
  source.sameBuilding = stack.sameBuilding;
  return source;
}

void CheckFlowRate(Run& run, int stackNumber) {
  StackRecord& stack = run.problem.stack;
  // Written as "above 0" so that a NaN also goes on to be replaced.
  if (stack.flowRate > 0.0f) return;
  WriteReportLine(run, 4, " ");
  if (stackNumber > 0) {
    WriteReportLine(
        run, 1,
        Fit("    The stack flow rate is zero or negative.  Stack number " + Digits(stackNumber) + ".", 78));
  } else {
    WriteReportLine(run, 1, "    The stack flow rate is zero or negative.");
  }
  WriteReportLine(run, 1, "    It has been set to 0.3 cubic meters/sec.");
  WriteReportLine(run, 1, " ");
  stack.flowRate = kReplacementFlowRate;
}

double ScreeningConcentration(Run& run, TemperatureDialogue askTemperatures, int stackCount, int stackNumber,
                              float q, float x) {
  ProblemState& p = run.problem;
  StackRecord& stack = p.stack;
  // Returns before the flow-rate check and the dialogue, so a distance of 0 changes nothing in the
  // stack.
  if (x <= 0.0f) return kMinDispersion;
  // A lone stack is passed as 0, which leaves its number out of the report line.
  if (stack.sameBuilding == 1) CheckFlowRate(run, stackCount > 1 ? stackNumber : 0);
  PlumeRise rise = PlumeRise::kNone;
  // The level is tested first, which is why Levels 2 and 3 may pass a null dialogue. The height
  // test leaves out ground-level releases, which the tall-or-ground test lets through.
  if (p.currentLevel == 4 && IsTallOrGroundLevel(PlumeSourceOf(stack)) && stack.releaseHeight > 0.0f) {
    askTemperatures(run, stackNumber, &stack);
    rise = PlumeRise::kAdded;
  }
  return ScreeningConcentrationAt(PlumeSourceOf(stack), q, x, p.downwindFraction, p.meanWindSpeed, rise);
}

float DispersionFactor(Run& run, int sameBuilding, float x, float f, float u) {
  if (sameBuilding == 1) CheckFlowRate(run, 0);
  return DispersionFactorAt(PlumeSourceOf(run.problem.stack), sameBuilding, x, f, u);
}

}  // namespace talven
