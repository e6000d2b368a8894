// Air and stack temperatures and the densities computed from them.
#pragma once

#include <array>

#include "run/run_state.h"

namespace talven {

// For the stack `stackNumber` whose data are in *stack: at Level 4 asks the
// air and stack temperatures that are not yet given (default 55 deg F),
// reports them, and computes the air and stack gas densities; does nothing
// when source and receptor are on the same building. The stack count and
// the level come from run.problem.
void GetTemperatures(Run& run, int stackNumber, StackRecord* stack);

}  // namespace talven
