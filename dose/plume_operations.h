// The plume model as the level computations use it: on the run's current
// stack (run.problem.stack), with the flow-rate check and, at Level 4, the
// temperatures a tall stack's plume rise needs. The model itself is
// physics/dispersion.h.
#pragma once

#include "physics/dispersion.h"
#include "run/run_state.h"
#include "run/scratch_records.h"

namespace talven {

// The dialogue that obtains the air and stack temperatures of stack
// `stackNumber` (held in *stack) and computes its densities: the program
// passes the temperature dialogue (dialogs/temperatures.h); the level
// computations call it where the model needs plume rise.
using TemperatureDialogue = void (*)(Run& run, int stackNumber, StackRecord* stack);

// The plume model's view of a stack record.
PlumeSource PlumeSourceOf(const StackRecord& stack);

// The flow-rate check: when the current stack's flow rate is zero or
// negative, writes the report lines that say so and sets it to 0.3 m3/s.
// A stack number above 0 is named in the report line ("Stack number N.").
void CheckFlowRate(Run& run, int stackNumber);

// The screening concentration [Ci/m3] of a release q [Ci/s] from the current
// stack, stack `stackNumber` of `stackCount`, at distance x [m], with the
// problem's downwind fraction and mean wind speed. For a same-building
// stack (x > 0) the flow rate is checked first, naming the stack when there
// are several. At Level 4 a tall stack's temperatures are obtained through
// askTemperatures and its plume rise added; Levels 2 and 3 never ask, and
// may pass nullptr.
double ScreeningConcentration(Run& run, TemperatureDialogue askTemperatures, int stackCount, int stackNumber,
                              float q, float x);

// The Level 4 dispersion factor chi/Q [s/m3] of the current stack at
// distance x [m], with the same-building value to apply, the wind toward
// the point a fraction f of the time at speed u [m/s]. With sameBuilding 1
// the flow rate is checked first (without a stack number). The stack's
// temperatures must be known for a tall stack's plume rise.
float DispersionFactor(Run& run, int sameBuilding, float x, float f, float u);

}  // namespace talven
