// Level 4 with the average wind speed: the wind toward the receptor a
// quarter of the time at the mean wind speed U.
#pragma once

#include "dose/dose_result.h"
#include "dose/plume_operations.h"
#include "run/run_state.h"

namespace talven {

// The Level 4 doses of every stack [mrem/yr] with the mean wind speed. A
// first pass over the stacks has a tall stack's temperatures obtained
// (askTemperatures; a release higher than 2.5 building heights, which
// includes a ground-level release whose building height was never asked)
// and writes each nuclide's receptor concentration Q x chi/Q, chi/Q =
// DispersionFactor(S, x, 0.25, U), as its second real; the stack records
// are written back. A second pass computes each stack's doses
// (ComputeStackDoses) with, for the receptor and each farm at distance d
// (a farm at home taking the receptor distance x, in memory only): the
// washout factor 0.25 / (U d), 0 for a receptor on the stack's building or
// a distance of 0; the travel time d / U / 86400 days; and for the farms
// chi/Q = DispersionFactor(0, d, 0.25, U).
DoseResult ComputeLevel4Doses(Run& run, TemperatureDialogue askTemperatures);

// The washout factor [s/m2] of a point at distance x [m] with the wind
// toward it a fraction f of the time at speed u [m/s]: f / (u x), or 0 at
// distance 0 or, for the receptor, when it is on the stack's building
// (sameBuilding 1). Formed in 4-byte reals; a factor beyond their range (a
// distance near 0) in 8-byte reals.
double WashoutFactor(float f, float u, float x, int sameBuilding);

// The travel time [days] over distance x [m] at speed u [m/s].
float TravelTime(float x, float u);

}  // namespace talven
