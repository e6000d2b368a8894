// The dialogues and computations the screening loop calls in a real run.
#include "dialogs/nuclide_entry.h"
#include "dose/screening_doses.h"
#include "driver/screening_loop.h"
#include "level1/concentration_screening.h"

namespace talven {

namespace {

DoseResult Level4DosesUnavailable(Run& run) { StopForMissingComputation(run, "Level 4 doses"); }

}  // namespace

Computations DefaultComputations() {
  Computations c;
  c.enterNuclides = EnterNuclideLists;
  c.levelOne = ScreenLevelOne;
  c.gatherInputs = GatherLevelInputs;
  c.screeningDoses = ComputeLevelTwoThreeDoses;
  c.level4Doses = Level4DosesUnavailable;
  c.windRoseDoses = Level4DosesUnavailable;
  return c;
}

}  // namespace talven
