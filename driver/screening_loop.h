// The main program's run: start-up, nuclide entry, the screening passes
// (one per level visited) with their headings, results and verdicts, and the
// final verdict.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dose/dose_result.h"
#include "level1/concentration_screening.h"
#include "run/run_state.h"

namespace talven {

// The dialogues and computations the screening loop calls. The program uses
// DefaultComputations(); tests may put their own in its place.
struct Computations {
  void (*enterNuclides)(Run& run);       // nuclide lists; sets stackCount, may set currentLevel to 4
  LevelOneResult (*levelOne)(Run& run);  // Level 1 screening
  void (*gatherInputs)(Run& run);        // the inputs of a Level 2 to 4 pass
  DoseResult (*screeningDoses)(Run& run);  // Levels 2 and 3
  DoseResult (*level4Doses)(Run& run);     // Level 4 with a mean wind speed
  DoseResult (*windRoseDoses)(Run& run);   // Level 4 with a wind rose
};

Computations DefaultComputations();

// The inputs of a Level 2 to 4 pass: release rates once per run, stack and
// site data, meteorology, and at Levels 3 and 4 the farm distances.
void GatherLevelInputs(Run& run);

// The results file of a run (--results), created by the caller: the open
// file and its name as given, and the name of the picture beside it.
struct ResultsOutput {
  std::FILE* file = nullptr;  // null: no results file
  std::string fileName;
  std::string pictureName;
};

// One whole run, from the introductory screen to the closed report, on the
// given console and working directory, with the reference tables read from
// `tableDir` (a missing table's message adds `tableFolderNote`). With a
// results file, its rows are written as the results are computed and the
// file is closed (by the run) as the report is; after a wind rose pass the
// picture is written beside it. Returns the exit status: 0 after a normal
// end, non-zero when the run stopped early or the report, the results file
// or the picture could not be written.
int RunProgram(Terminal& terminal, const std::filesystem::path& workDir,
               const std::filesystem::path& tableDir, const RunDate& date, const Settings& settings,
               const Computations& computations = DefaultComputations(),
               const std::vector<std::string>& tableFolderNote = {}, const ResultsOutput& results = {});

// The same with the reference tables in the working directory.
int RunProgram(Terminal& terminal, const std::filesystem::path& workDir, const RunDate& date,
               const Settings& settings, const Computations& computations = DefaultComputations());

// The run date from a clock reading: the hour on a 12-hour clock without
// AM or PM (13..23 become 1..11; 0 and 12 stay).
RunDate ClockDate(int year, int month, int day, int hour, int minute);

}  // namespace talven
