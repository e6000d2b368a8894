// Stack and site data, asked level by level.
#pragma once

#include <array>

#include "run/run_state.h"

namespace talven {

// For each stack, asks the site questions the current level needs and that
// have not been answered yet, reports the answers and writes the stack
// records back; at Level 4 asks whether a wind rose is wanted
// (run.problem.windRoseFlag), and with a wind rose asks each stack's
// receptor distances by direction.
void EnterSiteData(Run& run);

// Whether a stack stands in its building's wake: released above ground and
// not higher than 2.5 building heights. Never with the building height not
// given (negative).
bool InBuildingWake(float releaseHeight, float buildingHeight);

}  // namespace talven
