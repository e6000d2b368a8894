// The inputs of a Level 2 to 4 pass.
#include "dialogs/farm_distances.h"
#include "dialogs/meteorology.h"
#include "dialogs/release_rates.h"
#include "dialogs/site_data.h"
#include "driver/screening_loop.h"

namespace talven {

void GatherLevelInputs(Run& run) {
  ProblemState& p = run.problem;
  if (p.unitsAnswer[0] == 'X') EnterReleaseRates(run);
  EnterSiteData(run);
  EnterMeteorology(run);
  if (p.currentLevel == 3 || p.currentLevel == 4) EnterFarmDistances(run);
}

}  // namespace talven
