// Release rates of every nuclide of every stack.
#pragma once

#include <array>

#include "run/run_state.h"

namespace talven {

// Asks every nuclide's release rate (curies per year or per second, as the
// user chooses), stores it in curies per second in "_NUCLIDES.TMP" and
// writes each stack's table into the report; the first character of
// run.problem.unitsAnswer becomes "Y" or "S".
void EnterReleaseRates(Run& run);

}  // namespace talven
