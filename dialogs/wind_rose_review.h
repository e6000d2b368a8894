// The review of a wind rose before it is used: one screen with the calm and
// the 16 directions, on which the user may change any value, and which does
// not let the wind rose go while calm plus frequencies are not within 0.99
// to 1.01.
#pragma once

#include "dialogs/wind_rose_file.h"
#include "run/run_state.h"

namespace talven {

// The sum the review checks: calm plus the 16 frequencies, in single
// precision in that order.
float WindRoseSum(const WindRose& rose);

// Whether the sum is within 0.99 to 1.01 (both included).
bool WindRoseSumInLimits(float sum);

// Shows the wind rose and lets the user correct it until it is accepted
// with its sum within limits. Returns true when the user asked to change
// anything (even if the value typed was the old one).
bool ReviewWindRose(Run& run, WindRose* rose);

}  // namespace talven
