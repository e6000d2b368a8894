// Levels 2 and 3: the air concentration of every nuclide at the receptor and
// the doses from the tabulated screening factors.
#pragma once

#include "run/run_state.h"
#include "dose/dose_result.h"

namespace talven {

// Computes every nuclide's air concentration at its stack's receptor
// [Ci/m3] with the screening plume model and writes it into the nuclide's
// record; writes each stack record back (it carries a flow rate the model
// replaced by 0.3 m3/s).
void ComputeScreeningConcentrations(Run& run);

// The doses of `level` (2 or 3) from the concentrations: each nuclide's
// concentration times its whole-body factor (TABLE2.DAT or TABLE3.DAT),
// and at Level 3 the food dose from the vegetable and milk-and-meat farm
// concentrations with the factors of TABLE7.DAT. Returns the total and the
// part from nuclides whose names begin "I-" [mrem/yr].
DoseResult ComputeScreeningDoses(Run& run, int level);

// Runs ComputeScreeningConcentrations and then ComputeScreeningDoses for the
// current level (2 or 3); returns the total and the iodine dose [mrem/yr].
DoseResult ComputeLevelTwoThreeDoses(Run& run);

}  // namespace talven
