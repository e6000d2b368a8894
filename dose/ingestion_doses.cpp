/*
 * Turns one nuclide's release into its ingestion dose by way of the air at the vegetable, milk and
 * meat farms. Control runs in a fixed order: farm concentrations, washout factors and travel
 * times, report lines if the table report is on, then the food chain or the remembered dose. The
 * farm step works on the current stack in the run state and changes it for a moment, so that stack
 * must already be loaded. The caller owns the memo, which is overwritten whenever its inputs no
 * longer match.
 */
#include "dose/ingestion_doses.h"

#include <bit>
#include <cstdint>

#include "dose/chain_listing.h"
#include "physics/food_chain.h"
#include "report/debug_reports.h"
#include "run/text_format.h"

namespace talven {

namespace {

std::string Line(std::string_view text) { return Fit(text, 78); }

// The air concentration [Ci/m3] of the nuclide at one farm.
double FarmConcentration(Run& run, const NuclideRecord& nuclide, const StackDoseInput& input,
                         const DosePoint& farm) {
  // The release rate is a 4-byte real; widening the factor first forms the product in 8-byte
  // reals, where it cannot overflow as a 4-byte product could.
  if (input.farmAir == FarmAir::kDispersionFactor) {
    return static_cast<double>(farm.dispersion) * nuclide.releaseRate;
  }
  // This test must come before the call below, since ScreeningConcentration answers a distance of
  // 0 with its floor value and not with the receptor's concentration.
  if (farm.distance == 0.0f) return nuclide.secondReal;
  return ScreeningConcentration(run, input.askTemperatures, input.stackCount, input.stackNumber,
                                nuclide.releaseRate, farm.distance);
}

void WriteTransferFactors(Run& run, const TransferRecord& transfer) {
  if (!DebugReportOn(run, kTableReport)) return;
  WriteDebugLine(run, 7, kTableReport, " ");
  WriteDebugLine(run, 1, kTableReport,
                 Line("    TABLEB2: Transfer factors for element " + Fit(transfer.element, 2)));
  WriteDebugLine(run, 1, kTableReport, " ");
  const struct {
    const char* label;
    float value;
  } rows[] = {{"       VEGETABLE   ", transfer.vegetable},
              {"       DRY FORAGE  ", transfer.dryForage},
              {"       MILK        ", transfer.milk},
              {"       MEAT        ", transfer.meat}};
  for (const auto& row : rows) {
    WriteDebugLine(run, 1, kTableReport, Line(row.label + Printf("%10.2E", row.value) + "  "));
  }
}

// Bits are compared, not values: 0.0 and -0.0 count as different, and a NaN equals the same NaN. A
// needless mismatch costs only a new computation.
bool SameBits(double x, double y) { return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y); }
bool SameBits(float x, float y) { return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y); }

bool SameFarm(const FarmInput& x, const FarmInput& y) {
  return SameBits(x.airConcentration, y.airConcentration) && SameBits(x.washoutFactor, y.washoutFactor) &&
         SameBits(x.travelTime, y.travelTime);
}

// Whether the memo holds the dose of these inputs.
bool Remembers(const IngestionMemo& memo, const DecodedChain& chain, float releaseRate,
               const FarmInputs& farms) {
  // The chain is compared by address. That works because Level4Decoded holds each chain on the
  // heap and hands out the same object every time; an empty memo holds nullptr and so matches no
  // chain.
  return memo.chain == &chain && SameBits(memo.releaseRate, releaseRate) &&
         SameFarm(memo.farms.vegetables, farms.vegetables) && SameFarm(memo.farms.milk, farms.milk) &&
         SameFarm(memo.farms.meat, farms.meat);
}

}  // namespace

double ComputeIngestionDose(Run& run, const DecodedChain& chain, const NuclideRecord& nuclide,
                            const StackDoseInput& input, const Level4Parameters& parameters,
                            IngestionMemo* memo) {
  FarmInputs farms;
  {
    // The farms are never on the receptor's building.
    int32_t& sameBuilding = run.problem.stack.sameBuilding;
    // Only this one field is put back. Anything else ScreeningConcentration changes in the stack,
    // such as temperatures obtained for it, stays.
    const int32_t kept = sameBuilding;
    if (input.farmAir == FarmAir::kScreeningConcentration) sameBuilding = 0;
    farms.vegetables.airConcentration = FarmConcentration(run, nuclide, input, input.vegetables);
    farms.milk.airConcentration = FarmConcentration(run, nuclide, input, input.milk);
    farms.meat.airConcentration = FarmConcentration(run, nuclide, input, input.meat);
    sameBuilding = kept;
  }
  farms.vegetables.washoutFactor = input.vegetables.washoutFactor;
  farms.vegetables.travelTime = input.vegetables.travelTime;
  farms.milk.washoutFactor = input.milk.washoutFactor;
  farms.milk.travelTime = input.milk.travelTime;
  farms.meat.washoutFactor = input.meat.washoutFactor;
  farms.meat.travelTime = input.meat.travelTime;

  if (DebugReportOn(run, kTableReport)) {
    for (const Level4Member& m : chain.members) WriteTransferFactors(run, m.transfer);
    WriteChainListing(
        run, "    TABLEC6: INGESTION dose factors for Nuclide/Daughters, mrem/ci:", chain.ingestionListing);
  }
  // The parameters are not compared, so a memo may serve only calls made under one set of them.
  if (!Remembers(*memo, chain, nuclide.releaseRate, farms)) {
    *memo = {&chain, nuclide.releaseRate, farms,
             IngestionDose(chain.food, nuclide.releaseRate, farms, parameters)};
  }
  return memo->dose;
}

}  // namespace talven
