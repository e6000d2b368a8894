#include "dialogs/release_rates.h"

#include "driver/screening_loop.h"

namespace talven {

void EnterReleaseRates(Run& run) { StopForMissingComputation(run, "The release rate entry"); }

}  // namespace talven
