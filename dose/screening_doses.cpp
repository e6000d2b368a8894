#include "dose/screening_doses.h"

namespace talven {

DoseResult ComputeLevelTwoThreeDoses(Run& run) {
  StopForMissingComputation(run, run.problem.currentLevel == 2 ? "Level 2 doses" : "Level 3 doses");
}

}  // namespace talven
