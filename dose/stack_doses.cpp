#include "dose/stack_doses.h"

#include <cmath>
#include <vector>

#include "console/console.h"
#include "data/scratch_files.h"
#include "dose/chain_listing.h"
#include "dose/ingestion_doses.h"
#include "dose/level4_chain.h"
#include "physics/deposition.h"
#include "physics/food_chain.h"
#include "physics/level4_pathways.h"
#include "report/debug_reports.h"
#include "run/text_format.h"

namespace talven {

namespace {

std::string Line(std::string_view text) { return Fit(text, 78); }

std::vector<ListedFactor> Listed(const std::vector<Level4Member>& chain, FactorRecord Level4Member::*record) {
  std::vector<ListedFactor> listed;
  for (const Level4Member& m : chain) listed.push_back({(m.*record).name, (m.*record).value});
  return listed;
}

void WriteReceptorListings(Run& run, const std::vector<Level4Member>& chain) {
  WriteChainListing(run, "    TABLEC5: IMMERSION dose factors for Nuclide/Daughters, mrem/yr per ci/cu m:",
                    Listed(chain, &Level4Member::immersion));
  std::vector<ListedFactor> firstForms;
  for (const Level4Member& m : chain) firstForms.push_back({m.formHeader.name, m.firstForm.factor});
  WriteChainListing(run, "    TABLE21: INHALATION dose factors for Nuclide/Daughters, mrem/ci:", firstForms);
  WriteChainListing(run, "    TABLEC6: GROUND dose factors for Nuclide/Daughters, mrem/yr per ci/sq m:",
                    Listed(chain, &Level4Member::ground));
}

// A dose that is not a finite number is never added or printed.
void CheckDose(Run& run, const NuclideRecord& nuclide, double dose, const char* pathway, Table table) {
  if (std::isfinite(dose)) return;
  StopForDamagedTable(run, InfoOf(table).fileName,
                      Printf("The %s dose of %s is not a finite number.", pathway,
                             std::string(TrimRight(nuclide.name)).c_str()));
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
  const Level4Parameters parameters = ReadLevel4Parameters(run);
  Level4Tables tables(run);
  NuclidesFile nuclides(run);

  DoseResult doses;
  const int count = ReadCount(nuclides, *recordPointer);
  ++*recordPointer;
  for (int i = 0; i < count; ++i, ++*recordPointer) {
    const NuclideRecord nuclide = ReadNuclide(nuclides, *recordPointer);
    ShowText(run, 3, 16, Line("Calculating dose for " + nuclide.name));

    const std::vector<Level4Member> chain = ReadLevel4Chain(run, tables, nuclide);
    WriteReceptorListings(run, chain);
    FormRecord chosenForm = ReadFormRecord(tables.forms, nuclide.index[kIdxForm]);
    chosenForm.factor = CheckedValue(tables.forms, nuclide.index[kIdxForm], chosenForm.factor,
                                     ValueRule::kNotNegative, "inhalation factor", nuclide.name);

    std::vector<PathwayMember> members;
    std::vector<FoodMember> food;
    for (const Level4Member& m : chain) {
      members.push_back(
          {m.name, HalfLifeInDays(m.halfLifeYears), m.immersion.value, m.firstForm.factor, m.ground.value});
      food.push_back({m.name, HalfLifeInDays(m.halfLifeYears), 0, 0, 0, 0, 0});
    }
    if (!Level4ChainIsSolvable(members, parameters) || !FoodChainIsSolvable(food, parameters)) {
      StopForDamagedTable(run, tables.halfLife.FileName(),
                          "The decay chain of " + std::string(TrimRight(nuclide.name)) +
                              " cannot be solved: its half-lives are not all positive and different.");
    }

    ReceptorInput receptor;
    receptor.releaseRate = nuclide.releaseRate;
    // A 4-byte concentration beyond its range (a huge release rate) is
    // formed again in 8-byte reals from the receptor's dispersion factor.
    receptor.concentration = std::isfinite(nuclide.secondReal)
                                 ? static_cast<double>(nuclide.secondReal)
                                 : static_cast<double>(nuclide.releaseRate) * input.receptor.dispersion;
    receptor.washoutFactor = input.receptor.washoutFactor;
    receptor.travelTime = input.receptor.travelTime;
    const ReceptorDoses atReceptor = ReceptorPathwayDoses(members, chosenForm.factor, receptor, parameters);
    const double ingestion = ComputeIngestionDose(run, chain, nuclide, input, parameters);
    CheckDose(run, nuclide, atReceptor.immersion, "immersion", Table::kTableC5);
    CheckDose(run, nuclide, atReceptor.inhalation, "inhalation", Table::kTable21);
    CheckDose(run, nuclide, atReceptor.ground, "ground", Table::kTableC6);
    CheckDose(run, nuclide, ingestion, "ingestion", Table::kTable22);

    const double sum = atReceptor.immersion + atReceptor.inhalation + atReceptor.ground + ingestion;
    doses.r.AddRounded(sum);
    if (IsIodine(nuclide.name)) doses.s.AddRounded(sum);
    WritePathReport(run, nuclide, input.stackNumber, atReceptor, ingestion);
  }
  return doses;
}

}  // namespace talven
