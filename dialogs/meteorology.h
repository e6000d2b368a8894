// The mean wind speed, or a wind rose from the keyboard or a file.
#pragma once

#include <array>

#include "driver/run_state.h"

namespace talven {

// Without a wind rose asks the mean wind speed once per run; with one,
// runs the wind rose dialogue, its review, saving and report section, and
// leaves run.problem.windFrequency / windSpeed converted for the dose
// computations.
void EnterMeteorology(Run& run);

}  // namespace talven
