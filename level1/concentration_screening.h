// Level 1: the choice between concentration and possession limits, and the
// concentration method.
#pragma once

#include "driver/run_state.h"
#include "driver/screening_loop.h"

namespace talven {

// The Level 1 entry point: asks the method, writes its report line and runs
// the concentration or the possession screening. r = s = -1.0 when the
// method was refused.
LevelOneResult ScreenLevelOne(Run& run);

}  // namespace talven
