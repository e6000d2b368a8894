// The results file (--results FILE.csv): besides the report, one CSV row
// per result the run computes, written as it is computed, so that a
// spreadsheet, a regulator's template or next year's comparison can read
// them. RFC 4180: a header row, fields separated by commas, a field that
// holds a comma, a quote or a line end in quotes (a quote doubled), lines
// ended by CR LF. Numbers with 9 significant digits (%.9g), which give every
// 4-byte real exactly.
//
// Columns: kind, level, pass, stack, nuclide, pathway, sector, value, unit,
// iodine, outcome.
//   kind     nuclide | sector | level | final | end
//   level    1 to 4 (empty in the end row)
//   pass     "average wind" (Levels 2 and 3, Level 4 without a wind rose),
//            "wind rose" (Level 4 with a wind rose), empty at Level 1
//   stack    its number, or "all"
//   pathway  Level 1: ratio; Level 2: whole body (the factor's dose);
//            Level 3: receptor, food and their total; Level 4: immersion,
//            inhalation, ground, ingestion and total; sector and level
//            rows: total (a level row also iodine)
//   sector   the receptor's sector (S, SSW, ...; where it lies seen from
//            the stack) of a sector row
//   value    the ratio or the dose; a level row: as its verdict compares
//            it (three significant digits; at Level 1 the iodine row is
//            the iodine ratio sum over 0.3)
//   unit     ratio | mrem/yr
//   iodine   yes when the value counts in the iodine part, no when not
//            (empty in rows of all nuclides but a level's iodine row)
//   outcome  a level row: comply, failed or refused (a Level 1 method not
//            allowed); the final row: in compliance, not in compliance;
//            the end row, always the last: normal end, or abnormal end and
//            the message that ended the run
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "run/run_state.h"

namespace talven {

// Whether the run writes a results file.
bool ResultsWanted(const Run& run);

// The header row; called once, when the run starts.
void WriteResultsHeader(Run& run);

// One nuclide's Level 1 ratio in a stack (its share of the level's ratio sum).
void AddLevelOneResult(Run& run, int stack, std::string_view name, double ratio);

// One nuclide's Level 2 dose, or one of its Level 3 parts: the receptor's
// (first) and the food's, which is followed by their total. `record` is the
// nuclide's record, which pairs the two parts.
void AddScreeningResult(Run& run, int stack, int record, std::string_view name, bool food, double dose);

// One nuclide's Level 4 doses by pathway and their total [mrem/yr]; nothing
// while the doses of every sector are computed.
void AddLevelFourResult(Run& run, int stack, std::string_view name, double immersion, double inhalation,
                        double ground, double ingestion, double total);

// The doses of the nearest receptor in each sector m (S first), per stack
// (element stack - 1) and of all stacks.
void AddSectorDoses(Run& run, const std::vector<std::array<double, 16>>& perStack,
                    const std::array<double, 16>& total);

// The wind rose as entered (for the picture): calm, frequency and speed by
// the direction the wind blows FROM, N first, speeds in `units`.
void NoteWindRoseForResults(Run& run, float calm, const std::array<float, 16>& frequency,
                            const std::array<float, 16>& speed, std::string_view units);

// The sector m (1 to 16) of the assessment's receptor of a stack, 0 when it
// is on the stack's building.
void NoteReceptorSector(Run& run, int stack, int sector);

// A level's result as its verdict compares them (r and its iodine part s)
// and the verdict; `refused` for a Level 1 method that was not allowed.
void AddLevelResult(Run& run, int level, double r, double s, bool verdict, bool refused);

// The final verdict of the run.
void AddFinalVerdict(Run& run, bool verdict);

// Writes the end row and closes the file: "normal end" when `stopped` is
// empty, else "abnormal end: " and the message lines (one blank between
// them). Returns false when the file could not be written completely.
bool CloseResultsFile(Run& run, const std::vector<std::string>& stopped);

// One CSV field: as it is, or in quotes (a quote doubled) when it holds a
// comma, a quote, a carriage return or a line feed.
std::string CsvField(std::string_view text);

// A number with 9 significant digits.
std::string CsvNumber(double value);

}  // namespace talven
