// The picture beside the results file of a wind rose run (FILE.svg): two
// 16-direction polar charts on one A4 landscape page, north up, bearings
// clockwise. On the left the wind rose, each direction's frequency by the
// direction the wind blows FROM (as the report's wind rose table gives it,
// as entered); on the right the total dose of all stacks to the nearest
// receptor in each sector, by the receptor's direction from the stack (the
// sector downwind, as the sector doses give it), the most exposed sector
// (the largest dose) marked. The title names the facility and the date of
// the run.
//
// Each chart is a group (id "wind-rose", "dose-by-sector") whose centre and
// full radius are its data-cx, data-cy and data-radius; each direction is a
// path of class "wedge" (also "most-exposed" for the marked one) with
// data-direction and data-value: a wedge from the centre, 18 degrees wide
// about the direction's bearing, whose radius is data-radius times its
// value over the chart's largest value.
#pragma once

#include <string>

#include "run/run_state.h"

namespace talven {

// Whether the run has a picture to write: a results file, a wind rose and
// the doses of every sector.
bool PictureWanted(const Run& run);

// The picture of the run, as an SVG document.
std::string ResultsPictureSvg(const Run& run);

// Writes the picture into a new file of the working directory under the
// results' picture name; false when it cannot be created or written (a
// file that was made is removed again).
bool WriteResultsPicture(const Run& run);

}  // namespace talven
