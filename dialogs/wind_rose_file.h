// The wind rose and its text file. A wind rose typed at the keyboard is
// saved to a file of its own so that a later call (or a later run) can read
// it back; users may also write such files with an editor.
//
// File layout, line by line, as read:
//   1       title, skipped
//   2..5    column 1 skipped, columns 2-49: source of the data, dates
//           covered, location of the measurements, distance from the wind
//           rose to the facility (48 characters, blank-padded; a
//           control character is read as a blank, a byte beyond ASCII as
//           "?", so that the report prints only text)
//   6       column 1 skipped, columns 2-9: speed units; exactly "meters/s"
//           is meters per second, exactly "miles/hr" miles per hour, any
//           other text knots
//   7       the calm fraction, one free-format number, 0 <= calm < 1
//   8       column heading, skipped
//   9..24   per direction N, NNE, ..., NNW in this order: the direction name
//           (in apostrophes, 'NNE', or bare), the frequency and the speed in
//           the file's units, free format
// Free format: values separated by blanks or a comma; numbers as typed at
// the keyboard; a slash ends the values of a line; two commas in a row
// leave a value out. A line with too few values continues on the next
// line. Lines after the 16th direction line are ignored.
//
// As written after keyboard entry: " WIND ROSE FILE CREATED FROM KEYBOARD.";
// one blank and the four 48-character identification lines; one blank and
// the 8-character units name; the calm as 0.ddE+xx right-justified in 9
// columns; " DIR-FROM  FREQUENCY   SPEED       "; per direction an
// apostrophe, the 3-character name, an apostrophe, 5 blanks, the frequency
// as %9.2E, 3 blanks, the speed as %9.2E. Reading such a file back gives
// the calm to two significant digits and the frequencies and speeds to
// three.
//
// A content error ends the run with a screen that tells what is wrong
// (AbortRun): a calm below 0 or of 1.0 or more gets the calm screen; a
// direction line that cannot be read as a name and two numbers, whose
// frequency is 0.01 or less, whose speed is 0.1 or less or whose name is not
// the direction's gets the DATA line screen with the direction number (1
// for line 9) and the line as typed. A file that ends before its direction
// lines, or whose calm is not a number, gets the DATA line screen too, with
// data line 0 (the fault lies before the first direction line; point 5 of
// the screen names it) and the line where the reading stopped (blank when
// the file ended). A direction line missing at the end of the file is that
// direction's DATA line with a blank text.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "dialogs/user_files.h"
#include "run/run_state.h"

namespace talven {

inline constexpr int kDirectionCount = 16;
inline constexpr size_t kIdentificationLength = 48;
inline constexpr size_t kWindRoseFileNameLength = 40;

// Speed units codes.
inline constexpr int kMetersPerSecond = 1;
inline constexpr int kMilesPerHour = 2;
inline constexpr int kKnots = 3;

// The wind direction table: the 16 directions the wind blows FROM, N first,
// each name 3 characters ("N  ", "NNE", "NE ", ...).
const std::array<std::string, kDirectionCount>& WindDirectionNames();

// One speed unit: its menu line, its name in the file, report and prompts
// (8 characters), the label of the review screen and the factor to m/s.
struct SpeedUnits {
  const char* menuLine;     // "    1) meters/second"
  const char* name;         // "meters/s", "miles/hr", "knots   "
  const char* reviewLabel;  // "meters/s", "miles/hr", " knots  "
  float factor;             // to meters per second
};

// The units of code 1, 2 or 3 (any other code is taken as knots).
const SpeedUnits& UnitsOf(int code);

// The units name without trailing blanks ("knots"), for prompts and the
// report.
std::string UnitsName(int code);

// A wind rose as entered or read, speeds in its own units.
struct WindRose {
  std::array<std::string, 4> identification{
      std::string(kIdentificationLength, ' '), std::string(kIdentificationLength, ' '),
      std::string(kIdentificationLength, ' '), std::string(kIdentificationLength, ' ')};
  int units = kMetersPerSecond;                    // 1 m/s, 2 miles/hr, 3 knots
  float calm = 0.0f;                               // fraction of calm hours, 0 <= calm < 1
  std::array<float, kDirectionCount> frequency{};  // fraction of the time FROM direction k
  std::array<float, kDirectionCount> speed{};      // average speed FROM direction k [units]
};

// Reads the wind rose file `name` into *rose. Returns false when the file
// cannot be opened (nothing is shown); a content error ends the run with
// its screen and does not return.
bool ReadWindRoseFile(Run& run, std::string_view name, WindRose* rose);

// Creates `name` as a new file (it must not exist) and writes the wind rose
// into it; a file that could not be written completely is removed.
FileSave WriteWindRoseFile(const Run& run, std::string_view name, const WindRose& rose);

// The 24 lines of a saved wind rose file, without line ends.
std::array<std::string, 24> WindRoseFileLines(const WindRose& rose);

// The calm as the file holds it: 0.ddE+xx right-justified in 9 columns.
std::string CalmFileText(float calm);

}  // namespace talven
