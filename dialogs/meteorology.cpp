#include "dialogs/meteorology.h"

#include "driver/screening_loop.h"

namespace talven {

void EnterMeteorology(Run& run) { StopForMissingComputation(run, "The meteorology entry"); }

}  // namespace talven
