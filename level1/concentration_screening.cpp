#include "level1/concentration_screening.h"

namespace talven {

LevelOneResult ScreenLevelOne(Run& run) { StopForMissingComputation(run, "Level 1"); }

}  // namespace talven
