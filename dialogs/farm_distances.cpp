#include "dialogs/farm_distances.h"

#include "driver/screening_loop.h"

namespace talven {

void EnterFarmDistances(Run& run) { StopForMissingComputation(run, "The farm distance entry"); }

}  // namespace talven
