/*
 * Turns results into CSV rows of eleven columns and writes each row to run.results.file as soon as
 * it is known. The Add functions fill a Row, leave the columns that do not apply empty and hand it
 * to WriteRow, which does nothing when no file is open. Some functions also store data in
 * run.results, with or without a file: the wind rose, sector doses and receptor sectors that the
 * picture is drawn from. The header row has to be written first, and CloseResultsFile last, as it
 * adds the end row and clears the file pointer.
 */
#include "report/results_file.h"

#include <cmath>
#include <iterator>

#include "run/text_format.h"

namespace talven {

namespace {

// Three characters for each sector, padded with blanks: m = 2 takes offset 3, "SSW", and m = 16
// takes offset 45, "SSE".
constexpr std::string_view kSectorNames = "S  SSWSW WSWW  WNWNW NNWN  NNENE ENEE  ESESE SSE";

// One row, with the members in column order. WriteResultsHeader fills it by position and WriteRow
// lists the members again, so a new column has to go to the same place in all three.
struct Row {
  std::string kind;
  std::string level;
  std::string pass;
  std::string stack;
  std::string nuclide;
  std::string pathway;
  std::string sector;
  std::string value;
  std::string unit;
  std::string iodine;
  std::string outcome;
};

void WriteRow(Run& run, const Row& row) {
  std::FILE* file = run.results.file;
  if (file == nullptr) return;
  const std::string fields[] = {row.kind,   row.level, row.pass, row.stack,  row.nuclide, row.pathway,
                                row.sector, row.value, row.unit, row.iodine, row.outcome};
  std::string line;
  for (size_t i = 0; i < std::size(fields); ++i) {
    if (i > 0) line += ',';
    line += CsvField(fields[i]);
  }
  line += "\r\n";
  std::fwrite(line.data(), 1, line.size(), file);
}

// The pass of the current level.
std::string Pass(const Run& run) {
  const ProblemState& p = run.problem;
  if (p.currentLevel <= 1) return "";
  // Only Level 4 can run on a wind rose; Levels 2 and 3 give "average wind" whatever the flag
  // says.
  return p.currentLevel == 4 && p.windRoseFlag == 1 ? "wind rose" : "average wind";
}

std::string Name(std::string_view name) { return std::string(TrimRight(name)); }

// Looks at the first two characters only, so "I-131" matches and "IN-111" does not. A shorter name
// gives a shorter piece and no match.
bool IsIodine(std::string_view name) { return name.substr(0, 2) == "I-"; }

Row NuclideRow(const Run& run, int stack, std::string_view name, std::string pathway, double value,
               std::string unit) {
  Row row;
  row.kind = "nuclide";
  row.level = std::to_string(run.problem.currentLevel);
  row.pass = Pass(run);
  row.stack = std::to_string(stack);
  row.nuclide = Name(name);
  row.pathway = std::move(pathway);
  row.value = CsvNumber(value);
  row.unit = std::move(unit);
  row.iodine = IsIodine(name) ? "yes" : "no";
  return row;
}

std::string SectorText(int m) { return std::string(TrimRight(kSectorNames.substr((m - 1) * 3, 3))); }

}  // namespace

std::string CsvField(std::string_view text) {
  // A field without special characters goes out unchanged. Otherwise it is wrapped in quotes and
  // each inner quote doubled, so a 5" pipe becomes "a 5"" pipe".
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string CsvNumber(double value) { return Printf("%.9g", value); }

bool ResultsWanted(const Run& run) { return run.results.file != nullptr; }

void WriteResultsHeader(Run& run) {
  WriteRow(run, {"kind", "level", "pass", "stack", "nuclide", "pathway", "sector", "value", "unit", "iodine",
                 "outcome"});
}

void AddLevelOneResult(Run& run, int stack, std::string_view name, double ratio) {
  WriteRow(run, NuclideRow(run, stack, name, "ratio", ratio, "ratio"));
}

void AddScreeningResult(Run& run, int stack, int record, std::string_view name, bool food, double dose) {
  // Returns before receptorParts is touched, so no parts pile up in a run without a results file.
  if (!ResultsWanted(run)) return;
  if (run.problem.currentLevel != 3) {
    WriteRow(run, NuclideRow(run, stack, name, "whole body", dose, "mrem/yr"));
    return;
  }
  if (!food) {
    // Kept under the record until the food part of the same nuclide arrives. A second receptor
    // dose for the record replaces the first.
    run.results.receptorParts[record] = dose;
    WriteRow(run, NuclideRow(run, stack, name, "receptor", dose, "mrem/yr"));
    return;
  }
  WriteRow(run, NuclideRow(run, stack, name, "food", dose, "mrem/yr"));
  auto receptor = run.results.receptorParts.find(record);
  // Without a stored receptor part the food row stands alone and no total is written.
  if (receptor == run.results.receptorParts.end()) return;
  // The sum of the two parts as the level adds them, in 4-byte reals while
  // they are numbers.
  const float single = static_cast<float>(receptor->second) + static_cast<float>(dose);
  // 3e38 + 3e38 is beyond a 4-byte real and gives infinity there; the sum in doubles, 6e38, is
  // written instead.
  const double total = std::isfinite(single) ? static_cast<double>(single) : receptor->second + dose;
  WriteRow(run, NuclideRow(run, stack, name, "total", total, "mrem/yr"));
  // Removed once used, so that a later food dose of this record cannot be added to an old receptor
  // dose.
  run.results.receptorParts.erase(receptor);
}

void AddLevelFourResult(Run& run, int stack, std::string_view name, double immersion, double inhalation,
                        double ground, double ingestion, double total) {
  if (!ResultsWanted(run) || run.results.sectorPass) return;
  const std::pair<const char*, double> doses[] = {{"immersion", immersion},
                                                  {"inhalation", inhalation},
                                                  {"ground", ground},
                                                  {"ingestion", ingestion},
                                                  {"total", total}};
  for (const auto& [pathway, dose] : doses)
    WriteRow(run, NuclideRow(run, stack, name, pathway, dose, "mrem/yr"));
}

void AddSectorDoses(Run& run, const std::vector<std::array<double, 16>>& perStack,
                    const std::array<double, 16>& total) {
  // Stored before any row is written and even when no file is open; sectorDosesKnown is one of the
  // conditions of PictureWanted.
  run.results.stackSectorDoses = perStack;
  run.results.sectorDoses = total;
  run.results.sectorDosesKnown = true;
  // Runs one step past the last stack, and that extra step writes the "all" rows from total. Two
  // stacks give 3 * 16 = 48 rows.
  for (size_t s = 0; s <= perStack.size(); ++s) {
    for (int m = 1; m <= 16; ++m) {
      Row row;
      row.kind = "sector";
      row.level = std::to_string(run.problem.currentLevel);
      row.pass = Pass(run);
      row.stack = s < perStack.size() ? std::to_string(s + 1) : "all";
      row.pathway = "total";
      row.sector = SectorText(m);
      row.value = CsvNumber(s < perStack.size() ? perStack[s][static_cast<size_t>(m - 1)]
                                                : total[static_cast<size_t>(m - 1)]);
      row.unit = "mrem/yr";
      WriteRow(run, row);
    }
  }
}

void NoteWindRoseForResults(Run& run, float calm, const std::array<float, 16>& frequency,
                            const std::array<float, 16>& speed, std::string_view units) {
  ResultsState& r = run.results;
  r.windRose = true;
  r.calm = calm;
  r.frequency = frequency;
  r.speed = speed;
  r.speedUnits = std::string(TrimRight(units));
}

void NoteReceptorSector(Run& run, int stack, int sector) {
  std::vector<int>& sectors = run.results.receptorSectors;
  if (stack < 1) return;
  // Grows the list with zeros, so stacks may be noted in any order: stack 3 first gives 0, 0,
  // sector. The picture words a 0 as "on the building".
  if (sectors.size() < static_cast<size_t>(stack)) sectors.resize(static_cast<size_t>(stack), 0);
  sectors[static_cast<size_t>(stack - 1)] = sector;
}

void AddLevelResult(Run& run, int level, double r, double s, bool verdict, bool refused) {
  Row row;
  row.kind = "level";
  row.level = std::to_string(level);
  row.pass = Pass(run);
  row.stack = "all";
  // A refused method has no value to show, so it gets a single row without value, unit or pathway.
  if (refused) {
    row.outcome = "refused";
    WriteRow(run, row);
    return;
  }
  row.unit = level == 1 ? "ratio" : "mrem/yr";
  row.outcome = verdict ? "comply" : "failed";
  // Three significant digits, as the verdict compares them.
  row.pathway = "total";
  // Rounded to three digits, 9.996 is written as 10.
  row.value = Printf("%.3g", r);
  WriteRow(run, row);
  // The same Row is used again for the iodine part: pathway, value and iodine change, while the
  // level's outcome and unit stay.
  row.pathway = "iodine";
  row.value = Printf("%.3g", s);
  row.iodine = "yes";
  WriteRow(run, row);
}

void AddFinalVerdict(Run& run, bool verdict) {
  Row row;
  row.kind = "final";
  row.level = std::to_string(run.problem.currentLevel);
  row.pass = Pass(run);
  row.stack = "all";
  row.outcome = verdict ? "in compliance" : "not in compliance";
  WriteRow(run, row);
}

bool CloseResultsFile(Run& run, const std::vector<std::string>& stopped) {
  std::FILE* file = run.results.file;
  if (file == nullptr) return true;
  Row row;
  row.kind = "end";
  if (stopped.empty()) {
    row.outcome = "normal end";
  } else {
    row.outcome = "abnormal end: ";
    for (const std::string& line : stopped) {
      // Runs of blanks (a message's padding) as one.
      for (char c : line) {
        // The outcome starts with text that ends in a blank, so back() has a character to look at,
        // and the leading blanks of the first message are dropped too.
        if (c == ' ' && row.outcome.back() == ' ') continue;
        row.outcome += c;
      }
      if (row.outcome.back() != ' ') row.outcome += ' ';
    }
    while (row.outcome.back() == ' ') row.outcome.pop_back();
  }
  WriteRow(run, row);
  // The end row is written by now, so a failure on any earlier row shows here. The flag has to be
  // read before fclose ends the stream.
  bool ok = std::ferror(file) == 0;
  if (std::fclose(file) != 0) ok = false;
  // Rows added after this are dropped, and a second close returns true without doing anything.
  run.results.file = nullptr;
  return ok;
}

}  // namespace talven
