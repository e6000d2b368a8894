/*
 * Computes the Level 4 doses in two passes over the stacks, linked by the scratch files. The first
 * pass settles each stack's temperatures and writes the receptor concentrations; the second
 * rereads each stack, builds the receptor and farm points, and adds up what ComputeStackDoses
 * returns. Both passes load the stack into the run state, because the dispersion calls read it
 * from there. One table session and one set of decoded data serve all the stacks.
 */
#include "dose/level4_doses.h"

#include <cmath>

#include "data/reference_tables.h"
#include "data/scratch_files.h"
#include "dose/level4_chain.h"
#include "dose/stack_doses.h"
#include "physics/deposition.h"

namespace talven {

namespace {

constexpr float kSecondsPerDay = 86400.0f;
constexpr float kTowardReceptor = 0.25f;  // fraction of the time the wind blows toward a point

// A farm of the average-wind-speed run: at home it lies at the receptor.
DosePoint AverageWindFarm(Run& run, float distance, int32_t home, float receptorDistance, float u) {
  const float fraction = kTowardReceptor;
  DosePoint farm;
  farm.distance = home == 1 ? receptorDistance : distance;
  // The 0 here and in the dispersion call treats a farm as off the stack's building, even when the
  // receptor is on it.
  farm.washoutFactor = WashoutFactor(fraction, u, farm.distance, 0);
  farm.travelTime = TravelTime(farm.distance, u);
  farm.dispersion = DispersionFactor(run, 0, farm.distance, fraction, u);
  return farm;
}

}  // namespace

// With f 0.25, u 2 m/s and x 500 m the factor is 0.25 / 1000 = 0.00025. The distance is tested
// first so that 0 never reaches the division.
double WashoutFactor(float f, float u, float x, int sameBuilding) {
  if (sameBuilding == 1 || x <= 0.0f) return 0.0;
  const float single = f / (u * x);
  if (std::isfinite(single)) return single;
  return SingleWhereItFits(static_cast<double>(f) / (static_cast<double>(u) * x));
}

// At 2 m/s, 8640 m take 4320 s, which is 0.05 days.
float TravelTime(float x, float u) { return x / u / kSecondsPerDay; }

DoseResult ComputeLevel4Doses(Run& run, TemperatureDialogue askTemperatures) {
  // The tables of every stack pass are read from disk once, and decoded once.
  TableSession tables(run);
  Level4Decoded decoded;
  ProblemState& p = run.problem;
  const float u = p.meanWindSpeed;
  const float fraction = kTowardReceptor;
  NuclidesFile nuclides(run);
  StacksFile stacks(run);
  const std::vector<StackNuclides> list = ListStackNuclides(nuclides);
  const int stackCount = static_cast<int>(list.size());

  // Receptor concentrations.
  for (const StackNuclides& s : list) {
    p.stack = ReadStack(stacks, s.stack);
    p.stackNuclideCount = s.count;
    // The comparison is strict: with a 10 m building a release at 25 m does not ask, one at 26 m
    // does. The dialogue has to run before DispersionFactor, which needs the temperatures for
    // plume rise.
    if (p.stack.releaseHeight > 2.5f * p.stack.buildingHeight) askTemperatures(run, s.stack, &p.stack);
    RewriteNuclides(nuclides, s.header + 1, s.count, [&](NuclideRecord& nuclide) {
      const float chi = DispersionFactor(run, p.stack.sameBuilding, p.stack.receptorDistance, fraction, u);
      nuclide.secondReal = nuclide.releaseRate * chi;
    });
    // Written after the nuclides, so that temperatures and a flow rate replaced by
    // DispersionFactor both reach the second pass, which reads the stack again.
    WriteStack(stacks, s.stack, p.stack);
  }

  // The doses, stack by stack.
  DoseResult total;
  // Declared outside the loop, so that whatever one ComputeStackDoses call leaves in it is handed
  // to the next stack.
  int recordPointer = 2;
  for (const StackNuclides& s : list) {
    p.stack = ReadStack(stacks, s.stack);
    p.stackNuclideCount = s.count;
    const StackRecord& stack = p.stack;
    const float x = stack.receptorDistance;
    StackDoseInput input;
    input.stackCount = stackCount;
    input.stackNumber = s.stack;
    input.receptor.distance = x;
    input.receptor.dispersion = DispersionFactor(run, stack.sameBuilding, x, fraction, u);
    input.receptor.washoutFactor = WashoutFactor(fraction, u, x, stack.sameBuilding);
    input.receptor.travelTime = TravelTime(x, u);
    input.meat = AverageWindFarm(run, stack.meatFarmDistance, stack.meatFarmHome, x, u);
    input.milk = AverageWindFarm(run, stack.milkFarmDistance, stack.milkFarmHome, x, u);
    input.vegetables = AverageWindFarm(run, stack.vegetableFarmDistance, stack.vegetableFarmHome, x, u);
    input.farmAir = FarmAir::kScreeningConcentration;
    input.askTemperatures = askTemperatures;
    input.decoded = &decoded;
    const DoseResult doses = ComputeStackDoses(run, input, &recordPointer);
    total.r += doses.r;
    total.s += doses.s;
  }
  return total;
}

}  // namespace talven
