// Distances to the nearest receptor in the 16 directions around a stack.
#pragma once

#include <array>

#include "driver/run_state.h"

namespace talven {

// Asks (keyboard or stack distance file) the 16 receptor distances of the
// stack, reviews, saves and reports them; *distances is in the receptor
// direction order (S first).
void EnterReceptorDistances(Run& run, int stackNumber, std::array<float, 16>* distances);

}  // namespace talven
