// talven-tables wind-rose-file: a wind rose kept in a spreadsheet (a
// met-station table) turned into the program's wind rose file.
//
// The sheet (tools/tables/spreadsheet.h) has 16 rows of the direction the
// wind blows FROM (N, NNE, ... NNW, or its bearing in degrees, within a
// degree of a multiple of 22.5; in any order) and a row CALM (in any
// case). Columns direction, frequency, speed and unit, named by a header
// row (the frequency's "%" and the speed's unit may stand in their
// headers: "frequency (%)", "speed (knots)") or without a header in that
// order. The frequencies are fractions, percent or counts: percent when the
// frequency's header has "%", else by their sum with the calm (1 +- 0.01
// fractions, 100 +- 1 percent, anything else counts). They are normalised
// with the calm to fractions of the whole, rounded to 4 decimals so that
// the 17 values written sum to exactly 1. The speeds are kept in their unit
// (m/s, mph or knots, one for all rows), which the file names for the
// program to convert as it does.
//
// Refused, with a message naming the row: a direction given twice, a
// missing direction or CALM row, a frequency that is negative or not a
// number, a speed that is not a number, all frequencies 0. And, with a
// message naming the sectors and what the user may do: a direction whose
// frequency comes out at 0.01 or less, or whose speed is 0.1 or less (in
// its unit or in m/s), which the program does not read; so the tool never
// writes a file the program would stop on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace talven {

struct WindRoseSheet {
  std::vector<std::string> errors;  // nothing is written when there is one
  std::vector<std::string> notes;   // how the sheet was read and normalised
  std::string windRoseFile;         // the program's wind rose file
};

// Reads the sheet `text` (named `inputName` in the file and the messages).
WindRoseSheet ReadWindRoseSheet(std::string_view text, std::string_view inputName);

}  // namespace talven
