// Stack and site data, asked level by level.
#pragma once

#include <array>

#include "driver/run_state.h"

namespace talven {

// For each stack, asks the site questions the current level needs and that
// have not been answered yet, reports the answers and writes the stack
// records back; at Level 4 asks whether a wind rose is wanted
// (run.problem.windRoseFlag).
void EnterSiteData(Run& run);

}  // namespace talven
