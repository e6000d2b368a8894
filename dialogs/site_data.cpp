#include "dialogs/site_data.h"

#include "driver/screening_loop.h"

namespace talven {

void EnterSiteData(Run& run) { StopForMissingComputation(run, "The site data entry"); }

}  // namespace talven
