// Levels 2 and 3: the air concentration of every nuclide at the receptor and
// the doses from the tabulated screening factors.
#pragma once

#include "driver/run_state.h"
#include "driver/screening_loop.h"

namespace talven {

// Runs ComputeScreeningConcentrations and then ComputeScreeningDoses for the
// current level (2 or 3); returns the total and the iodine dose [mrem/yr].
DoseResult ComputeLevelTwoThreeDoses(Run& run);

}  // namespace talven
