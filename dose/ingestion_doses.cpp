#include "dose/ingestion_doses.h"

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
  if (input.farmAir == FarmAir::kDispersionFactor) {
    return static_cast<double>(farm.dispersion) * nuclide.releaseRate;
  }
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

}  // namespace

double ComputeIngestionDose(Run& run, const DecodedChain& chain, const NuclideRecord& nuclide,
                            const StackDoseInput& input, const Level4Parameters& parameters) {
  FarmInputs farms;
  {
    // The farms are never on the receptor's building.
    int32_t& sameBuilding = run.problem.stack.sameBuilding;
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
  return IngestionDose(chain.food, nuclide.releaseRate, farms, parameters);
}

}  // namespace talven
