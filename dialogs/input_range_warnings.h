// The notes' list of inputs outside their normal range and of nuclides that
// use an inhalation form other than the default one.
#pragma once

#include "run/run_state.h"

namespace talven {

// Writes the "Input parameters outside the "normal" range:" section: every
// unusual-input flag that is set, then every non-default inhalation form,
// or "None.".
void ReportUnusualInputs(Run& run);

}  // namespace talven
