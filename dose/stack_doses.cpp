#include "dose/stack_doses.h"

#include <cmath>
#include <vector>

#include "console/console.h"
#include "data/scratch_files.h"
#include "dose/chain_listing.h"
#include "dose/ingestion_doses.h"
#include "dose/level4_chain.h"
#include "physics/decay_chain.h"
#include "physics/deposition.h"
#include "physics/food_chain.h"
#include "physics/level4_pathways.h"
#include "report/debug_reports.h"
#include "report/results_file.h"
#include "run/text_format.h"

namespace talven {

namespace {

std::string Line(std::string_view text) { return Fit(text, 78); }

void WriteReceptorListings(Run& run, const DecodedChain& chain) {
  WriteChainListing(run, "    TABLEC5: IMMERSION dose factors for Nuclide/Daughters, mrem/yr per ci/cu m:",
                    chain.immersionListing);
  WriteChainListing(
      run, "    TABLE21: INHALATION dose factors for Nuclide/Daughters, mrem/ci:", chain.inhalationListing);
  WriteChainListing(run, "    TABLEC6: GROUND dose factors for Nuclide/Daughters, mrem/yr per ci/sq m:",
                    chain.groundListing);
}

std::string Named(std::string_view name) { return std::string(TrimRight(name)); }

// A number of a stop message ("beyond the range of numbers" for one that is
// not a number, which no screen or report shows).
std::string Value(double value) {
  return std::isfinite(value) ? Printf("%.2E", value) : std::string("beyond the range of numbers");
}

enum class Pathway { kImmersion, kInhalation, kGround, kIngestion, kAll };

// A dose that is not a finite number is never added or printed. Every
// value of the tables was checked as it was read, so it is the arithmetic
// that the answers and the parameters took beyond its range: the run ends
// naming the nuclide, the pathway and what entered it, not a table.
void CheckDose(Run& run, const NuclideRecord& nuclide, double dose, Pathway pathway,
               const StackDoseInput& input, double concentration) {
  if (std::isfinite(dose)) return;
  static constexpr const char* kNames[] = {"immersion", "inhalation", "ground", "ingestion", "total"};
  static constexpr const char* kFromTables[] = {
      "the immersion factors of TABLEC5.DAT",
      "the inhalation factors of TABLE21.DAT and BREATH of TABLEL4.DAT",
      "the ground factors of TABLEC6.DAT and RAINRT, VDEPI, VDEPP, RMCONR and DEPTIM of TABLEL4.DAT",
      "the transfer factors of TABLEB2.DAT, the ingestion factors of TABLE22.DAT and the food-chain "
      "parameters "
      "of TABLEL4.DAT",
      "the four pathways"};
  const size_t p = static_cast<size_t>(pathway);
  const std::string answers =
      pathway == Pathway::kIngestion
          ? "the farms at " + Value(input.vegetables.distance) + ", " + Value(input.milk.distance) + " and " +
                Value(input.meat.distance) + " m (vegetables, milk, meat)"
          : "the receptor at " + Value(input.receptor.distance) + " m (air concentration " +
                Value(concentration) + " Ci/m3, washout factor " + Value(input.receptor.washoutFactor) +
                " s/m2)";
  StopWithMessages(run, {"*** The " + std::string(kNames[p]) + " dose of " + Named(nuclide.name) +
                             " is beyond the range of numbers and cannot be computed.",
                         "*** It comes from the release rate (" + Value(nuclide.releaseRate) + " Ci/s), " +
                             answers + " and " + kFromTables[p] + "."});
}

// A chain the model cannot solve (SolveChain would divide by 0) ends the
// run naming why: two members with the same half-life (HALFLIFE.DAT), or a
// removal constant, RMCONR on the ground or 0.693 / TWEATH on plants, so
// large against the members' decay constants that their removal constants
// come out equal (a value of TABLEL4.DAT that may be meant, but is beyond
// what the arithmetic can tell apart).
[[noreturn]] void StopForUnsolvableChain(Run& run, const NuclideRecord& nuclide, const Level4Tables& tables,
                                         const std::vector<Level4Member>& chain, const Level4Parameters& p) {
  const int n = static_cast<int>(chain.size());
  ChainVector lambda{}, ground{}, plants{};
  for (int m = 0; m < n && m < kMaxChainLength; ++m) {
    lambda[m] = DecayConstant(HalfLifeInDays(chain[m].halfLifeYears));
    ground[m] = lambda[m] + p.rmconr;
    plants[m] = lambda[m] + WeatheringConstant(p);
  }
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (lambda[i] != lambda[j]) continue;
      StopForDamagedTable(run, tables.halfLife.FileName(),
                          "The chain of " + Named(nuclide.name) + " holds " + Named(chain[i].name) + " and " +
                              Named(chain[j].name) + " with the same half-life (" +
                              Value(chain[i].halfLifeYears) + " years): it cannot be solved.");
    }
  }
  std::string parameter = "RMCONR = " + Value(static_cast<double>(p.rmconr) * kDaysPerYear) + " per year";
  std::string constants = "on the ground (decay constant + RMCONR)";
  if (ChainIsSolvable(n, lambda, ground)) {
    parameter = "TWEATH = " + Value(p.tweath) + " days";
    constants = "on plants (decay constant + 0.693 / TWEATH)";
  }
  StopWithMessages(run, {"*** The decay chain of " + Named(nuclide.name) + " cannot be solved with " +
                             parameter + " (TABLEL4.DAT).",
                         "*** The removal constants of its members " + constants + " come out equal."});
}

void WritePathReport(Run& run, const NuclideRecord& nuclide, int stackNumber, const ReceptorDoses& receptor,
                     double ingestion) {
  if (!DebugReportOn(run, kPathReport)) return;
  WriteDebugLine(run, 22, kPathReport, " ");
  WriteDebugLine(run, 1, kPathReport,
                 Line("    Doses for nuclide " + nuclide.name + "  Stack " + Printf("%2d", stackNumber) +
                      ", mrem/year"));
  WriteDebugLine(run, 1, kPathReport, " ");
  WriteDebugLine(run, 1, kPathReport, Line("       INHALATION  INGESTION   IMMERSION   GROUND"));
  WriteDebugLine(run, 1, kPathReport, Line("       ----------  ---------   ---------   ---------"));
  WriteDebugLine(
      run, 1, kPathReport,
      Line("      " + Printf("%10.3E", receptor.inhalation) + "  " + Printf("%10.3E", ingestion) + "  " +
           Printf("%10.3E", receptor.immersion) + "  " + Printf("%10.3E", receptor.ground) + "  "));
}

}  // namespace

DoseResult ComputeStackDoses(Run& run, const StackDoseInput& input, int* recordPointer) {
  ClearScreen(run);
  ShowText(run, 3, 3, "Working...");
  Level4Decoded forThisCall;
  Level4Decoded& decoded = input.decoded != nullptr ? *input.decoded : forThisCall;
  const Level4Parameters& parameters = decoded.Parameters(run);
  Level4Tables tables(run);
  NuclidesFile nuclides(run);

  DoseResult doses;
  const int count = ReadCount(nuclides, *recordPointer);
  ++*recordPointer;
  const RecordBlock records = nuclides.ReadBlock(*recordPointer, count);
  for (int i = 0; i < count; ++i, ++*recordPointer) {
    const NuclideRecord nuclide = BlockNuclide(records, *recordPointer);
    ShowText(run, 3, 16, Line("Calculating dose for " + nuclide.name));

    const DecodedChain& chain = decoded.Chain(run, tables, nuclide, parameters);
    WriteReceptorListings(run, chain);
    const float chosenForm = decoded.ChosenFormFactor(tables, nuclide);
    if (!chain.solvable) StopForUnsolvableChain(run, nuclide, tables, chain.members, parameters);

    ReceptorInput receptor;
    receptor.releaseRate = nuclide.releaseRate;
    // A 4-byte concentration beyond its range (a huge release rate) is
    // formed again in 8-byte reals from the receptor's dispersion factor.
    receptor.concentration = std::isfinite(nuclide.secondReal)
                                 ? static_cast<double>(nuclide.secondReal)
                                 : static_cast<double>(nuclide.releaseRate) * input.receptor.dispersion;
    receptor.washoutFactor = input.receptor.washoutFactor;
    receptor.travelTime = input.receptor.travelTime;
    const ReceptorDoses atReceptor = ReceptorPathwayDoses(chain.receptor, chosenForm, receptor, parameters);
    const double ingestion =
        ComputeIngestionDose(run, chain, nuclide, input, parameters, &decoded.Ingestion(*recordPointer));
    const double c = receptor.concentration;
    CheckDose(run, nuclide, atReceptor.immersion, Pathway::kImmersion, input, c);
    CheckDose(run, nuclide, atReceptor.inhalation, Pathway::kInhalation, input, c);
    CheckDose(run, nuclide, atReceptor.ground, Pathway::kGround, input, c);
    CheckDose(run, nuclide, ingestion, Pathway::kIngestion, input, c);

    const double sum = atReceptor.immersion + atReceptor.inhalation + atReceptor.ground + ingestion;
    CheckDose(run, nuclide, sum, Pathway::kAll, input, c);
    doses.r.AddRounded(sum);
    if (IsIodine(nuclide.name)) doses.s.AddRounded(sum);
    WritePathReport(run, nuclide, input.stackNumber, atReceptor, ingestion);
    AddLevelFourResult(run, input.stackNumber, nuclide.name, atReceptor.immersion, atReceptor.inhalation,
                       atReceptor.ground, ingestion, sum);
  }
  return doses;
}

}  // namespace talven
