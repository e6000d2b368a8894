// The Level 4 ingestion dose of one nuclide of one stack: the air
// concentration at the vegetable, milk and meat farms, the food chain of
// physics/food_chain.h along the nuclide's decay chain, and the table
// report lines of the transfer factors and ingestion factors it reads.
#pragma once

#include <vector>

#include "dose/level4_chain.h"
#include "dose/stack_doses.h"
#include "physics/level4_parameters.h"
#include "run/run_state.h"
#include "run/scratch_records.h"

namespace talven {

// The ingestion dose [mrem/yr] of `nuclide` (release rate Q, receptor
// concentration C in its second real) with its decoded chain. Farm air
// concentrations: with FarmAir::kScreeningConcentration the screening
// concentration at each farm's distance, with the current stack's
// same-building flag taken as 0 (restored after), or C for a farm at
// distance 0; with FarmAir::kDispersionFactor the farm's chi/Q times Q.
// The farm concentrations are formed, and the table report lines written,
// at every call; the food chain is computed only when *memo holds no dose
// of the same chain, release rate and farms (air concentrations, washout
// factors, travel times, compared to the bit), and its dose is kept there.
double ComputeIngestionDose(Run& run, const DecodedChain& chain, const NuclideRecord& nuclide,
                            const StackDoseInput& input, const Level4Parameters& parameters,
                            IngestionMemo* memo);

}  // namespace talven
