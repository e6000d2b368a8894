// The nuclide lists of every stack, typed at the keyboard or read from user
// nuclide files, reviewed and stored in "_NUCLIDES.TMP".
#pragma once

#include "driver/run_state.h"

namespace talven {

// Asks the number of stacks and builds each stack's list; sets
// run.problem.stackCount and, when any accepted list holds a nuclide that
// can only be screened at Level 4, run.problem.currentLevel to 4.
void EnterNuclideLists(Run& run);

}  // namespace talven
