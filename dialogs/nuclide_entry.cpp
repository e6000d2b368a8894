#include "dialogs/nuclide_entry.h"

#include "driver/screening_loop.h"

namespace talven {

void EnterNuclideLists(Run& run) { StopForMissingComputation(run, "The nuclide list entry"); }

}  // namespace talven
