// Level 1 by annual possession limits: the user types the quantity of each
// nuclide held per year and its physical form (G gaseous, L liquid or
// powder, S solid or capsule; a liquid or solid that boils below or is
// exposed above 212 deg F counts as a gas). The quantity is compared with
// the limit of the effective form in XMPTPOS.DAT (20-byte records: name(8),
// limits for G, L, S [Ci/yr], found by index number 15). A record number
// outside the file, or a limit that is not a positive number, is a damaged
// table and ends the run.
//
// While this method runs, each nuclide record holds the quantity [Ci/yr]
// in its second real, the declared form's character code as a real (71.0,
// 76.0, 83.0) in its release rate and the effective form's code in index
// number 1.
#pragma once

#include "run/result_sum.h"
#include "run/run_state.h"

namespace talven {

// Level 1 by possession. Sets *r to the sum over all nuclides of all stacks
// of quantity / limit of the effective form and *s to the same over the
// nuclides whose names begin "I-" (no scaling); both -1.0 when the method is
// refused (a receptor within 10 meters or food produced within 100 meters
// of a release point), 0.0 when there are no stacks.
void ScreenByPossession(Run& run, ResultSum* r, ResultSum* s);

}  // namespace talven
