// The Level 4 doses of one stack, nuclide by nuclide along each decay
// chain: immersion, inhalation and ground at the receptor (physics/
// level4_pathways.h) and ingestion of the food of the three farms
// (dose/ingestion_doses.h). Used by the average-wind-speed run
// (dose/level4_doses.h) and the wind-rose run (dose/wind_rose_doses.h).
#pragma once

#include "dose/dose_result.h"
#include "dose/plume_operations.h"
#include "run/run_state.h"

namespace talven {

class Level4Decoded;

// Where the activity of a stack arrives: the receptor or one farm.
struct DosePoint {
  float distance = 0;       // [m] (a farm at home: the receptor's distance)
  float dispersion = 0;     // chi/Q [s/m3] (farms)
  float travelTime = 0;     // [days] from the source
  double washoutFactor = 0;  // wind fraction / (wind speed x distance) [s/m2]; 0 when none
};

// How the food chain takes a farm's air concentration: the screening
// concentration at the farm distance (average wind speed, a farm at
// distance 0 taking the receptor's concentration), or the farm's chi/Q
// times the release rate (wind rose).
enum class FarmAir { kScreeningConcentration, kDispersionFactor };

// The arguments of one stack's computation besides the scratch files.
struct StackDoseInput {
  int stackCount = 0;
  int stackNumber = 0;
  DosePoint receptor;  // its travel time, washout factor and chi/Q
  DosePoint meat;
  DosePoint milk;
  DosePoint vegetables;
  FarmAir farmAir = FarmAir::kScreeningConcentration;
  TemperatureDialogue askTemperatures = nullptr;  // a tall stack's farm concentrations (average wind)
  // What the Level 4 computation of this stack has decoded so far, to take
  // again (dose/level4_chain.h); nullptr: decoded for this call alone.
  Level4Decoded* decoded = nullptr;
};

// Computes the doses [mrem/yr] of the stack whose header record in
// _NUCLIDES.TMP is *recordPointer (the nuclides' second reals hold their
// receptor concentrations); on return *recordPointer is the next stack's
// header. Shows "Working..." and "Calculating dose for" each nuclide, reads
// TABLEL4.DAT record 1 and opens the eight tables of the chains; writes the
// path report and the table report lines. A nuclide whose iodine name
// begins "I-" counts in the iodine part with its whole chain. A chain that
// cannot be solved or a dose that is not a finite number ends the run,
// naming the nuclide and the table.
DoseResult ComputeStackDoses(Run& run, const StackDoseInput& input, int* recordPointer);

}  // namespace talven
