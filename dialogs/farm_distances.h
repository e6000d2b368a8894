// Distances from every stack to the farms that produce the food.
#pragma once

#include <array>

#include "driver/run_state.h"

namespace talven {

// At Levels 3 and 4 asks, for every stack, the farm distances that are
// still missing, checks the Level 4 milk and meat farms against the Level 3
// milk-and-meat farm, stores and reports them.
void EnterFarmDistances(Run& run);

}  // namespace talven
