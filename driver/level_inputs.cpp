// The inputs of a Level 2 to 4 pass.
#include "driver/screening_loop.h"

namespace talven {

void GatherLevelInputs(Run& run) { StopForMissingComputation(run, "The site data entry"); }

}  // namespace talven
