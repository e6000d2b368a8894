// The dialogues and computations the screening loop calls in a real run.
#include "console/console.h"
#include "driver/screening_loop.h"

namespace talven {

namespace {

void EnterNuclidesUnavailable(Run& run) { StopForMissingComputation(run, "The nuclide list entry"); }

LevelOneResult LevelOneUnavailable(Run& run) { StopForMissingComputation(run, "Level 1"); }

DoseResult ScreeningDosesUnavailable(Run& run) {
  StopForMissingComputation(run, run.problem.currentLevel == 2 ? "Level 2 doses" : "Level 3 doses");
}

DoseResult Level4DosesUnavailable(Run& run) { StopForMissingComputation(run, "Level 4 doses"); }

}  // namespace

void GatherLevelInputs(Run& run) { StopForMissingComputation(run, "The site data entry"); }

Computations DefaultComputations() {
  Computations c;
  c.enterNuclides = EnterNuclidesUnavailable;
  c.levelOne = LevelOneUnavailable;
  c.gatherInputs = GatherLevelInputs;
  c.screeningDoses = ScreeningDosesUnavailable;
  c.level4Doses = Level4DosesUnavailable;
  c.windRoseDoses = Level4DosesUnavailable;
  return c;
}

}  // namespace talven
