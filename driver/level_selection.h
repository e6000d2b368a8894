// The one place where the next screening level is chosen. Levels only go
// up: Level 1 can only be the first level of a run; after Level 4 the only
// step left is to add a wind rose.
#pragma once

#include "run/run_state.h"

namespace talven {

// Before the first pass (*currentLevel 0) chooses the first level; after a
// pass offers a higher one. *goOn becomes 1 to run another pass, 0 to end.
void SelectLevel(Run& run, int* goOn, int* windRoseFlag, int* currentLevel);

}  // namespace talven
