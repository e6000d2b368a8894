/*
 * Runs the stacks through ComputeStackDoses once for the report's totals and, when the sector
 * report or a results file wants them, 16 more times, once per sector. In each pass a stack record
 * is loaded into run.problem.stack, the farms are placed from it, the receptor's concentrations
 * are written into the nuclide scratch file, and ComputeStackDoses reads them back from there.
 * That order matters, because the later steps take their input from the shared run state and the
 * scratch records. The sector passes overwrite those concentrations, so they come after the main
 * pass and its notes. One set of decoded tables serves all the passes.
 */
#include "dose/wind_rose_doses.h"

#include <array>
#include <vector>

#include "data/reference_tables.h"
#include "data/scratch_files.h"
#include "dose/level4_chain.h"
#include "dose/level4_doses.h"
#include "dose/stack_doses.h"
#include "report/debug_reports.h"
#include "report/number_text.h"
#include "report/report_file.h"
#include "report/results_file.h"
#include "run/text_format.h"

namespace talven {

namespace {

constexpr int kSectors = 16;
// Three characters a sector, padded with blanks, so that a name is found by position: sector 5
// starts at offset 12 and reads "W  ".
constexpr std::string_view kSectorNames = "S  SSWSW WSWW  WNWNW NNWN  NNENE ENEE  ESESE SSE";
constexpr float kSameBuildingFraction = 0.25f;  // wind toward a receptor on the building
constexpr float kCloseReceptor = 3.0f;          // [m]
constexpr float kFarReceptor = 500.0f;          // [m]

std::string Line(std::string_view text) { return Fit(text, 78); }

// The wind rose as the run holds it; element m - 1 is sector m.
struct WindRose {
  std::array<float, kSectors> f{};  // fraction of the time toward the sector
  std::array<float, kSectors> u{};  // [m/s]
  float meanSpeed = 0;              // U = sum of f u
  int farmSector = 1;               // mf: the first largest f / u
};

WindRose RoseOf(const ProblemState& p) {
  WindRose rose;
  rose.f = p.windFrequency;
  rose.u = p.windSpeed;
  // The sum is not divided by the total frequency, so it is a mean speed only as far as the 16
  // fractions add up to 1.
  for (int m = 0; m < kSectors; ++m) rose.meanSpeed += rose.f[m] * rose.u[m];
  // A slow wind can outweigh a frequent one: f = 0.10 at 5 m/s gives 0.02, while f = 0.06 at 2 m/s
  // gives 0.03 and takes the farm sector.
  float largest = rose.f[0] / rose.u[0];
  for (int m = 1; m < kSectors; ++m) {
    const float ratio = rose.f[m] / rose.u[m];
    // The strict comparison keeps the first of equal ratios, the opposite of the tie rule for the
    // receptor sector in ComputeWindRoseDoses.
    if (ratio > largest) {
      largest = ratio;
      rose.farmSector = m + 1;
    }
  }
  return rose;
}

// One farm of the wind-rose run and the sector it lies in.
struct RoseFarm {
  DosePoint point;
  int sector = 1;
};

// Reads run.problem.stack, so the caller must have loaded the stack first. A farm at home shares
// the place of the receptor of sector mx and its own distance is ignored: with mx = 7 and 120 m in
// directionDistance[6], it lies in sector 7 at 120 m.
RoseFarm PlaceFarm(Run& run, const WindRose& rose, float distance, int32_t home, int mx) {
  const StackRecord& stack = run.problem.stack;
  RoseFarm farm;
  farm.sector = home == 1 ? mx : rose.farmSector;
  farm.point.distance = home == 1 ? stack.directionDistance[mx - 1] : distance;
  const float f = rose.f[farm.sector - 1];
  const float u = rose.u[farm.sector - 1];
  farm.point.dispersion = DispersionFactor(run, 0, farm.point.distance, f, u);
  farm.point.washoutFactor = WashoutFactor(f, u, farm.point.distance, 0);
  farm.point.travelTime = TravelTime(farm.point.distance, u);
  return farm;
}

struct RoseFarms {
  RoseFarm meat, milk, vegetables;
};

RoseFarms PlaceFarms(Run& run, const WindRose& rose, int mx) {
  const StackRecord& s = run.problem.stack;
  // The values are matched to the members by position, so the order meat, milk, vegetables must
  // stay that of RoseFarms.
  return {PlaceFarm(run, rose, s.meatFarmDistance, s.meatFarmHome, mx),
          PlaceFarm(run, rose, s.milkFarmDistance, s.milkFarmHome, mx),
          PlaceFarm(run, rose, s.vegetableFarmDistance, s.vegetableFarmHome, mx)};
}

// Writes chi/Q x Q of every nuclide of the stack as its second real.
void WriteConcentrations(NuclidesFile& nuclides, const StackNuclides& s, float dispersion) {
  RewriteNuclides(nuclides, s.header + 1, s.count, [dispersion](NuclideRecord& nuclide) {
    // The product is kept as a 4-byte real and may overflow to infinity; ComputeStackDoses then
    // forms it again from the receptor's dispersion factor, which must therefore be the same
    // factor as the one used here.
    nuclide.secondReal = nuclide.releaseRate * dispersion;
  });
}

// Fills in all but the receptor, which the callers set themselves because it differs between the
// main pass and the sector passes. The farms carry their own chi/Q, hence kDispersionFactor.
StackDoseInput InputFor(int stackCount, int stackNumber, const RoseFarms& farms, TemperatureDialogue ask,
                        Level4Decoded* decoded) {
  StackDoseInput input;
  input.decoded = decoded;
  input.stackCount = stackCount;
  input.stackNumber = stackNumber;
  input.meat = farms.meat.point;
  input.milk = farms.milk.point;
  input.vegetables = farms.vegetables.point;
  input.farmAir = FarmAir::kDispersionFactor;
  input.askTemperatures = ask;
  return input;
}

std::string SectorText(int m) { return std::string(TrimRight(SectorName(m))); }

void WriteStackNotes(Run& run, int stackCount, int stackNumber, bool onBuilding, float distance, int mx) {
  const std::string ofStack = stackCount > 1 ? "  Stack " + Digits(stackNumber) + "." : std::string();
  WriteReportLine(run, 3, " ");
  if (!onBuilding) {
    WriteReportLine(run, 2, Line("        The receptor exposed to the highest concentration is located "));
    WriteReportLine(run, 1,
                    Line("        " + FormatNumber(distance, 0) + " meters from the source in the " +
                         SectorText(mx) + " sector." + ofStack));
    return;
  }
  WriteReportLine(run, 2, Line("        The receptor is located on the building "));
  WriteReportLine(run, 1,
                  Line("        " + FormatNumber(distance, 0) + " meters from the source." +
                       (stackCount > 1 ? " Stack " + Digits(stackNumber) + "." : std::string())));
}

void WriteFoodNote(Run& run, std::string_view food, int32_t home, const RoseFarm& farm) {
  WriteReportLine(run, 3, " ");
  if (home != 0) {
    WriteReportLine(run, 1, Line("        He produces his own " + std::string(food) + " at his home."));
    return;
  }
  WriteReportLine(run, 2, Line("        He gets his " + std::string(food) + " from a farm located "));
  WriteReportLine(run, 1,
                  Line("        " + FormatNumber(farm.point.distance, 0) + " meters from the source in the " +
                       SectorText(farm.sector) + " sector."));
}

// The doses of the nearest receptor of every sector, into the sector report
// (when it is on) and the results file (when there is one).
void WriteSectorDoses(Run& run, const WindRose& rose, int mx, TemperatureDialogue ask,
                      Level4Decoded* decoded) {
  ProblemState& p = run.problem;
  std::array<ResultSum, kSectors> sectorDose{};
  std::vector<std::array<double, kSectors>> stackDoses;
  // ComputeStackDoses adds its Level 4 results in these passes too; the flag is up for exactly
  // that time and must be lowered again before returning.
  run.results.sectorPass = true;
  for (int m = 1; m <= kSectors; ++m) {
    NuclidesFile nuclides(run);
    StacksFile stacks(run);
    const std::vector<StackNuclides> list = ListStackNuclides(nuclides);
    const int stackCount = static_cast<int>(list.size());
    // Record 2 is the first stack's header. ComputeStackDoses moves the pointer on to the next
    // header, so it starts afresh for each sector and the stacks must be taken in file order.
    int recordPointer = 2;
    for (const StackNuclides& s : list) {
      p.stack = ReadStack(stacks, s.stack);
      p.stackNuclideCount = s.count;
      const float d = p.stack.directionDistance[m - 1];
      const float f = rose.f[m - 1];
      const float u = rose.u[m - 1];
      const float dispersion = DispersionFactor(run, 0, d, f, u);
      const RoseFarms farms = PlaceFarms(run, rose, mx);
      WriteConcentrations(nuclides, s, dispersion);
      StackDoseInput input = InputFor(stackCount, s.stack, farms, ask, decoded);
      input.receptor.distance = d;
      input.receptor.dispersion = dispersion;
      input.receptor.washoutFactor = WashoutFactor(f, u, d, p.stack.sameBuilding);
      input.receptor.travelTime = TravelTime(d, u);
      // Both reports are switched off around the call, or the path and table lines would be
      // repeated for every sector; the user's settings are put back right after it.
      const bool path = p.pathReport;
      const bool table = p.tableReport;
      p.pathReport = false;
      p.tableReport = false;
      const DoseResult doses = ComputeStackDoses(run, input, &recordPointer);
      p.pathReport = path;
      p.tableReport = table;
      sectorDose[m - 1] += doses.r;
      // Rows are indexed by stack number less 1 and grow on demand: if stack 3 came first, rows 0
      // and 1 would be created holding zeros.
      if (stackDoses.size() < static_cast<size_t>(s.stack)) stackDoses.resize(static_cast<size_t>(s.stack));
      stackDoses[static_cast<size_t>(s.stack - 1)][static_cast<size_t>(m - 1)] = doses.r.Value();
    }
  }
  run.results.sectorPass = false;
  std::array<double, kSectors> total{};
  for (int m = 0; m < kSectors; ++m)
    total[static_cast<size_t>(m)] = sectorDose[static_cast<size_t>(m)].Value();
  // Comes before the test of the sector report, so that the results get the sector doses even when
  // that report is off.
  AddSectorDoses(run, stackDoses, total);
  if (!DebugReportOn(run, kSectorReport)) return;
  WriteDebugLine(run, 18, kSectorReport, " ");
  WriteDebugLine(run, 1, kSectorReport, "    Dose to nearest receptor in each sector:");
  WriteDebugLine(run, 1, kSectorReport, " ");
  WriteDebugLine(run, 1, kSectorReport, "                      DOSE    ");
  WriteDebugLine(run, 1, kSectorReport, "        SECTOR     (mrem/year)");
  WriteDebugLine(run, 1, kSectorReport, "       ---------   -----------");
  for (int m = 1; m <= kSectors; ++m) {
    WriteDebugLine(run, 1, kSectorReport,
                   Line(std::string(10, ' ') + std::string(SectorName(m)) + std::string(7, ' ') +
                        Printf("%10.3E", sectorDose[m - 1].Value())));
  }
}

}  // namespace

// The mask keeps the offset inside the string for any m: 17 wraps round to "S  " and 0 to "SSE".
std::string_view SectorName(int m) { return kSectorNames.substr(static_cast<size_t>((m - 1) & 15) * 3, 3); }

DoseResult ComputeWindRoseDoses(Run& run, TemperatureDialogue askTemperatures) {
  // The tables of every stack pass are read from disk once, and decoded once.
  TableSession tables(run);
  Level4Decoded decoded;
  ProblemState& p = run.problem;
  const WindRose rose = RoseOf(p);
  DoseResult total;
  // A same-building stack met before any other has set a sector takes the
  // farm sector, the sector the rest of the model would use for its farms.
  int mx = rose.farmSector;
  RoseFarms lastFarms;
  StackRecord lastStack;

  WriteReportLine(run, 7, " ");
  WriteReportLine(run, 1, "    NOTES:");
  WriteReportLine(run, 1, "    ------");
  {
    NuclidesFile nuclides(run);
    StacksFile stacks(run);
    const std::vector<StackNuclides> list = ListStackNuclides(nuclides);
    const int stackCount = static_cast<int>(list.size());
    int recordPointer = 2;
    for (const StackNuclides& s : list) {
      p.stack = ReadStack(stacks, s.stack);
      p.stackNuclideCount = s.count;
      // A stack at exactly 2.5 building heights is not asked about: with a 10 m building the
      // question starts above 25 m. The record is written back because the sector passes read the
      // stack from the file again and need the answers.
      if (p.stack.releaseHeight > 2.5f * p.stack.buildingHeight) {
        askTemperatures(run, s.stack, &p.stack);
        WriteStack(stacks, s.stack, p.stack);
      }
      const bool onBuilding = p.stack.sameBuilding == 1;
      float dispersion = 0.0f;
      if (!onBuilding) {
        for (int m = 1; m <= kSectors; ++m) {
          const float chi =
              DispersionFactor(run, 0, p.stack.directionDistance[m - 1], rose.f[m - 1], rose.u[m - 1]);
          // Sector 1 is taken unconditionally so that mx belongs to this stack even if every chi/Q
          // is 0. With >= the later sector wins a tie: equal largest values in sectors 3 and 7
          // give mx = 7.
          if (m == 1 || chi >= dispersion) {
            dispersion = chi;
            mx = m;
          }
        }
        const float d = p.stack.directionDistance[mx - 1];
        // The flags are only ever raised here, so one stack out of range marks the whole run;
        // exactly 3 m or 500 m raises none.
        if (d < kCloseReceptor) p.unusual[kUnusualReceptor][kLow] = 1;
        if (d > kFarReceptor) p.unusual[kUnusualReceptor][kHigh] = 1;
      } else {
        // No sector is searched and mx is left alone, so after a stack that chose sector 7 a farm
        // at home still lies in sector 7.
        dispersion =
            DispersionFactor(run, 1, p.stack.receptorDistance, kSameBuildingFraction, rose.meanSpeed);
      }
      // Must follow the choice of mx, which places the farms at home.
      const RoseFarms farms = PlaceFarms(run, rose, mx);
      WriteConcentrations(nuclides, s, dispersion);

      StackDoseInput input = InputFor(stackCount, s.stack, farms, askTemperatures, &decoded);
      input.receptor.dispersion = dispersion;
      const float f = rose.f[mx - 1];
      const float u = rose.u[mx - 1];
      const float d = p.stack.directionDistance[mx - 1];
      if (onBuilding) {
        input.receptor.distance = p.stack.receptorDistance;
        input.receptor.washoutFactor = 0.0f;
        input.receptor.travelTime = TravelTime(p.stack.receptorDistance, rose.meanSpeed);
      } else {
        input.receptor.distance = d;
        input.receptor.washoutFactor = WashoutFactor(f, u, d, 0);
        input.receptor.travelTime = TravelTime(d, u);
      }
      const DoseResult doses = ComputeStackDoses(run, input, &recordPointer);
      total.r += doses.r;
      total.s += doses.s;
      WriteStackNotes(run, stackCount, s.stack, onBuilding, input.receptor.distance, mx);
      // Sector 0 stands for a receptor on the building, which lies in no sector.
      NoteReceptorSector(run, s.stack, onBuilding ? 0 : mx);
      // Kept past the loop because the food notes are written once, for the last stack only.
      lastFarms = farms;
      lastStack = p.stack;
    }
  }
  WriteFoodNote(run, "VEGETABLES", lastStack.vegetableFarmHome, lastFarms.vegetables);
  WriteFoodNote(run, "MEAT", lastStack.meatFarmHome, lastFarms.meat);
  WriteFoodNote(run, "MILK", lastStack.milkFarmHome, lastFarms.milk);

  if (DebugReportOn(run, kSectorReport) || ResultsWanted(run))
    WriteSectorDoses(run, rose, mx, askTemperatures, &decoded);
  return total;
}

}  // namespace talven
