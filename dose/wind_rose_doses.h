// Level 4 with a wind rose: for each stack the most exposed receptor among
// the nearest receptors of the 16 sectors, the farms placed by the wind,
// the doses of ComputeStackDoses, the NOTES section of the report that says
// where the receptor and the farms are, and for the privileged user the
// doses of the nearest receptor in every sector.
//
// Sector m (1 to 16) is the sector downwind of wind direction m of the wind
// rose: its frequency f_m and speed u_m [m/s] (run.problem.windFrequency and
// windSpeed, as the wind rose entry leaves them) and, per stack, the
// distance d_m to the nearest receptor in it (directionDistance, element m).
// Sector names: S, SSW, SW, WSW, W, WNW, NW, NNW, N, NNE, NE, ENE, E, ESE,
// SE, SSE.
#pragma once

#include <string_view>

#include "dose/dose_result.h"
#include "dose/plume_operations.h"
#include "run/run_state.h"

namespace talven {

// The Level 4 doses [mrem/yr] of every stack with the wind rose:
// - mean wind speed U = sum of f_m u_m; farm sector mf = the first sector
//   with the largest f_m / u_m;
// - per stack (a release higher than 2.5 building heights first has its
//   temperatures obtained through askTemperatures, and its record written
//   back): unless the receptor is on the stack's building, the sector mx of
//   the largest chi/Q_m = DispersionFactor(0, d_m, f_m, u_m), a later sector
//   winning a tie, with the receptor flags set when d_mx is below 3 m or
//   above 500 m; on the building, chi/Q = DispersionFactor(1, x, 0.25, U)
//   and mx stays as an earlier stack left it (the farm sector before any);
// - every farm lies in sector mf at its own distance, or, produced at home,
//   in sector mx at d_mx; its chi/Q, washout factor f / (u d) and travel
//   time d / u / 86400 days are those of its sector;
// - the receptor's concentration Q x chi/Q is each nuclide's second real;
//   its washout factor f_mx / (u_mx d_mx) (0 on the building) and travel
//   time d_mx / u_mx / 86400 days (x / U / 86400 on the building);
// - notes per stack, then the food notes of the last stack.
// With the sector report on, the doses of every sector's nearest receptor
// (path and table reports off meanwhile) go into that report.
DoseResult ComputeWindRoseDoses(Run& run, TemperatureDialogue askTemperatures);

// The name of sector m (1 to 16) as a 3-character cell ("S  ", "SSW").
std::string_view SectorName(int m);

}  // namespace talven
