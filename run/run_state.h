// The state of one run, in a few plain structs. Every procedure of the
// program takes the Run it works for as its first argument and uses the
// parts it needs; nothing else is shared between procedures.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "run/scratch_records.h"

namespace talven {

class Terminal;  // the console the run talks to (run/terminal.h)

// Date and time of the run, for the page headers.
struct RunDate {
  int month = 1;   // 1..12
  int day = 1;     // 1..31
  int year = 2000;
  int hour = 0;    // 12-hour clock without AM/PM: 0..12
  int minute = 0;  // 0..59
};

// The program's settings (TALVEN.CFG).
struct Settings {
  std::string privilegedCompany = "ZIR MOLT";  // company name of the privileged user
  std::string tableDir;  // folder of the reference tables when the working directory holds none; "" not set
  int tableDirLine = 0;  // the line of TALVEN.CFG that names tableDir; 0 none
};

// The compliance report file, owned by the report writer.
struct ReportState {
  std::FILE* file = nullptr;  // open from OpenReportFile to CloseReportFile
  std::string fileName;       // as typed, up to 40 characters
  int lineCount = 0;          // lines counted on the current page (capacity 61)
};

// The privileged user's diagnostic reports, collected during the run and
// appended to the report at its normal end.
inline constexpr int kPathReport = 1;    // doses per nuclide and path
inline constexpr int kSectorReport = 2;  // doses per sector
inline constexpr int kTableReport = 3;   // table data used
struct DebugReportState {
  bool open = false;                           // after "OpenReportFile"
  std::array<std::vector<std::string>, 3> lines;  // per report: "%2d" keep + text
};

// The nuclide lookup's loaded name list.
struct LookupState {
  bool loaded = false;              // the list has been read from NUCS.DAT
  std::vector<std::string> names;   // up to 1000 names of 8 characters
  std::shared_ptr<const std::vector<uint8_t>> index;  // INDX.DAT as the lookup keeps it open
};

// The unusual-input flags: one pair (low, high) per checked input, in the
// order the notes list them.
enum UnusualInput {
  kUnusualBuildingHeight,       // SHORT / TALL
  kUnusualBuildingLength,       // NARROW / WIDE
  kUnusualBuildingWidth,        // NARROW / WIDE
  kUnusualWindRoseFrequency,    // LOW / HIGH
  kUnusualMilkMeatFarm,         // CLOSE / FAR (Level 3 farm)
  kUnusualMeatFarm,             // CLOSE / FAR
  kUnusualMilkFarm,             // CLOSE / FAR
  kUnusualStackDiameter,        // SMALL / LARGE
  kUnusualReleaseHeight,        // LOW / HIGH
  kUnusualAirTemperature,       // LOW / HIGH
  kUnusualStackTemperature,     // LOW / HIGH
  kUnusualWindSpeed,            // LOW / HIGH (mean wind speed)
  kUnusualStackFlow,            // LOW / HIGH
  kUnusualVegetableFarm,        // CLOSE / FAR
  kUnusualWindRoseSpeed,        // LOW / HIGH
  kUnusualReceptor,             // CLOSE / FAR
  kUnusualStackFileDistance,    // CLOSE / FAR
  kUnusualInputCount
};
inline constexpr int kLow = 0;
inline constexpr int kHigh = 1;
using UnusualFlags = std::array<std::array<int32_t, 2>, kUnusualInputCount>;

// The run-wide problem values owned by the main program.
struct ProblemState {
  int currentLevel = 0;               // screening level of the pass, 1..4; 0 until chosen
  int windRoseFlag = 0;               // 0 one mean wind speed, 1 a wind rose
  std::string unitsAnswer = "X       ";  // release rate units: "X" not yet entered, "Y" Ci/yr, "S" Ci/s
  int stackCount = 0;                 // number of stacks (release points)
  StackRecord stack;                  // the stack whose data are being entered or used
  int stackNuclideCount = 0;          // nuclides of that stack
  float meanWindSpeed = -1.0f;        // [m/s], -1 until entered
  float downwindFraction = 0.25f;     // fraction of time toward the receptor without a wind rose
  std::array<float, 16> windFrequency{};  // wind rose: fraction of time FROM direction k (N first)
  std::array<float, 16> windSpeed{};      // wind rose: speed FROM direction k [m/s after entry]
  UnusualFlags unusual{};             // 1 = warning shown (or final value out of range)
  bool privilegedUser = false;
  bool sectorReport = false;          // diagnostic report: doses per sector
  bool pathReport = false;            // diagnostic report: doses per nuclide and path
  bool tableReport = false;           // diagnostic report: table data used
  bool tablesModified = false;        // TABLEL4.DAT record 2 logical
  std::string tableNote = std::string(80, ' ');  // TABLEL4.DAT record 2 note, 80 characters
  std::string title = std::string(80, ' ');      // problem title, 80 characters
  std::string companyName = std::string(48, ' ');
  std::string facilityName = std::string(48, ' ');
  std::string facilityAddress = std::string(48, ' ');
  std::string contactName = std::string(48, ' ');
  std::string contactTelephone = std::string(48, ' ');
  RunDate date;                       // for the page headers
};

// The bytes of the reference tables read during a table session
// (data/reference_tables.h: TableSession), so that a computation that opens
// the same tables for every stack reads each from disk once. Element i is
// the table of Table value i (data/table_layouts.h).
inline constexpr int kReferenceTableCount = 15;
struct TableCache {
  int sessions = 0;  // open sessions; the bytes are kept while above 0
  std::array<std::shared_ptr<const std::vector<uint8_t>>, kReferenceTableCount> bytes;
};

// The results file of a run (--results: one CSV row per result, written as
// the results are computed) and what the picture beside it needs
// (report/results_file.h).
struct ResultsState {
  std::FILE* file = nullptr;  // open for the whole run; null: no results file
  std::string fileName;       // as given on the command line
  std::string pictureName;    // the picture written beside it after a wind rose pass; "" none
  bool sectorPass = false;    // the doses of every sector's receptor are computed: no rows of their own
  std::map<int, double> receptorParts;  // Level 3: receptor part of each nuclide record [mrem/yr]
  // The wind rose of the last wind rose entry, as entered (direction FROM,
  // N first), and the doses of the nearest receptor in each sector.
  bool windRose = false;
  float calm = 0;                     // fraction of calm hours
  std::array<float, 16> frequency{};  // fraction of the time FROM direction k
  std::array<float, 16> speed{};      // [speedUnits]
  std::string speedUnits;             // "meters/s", "miles/hr", "knots"
  bool sectorDosesKnown = false;
  std::vector<std::array<double, 16>> stackSectorDoses;  // [stack - 1][sector m - 1] [mrem/yr], S first
  std::array<double, 16> sectorDoses{};                  // all stacks [mrem/yr]
  std::vector<int> receptorSectors;  // per stack: sector m of the assessment's receptor, 0 on the building
};

struct Run {
  Terminal* terminal = nullptr;       // the console
  std::filesystem::path workDir;      // working directory: every file name is taken relative to it
  std::filesystem::path tableDir;     // folder the reference tables are read from; empty: workDir
  std::vector<std::string> tableFolderNote;  // "***" lines a missing table's message adds about that folder
  Settings settings;
  ReportState report;
  DebugReportState debug;
  LookupState lookup;
  TableCache tableCache;
  ProblemState problem;
  ResultsState results;
};

// The working-directory path of a file name as the user or the program gives
// it (trailing blanks removed; an absolute name stays as it is).
std::filesystem::path WorkPath(const Run& run, std::string_view name);

// The path of a reference table file: in the run's table folder (chosen once
// at start-up), or in the working directory when none was chosen.
std::filesystem::path TablePath(const Run& run, std::string_view fileName);

}  // namespace talven
