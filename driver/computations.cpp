// The dialogues and computations the screening loop calls in a real run,
// with the temperature dialogue handed to the Level 4 computations that
// need it.
#include "dialogs/nuclide_entry.h"
#include "dialogs/temperatures.h"
#include "dose/level4_doses.h"
#include "dose/screening_doses.h"
#include "dose/wind_rose_doses.h"
#include "driver/screening_loop.h"
#include "level1/concentration_screening.h"

namespace talven {

namespace {

DoseResult Level4Doses(Run& run) { return ComputeLevel4Doses(run, GetTemperatures); }

DoseResult WindRoseDoses(Run& run) { return ComputeWindRoseDoses(run, GetTemperatures); }

}  // namespace

Computations DefaultComputations() {
  Computations c;
  c.enterNuclides = EnterNuclideLists;
  c.levelOne = ScreenLevelOne;
  c.gatherInputs = GatherLevelInputs;
  c.screeningDoses = ComputeLevelTwoThreeDoses;
  c.level4Doses = Level4Doses;
  c.windRoseDoses = WindRoseDoses;
  return c;
}

}  // namespace talven
