// The meteorology of Levels 2 to 4: one mean wind speed, or a wind rose
// from the keyboard or a file.
#pragma once

#include <array>

#include "dialogs/wind_rose_file.h"
#include "run/run_state.h"

namespace talven {

// Without a wind rose asks the mean wind speed once per run; with one,
// runs the wind rose dialogue, its review, saving and report section, and
// leaves run.problem.windFrequency / windSpeed converted for the dose
// computations.
void EnterMeteorology(Run& run);

// The mean wind speed dialogue (default 2.0 m/s, its limits, flags and
// report lines); sets run.problem.meanWindSpeed.
void EnterMeanWindSpeed(Run& run);

// The wind rose dialogue: from a file or the keyboard, reviewed, saved when
// typed, reported, then converted into run.problem.windFrequency (divided by
// 1 - calm) and windSpeed (m/s), setting the wind rose frequency and speed
// flags from the final values.
void EnterWindRose(Run& run);

// The frequency question of direction entry: prompt at row 17, more than
// 0.01, LOW below 0.02 and HIGH above 0.2 asked at row 19. Returns the
// value; `current` is what a lone slash keeps.
float AskWindFrequency(Run& run, float current);

// The speed question of direction entry in the given units: prompt at row
// 17, more than 0.1 in those units, LOW below 1.0 and HIGH above 8.0 m/s
// asked at row 19. Returns the value in the given units.
float AskWindSpeed(Run& run, int units, float current);

// The percentage calm question at `row` (rows from row + 1 are cleared
// after the answer): at least 0 and less than 1.0. Returns the fraction.
float AskCalm(Run& run, int row, float current);

// The wind rose section of the report: identification, calm and the 16
// directions as entered; `fileName` is the file read or written.
void ReportWindRose(Run& run, const WindRose& rose, std::string_view fileName, bool modified);

// Converts an accepted wind rose for the dose computations (speeds to m/s,
// frequencies divided by 1 - calm) into the problem state, setting the
// wind rose frequency and speed flags.
void UseWindRose(Run& run, const WindRose& rose);

}  // namespace talven
