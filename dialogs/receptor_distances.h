// Distances to the nearest receptor in the 16 directions around a stack.
//
// Element k (1..16) of a distance array lies downwind of wind direction k
// of the wind rose and is named by the direction opposite to it: "S",
// "SSW", ..., "SSE" (S first). The keyboard entry, the review and the
// report go clockwise from north instead: position p shows element
// (p + 7) mod 16 + 1, so N, NNE, ..., SSE, S, ..., NNW.
//
// Stack distance file: a text file of 18 lines. Lines 1 and 2 are titles
// (skipped when read); line 2 + k holds element k as the name in
// apostrophes and the distance in meters, in free format (blanks or a
// comma between the values, a name without blanks may stand without
// apostrophes, a line with too few values goes on on the next line). A
// saved file has the lines " STACK DISTANCES FILE CREATED FROM KEYBOARD.",
// " DIR  DISTANCE" and then, for example, "'S  ' 1.50E+02" (%9.2E).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "run/run_state.h"

namespace talven {

// Asks (keyboard or stack distance file) the 16 receptor distances of the
// stack, reviews, saves and reports them; *distances is in the receptor
// direction order (S first). Sets the stack file distance flags for
// distances below 3 m or above 500 m. A wrong line in a stack distance
// file ends the run.
void EnterReceptorDistances(Run& run, int stackNumber, std::array<float, 16>* distances);

// The 3-character name of element k (1..16): "S  ", "SSW", ...
std::string_view ReceptorDirectionName(int element);

// The element shown at position p (1..16) of the screens and the report.
int ElementAtPosition(int position);

// Outcome of reading a stack distance file.
struct DistanceFileRead {
  bool ok = false;
  int badLine = 0;       // the data line (1..16) that is wrong
  std::string lineText;  // the text of the last file line read for it
};

// Reads the 16 distances of a stack distance file's text into *distances.
DistanceFileRead ReadDistanceFile(std::string_view text, std::array<float, 16>* distances);

// The text of a stack distance file holding the 16 distances.
std::string DistanceFileText(const std::array<float, 16>& distances);

}  // namespace talven
