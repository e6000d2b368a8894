/*
 * Asks whether concentration or possession limits apply and runs the chosen screening, then
 * returns the ratio sum and its iodine part. By concentration, each stack goes through entry,
 * review, report and summing before the next stack begins. The steps pass no list of values: entry
 * and review write each concentration into its nuclide's record, and the later steps read it back
 * from there. The sums stay unscaled until the last stack is done. The paging, numbering, history
 * and refusal helpers also serve the possession method.
 */
#include "level1/concentration_screening.h"

#include <cmath>

#include "console/console.h"
#include "data/reference_tables.h"
#include "data/scratch_files.h"
#include "level1/possession_screening.h"
#include "report/debug_reports.h"
#include "report/report_file.h"
#include "report/results_file.h"
#include "run/text_format.h"

namespace talven {

namespace {

constexpr int kPageLength = 7;        // nuclides per page of a review list
// With 10 slots from row 8 at most 9 old entries stay on rows 8 to 16, so the question never goes
// below row 17.
constexpr int kHistoryCapacity = 10;  // concentration history slots
constexpr int kHistoryFirstRow = 8;
constexpr size_t kSlotLength = 40;

std::string Line(std::string_view text) { return Fit(text, 78); }

// 'C' or 'P', from the first character of the answer.
char AskMethod(Run& run) {
  ClearScreen(run);
  ShowText(run, 5, 8, "Do you want to use effluent CONCENTRATION limits (C),");
  ShowText(run, 6, 8, "or annual POSSESSION limits (P)?");
  for (;;) {
    ShowText(run, 8, 8, "Please type in a C or a P: ");
    std::string answer = ToUpper(ReadKeyboardLine(run));
    // Only the first letter counts, so "possession" is taken as P. An empty line becomes a blank
    // and is asked again.
    char c = answer.empty() ? ' ' : answer[0];
    ClearRows(run, 9);
    if (c == 'C' || c == 'P') return c;
    SoundAlarm(run);
    ShowText(run, 23, 8, "*** Enter a C or a P.");
  }
}

// The concentration question at row `row`: a value of at least 0 [Ci/m3].
// A lone slash keeps `current`.
float AskConcentration(Run& run, const std::string& name, int row, float current) {
  const std::string prompt = "Type in CONCENTRATION  for " + Fit(name, kNameLength) + " (curies/cu m): ";
  for (;;) {
    float value = AskNumber(run, row, prompt, row + 1, current);
    // A NaN fails the test above and is asked again, while -0 passes it because it compares equal
    // to 0, hence the explicit 0.
    if (value >= 0.0f) return value == 0.0f ? 0.0f : value;  // no "-0"
    SoundAlarm(run);
    ShowText(run, 23, 8, "*** The CONCENTRATION must be >= 0.");
  }
}

// The maximum allowable concentration of the nuclide [Ci/m3]; a record
// number outside the file or a limit that is not a positive number ends the
// run as a damaged table.
float ConcentrationLimit(TableFile& table, const NuclideRecord& nuclide) {
  // The kIdx constants count from 0, but the lookup takes the index number counted from 1, hence
  // the + 1.
  const int record = IndexedRecord(table, nuclide.index, kIdxConcentrationLimit + 1, nuclide.name);
  const std::string name(TrimRight(nuclide.name));
  const float limit = ReadFactorRecord(table, record).value;
  // Written as a negated test so that a NaN is refused along with zero and negative limits.
  // Infinity needs its own test: it is above 0 and would turn each finite concentration into a
  // ratio of 0.
  if (!(limit > 0.0f) || std::isinf(limit)) {
    StopForDamagedTable(table.run(), table.FileName(),
                        Printf("The concentration limit of %s (record %d) is not %s.", name.c_str(), record,
                               std::isinf(limit) ? "finite" : "positive"));
  }
  return limit;
}

// Entry of every nuclide's concentration of the stack.
void EnterConcentrations(Run& run, NuclidesFile& nuclides, const StackNuclides& stack, int stackCount) {
  // A stack's nuclides are the records straight after its header record, from header + 1 to header
  // + count. Each answer is written back before the next question, so the file is complete when
  // the review starts.
  ClearScreen(run);
  if (stackCount > 1) ShowText(run, 3, 8, Line(Printf("ENTER DATA FOR STACK %3d.", stack.stack)));
  ShowText(run, 5, 8, "Please type in the STACK CONCENTRATION for each nuclide");
  ShowText(run, 6, 8, "you specified above. I will ask for them one by one.");
  EntryHistory history = NewEntryHistory(kHistoryCapacity, kHistoryFirstRow);
  for (int i = 1; i <= stack.count; ++i) {
    NuclideRecord nuclide = ReadNuclide(nuclides, stack.header + i);
    // The question moves down one row with each history line until the history is full. The value
    // already in the record is the one a lone slash keeps.
    nuclide.secondReal =
        AskConcentration(run, nuclide.name, kHistoryFirstRow + history.count, nuclide.secondReal);
    WriteNuclide(nuclides, stack.header + i, nuclide);
    // No question follows the last nuclide, so its value needs no history line.
    if (i < stack.count) {
      AddHistoryLine(run, &history,
                     "Concentration for " + nuclide.name + ": " +
                         Printf("%10.3E", static_cast<double>(nuclide.secondReal)));
    }
  }
}

// The review and correction screen, until the user accepts the values.
void ReviewConcentrations(Run& run, NuclidesFile& nuclides, const StackNuclides& stack, int stackCount) {
  // Each pass reads the records again, so a correction shows in the next list. Yes is the only way
  // out of the loop.
  for (;;) {
    ClearScreen(run);
    if (stackCount > 1) ShowText(run, 1, 8, Line(Printf("Data entered for STACK number %3d.", stack.stack)));
    ShowText(run, 3, 8, "Here is what you have put in:");
    ShowText(run, 5, 8, "NUCLIDE            CONCENTRATION");
    ShowText(run, 6, 8, "NUMBER   NUCLIDE   (curies/cu m)");
    ShowText(run, 7, 8, "-------  --------  -------------");
    std::vector<std::string> lines;
    for (int k = 1; k <= stack.count; ++k) {
      NuclideRecord nuclide = ReadNuclide(nuclides, stack.header + k);
      std::string line = Line(Printf("%5d", k));
      PutAt(&line, 9, nuclide.name);
      PutAt(&line, 19, Printf("%10.2E", static_cast<double>(nuclide.secondReal)));
      lines.push_back(line);
    }
    ShowReviewPages(run, lines);
    ShowText(run, 17, 8, "Is this OK?                   ");
    if (AskYesNo(run, 19)) return;
    // Without this test AskSequentialNumber would be asked for a number from 1 to 0 and could
    // never return.
    if (stack.count < 1) continue;  // nothing to correct
    ShowText(run, 17, 8, "Each concentration has a sequential number listed to the left of it.");
    ShowText(run, 18, 8, "Type in the number of the concentration you would like to change.");
    ShowText(run, 19, 8, "If there is more than one we will take them one at a time.");
    // The list was numbered in record order, so number k on the screen is record header + k.
    const int record = stack.header + AskSequentialNumber(run, stack.count);
    NuclideRecord nuclide = ReadNuclide(nuclides, record);
    nuclide.secondReal = AskConcentration(run, nuclide.name, 20, nuclide.secondReal);
    WriteNuclide(nuclides, record, nuclide);
  }
}

// The stack's section of the report: the concentrations as accepted.
void ReportConcentrations(Run& run, NuclidesFile& nuclides, const StackNuclides& stack, int stackCount) {
  // The stack heading starts in column 9. With several stacks the table moves to column 13 to
  // stand indented under it.
  int indent = 9;
  if (stackCount > 1) {
    WriteReportLine(run, 8, " ");
    WriteReportLine(run, 1, Line("        DATA ENTERED FOR STACK " + Digits(stack.stack) + ":"));
    indent = 13;
  }
  WriteReportLine(run, 6, " ");
  WriteReportLine(run, 1, IndentedLine(indent, "           CONCENTRATION"));
  WriteReportLine(run, 1, IndentedLine(indent, "Nuclide    (curies/cu m)"));
  WriteReportLine(run, 1, IndentedLine(indent, "--------  --------------"));
  for (int k = 1; k <= stack.count; ++k) {
    NuclideRecord nuclide = ReadNuclide(nuclides, stack.header + k);
    std::string line = IndentedLine(indent, nuclide.name);
    // The indent counts columns from 1 and PutAt counts from 0. With indent 9 the number starts at
    // offset 20, which is 12 past the start of the name.
    PutAt(&line, static_cast<size_t>(indent - 1 + 12),
          Printf("%10.2E", static_cast<double>(nuclide.secondReal)));
    WriteReportLine(run, 1, Line(line));
  }
  WriteReportLine(run, 1, " ");
}

// Adds the stack's ratios to the sums (before the 0.25 factor).
void AddConcentrationRatios(Run& run, NuclidesFile& nuclides, TableFile& limits, const StackNuclides& stack,
                            ResultSum* r, ResultSum* s) {
  // Runs after the stack's report section is written, so a damaged limit ends the run with the
  // accepted concentrations already reported.
  for (int k = 1; k <= stack.count; ++k) {
    NuclideRecord nuclide = ReadNuclide(nuclides, stack.header + k);
    const float limit = ConcentrationLimit(limits, nuclide);
    if (DebugReportOn(run, kTableReport)) {
      WriteDebugLine(run, 1, kTableReport, " ");
      WriteDebugLine(run, 1, kTableReport,
                     "    XMPTCON: Max allowable concentration for " + nuclide.name + " is " +
                         Printf("%10.3E", static_cast<double>(limit)) + "  ");
      WriteDebugLine(run, 1, kTableReport, " ");
    }
    const float ratio = nuclide.secondReal / limit;
    // The quotient can leave the range of a float though both operands fit: 1E20 over a limit of
    // 1E-20 is 1E40, infinite as a float but finite as a double. Both forms go to the sums.
    const double wideRatio = static_cast<double>(nuclide.secondReal) / limit;
    r->Add(ratio, wideRatio);
    // The dash is part of the test: "I-131" counts as iodine, "IR-192" does not.
    if (nuclide.name.compare(0, 2, "I-") == 0) s->Add(ratio, wideRatio);
    // Its share of the level's ratio sum, which takes a quarter of the sum.
    const float share = ratio * 0.25f;
    // The quarter is taken here for the single result, while r and s get the full ratio and are
    // scaled once at the end. A ratio of 2 gives a result of 0.5 and adds 2 to r.
    AddLevelOneResult(run, stack.stack, nuclide.name, std::isfinite(share) ? share : wideRatio * 0.25);
  }
}

}  // namespace

// The pause comes last so that the user can read the refusal before the next screen. The sums are
// not touched here: the callers have already set them to -1.
void RefuseMethod(Run& run, std::string_view first, std::string_view second, int row) {
  WriteReportLine(run, 4, " ");
  WriteReportLine(run, 1, first);
  WriteReportLine(run, 1, second);
  WriteReportLine(run, 1, " ");
  ShowText(run, row, 8, first);
  ShowText(run, row + 1, 8, second);
  WaitForEnter(run, 23, 0);
}

void ShowReviewPages(Run& run, const std::vector<std::string>& lines) {
  const int count = static_cast<int>(lines.size());
  // Rounds up: 15 lines give (15 + 6) / 7 = 3 pages. An empty list gives 0 pages, and nothing is
  // cleared or shown.
  const int pages = (count + kPageLength - 1) / kPageLength;
  for (int page = 0; page < pages; ++page) {
    ClearRows(run, 9);
    for (int row = 0; row < kPageLength && page * kPageLength + row < count; ++row) {
      ShowText(run, 9 + row, 8, lines[static_cast<size_t>(page * kPageLength + row)]);
    }
    // The last page does not wait, because the caller puts its own question on row 17 below it.
    if (page + 1 < pages) {
      ShowText(run, 17, 8, "Press \"Enter\" to continue...");
      ReadKeyboardLine(run);
    }
  }
}

// Needs n of at least 1, since otherwise no answer can end the loop. An answer of 2.9 selects 2,
// and 0.9 becomes 0 and is refused.
int AskSequentialNumber(Run& run, int n) {
  float value = 0.0f;
  for (;;) {
    // The refused value is passed back in as the current one. It starts at 0, so a lone slash at
    // the first question is refused too.
    value = AskNumber(run, 20, "Type in the sequential number: ", 21, value);
    const int k = Truncate(value);
    if (k >= 1 && k <= n) return k;
    SoundAlarm(run);
    ShowText(run, 23, 8, Line(Printf("*** Value must be between 1 and %3d.", n)));
  }
}

EntryHistory NewEntryHistory(int capacity, int firstRow) {
  EntryHistory history;
  history.slots.assign(static_cast<size_t>(capacity), std::string(kSlotLength, ' '));
  history.firstRow = firstRow;
  return history;
}

// On entry count is below the capacity, so there is a free slot to write to. With 3 slots the
// first two lines leave count at 1 and 2. The third fills the last slot, the list moves up by one,
// and count returns to 2.
void AddHistoryLine(Run& run, EntryHistory* history, std::string_view line) {
  const int capacity = static_cast<int>(history->slots.size());
  history->slots[static_cast<size_t>(history->count)] = Fit(line, kSlotLength);
  ++history->count;
  if (history->count < capacity) {
    // Shown over the question just answered, as a whole screen line.
    ShowText(run, history->firstRow + history->count - 1, 8,
             Line(history->slots[static_cast<size_t>(history->count - 1)]));
    return;
  }
  for (int i = 0; i + 1 < capacity; ++i)
    history->slots[static_cast<size_t>(i)] = history->slots[static_cast<size_t>(i + 1)];
  // The blank slot is drawn too and wipes the question just answered from the last row, where the
  // next one will appear.
  history->slots.back() = std::string(kSlotLength, ' ');
  for (int i = 0; i < capacity; ++i)
    ShowText(run, history->firstRow + i, 8, Line(history->slots[static_cast<size_t>(i)]));
  history->count = capacity - 1;
}

std::string IndentedLine(int indent, std::string_view text) {
  std::string line(78, ' ');
  PutAt(&line, static_cast<size_t>(indent - 1), text);
  return Line(line);
}

// Both sums are set to -1 before the question, so the early return leaves the mark of a refused
// method. They become 0 only once the method is allowed, and stay 0 when no stacks are listed.
void ScreenByConcentration(Run& run, ResultSum* r, ResultSum* s) {
  *r = ResultSum(-1.0);
  *s = ResultSum(-1.0);
  ClearScreen(run);
  ShowText(run, 5, 8, "Does anyone live within 3 stack diameters of ANY release point?");
  if (AskYesNo(run, 7)) {
    RefuseMethod(run, "    USE OF THIS METHOD IS NOT ALLOWED WITH ANY RECEPTOR",
                 "    WITHIN 3 STACK DIAMETERS OF A RELEASE POINT.", 9);
    return;
  }
  TableFile limits(run, Table::kXmptCon);
  NuclidesFile nuclides(run);
  const std::vector<StackNuclides> stacks = ListStackNuclides(nuclides);
  *r = ResultSum();
  *s = ResultSum();
  const int stackCount = static_cast<int>(stacks.size());
  for (const StackNuclides& stack : stacks) {
    // The order matters: the report and the ratios must read the records after the review, which
    // may still change them.
    EnterConcentrations(run, nuclides, stack, stackCount);
    ReviewConcentrations(run, nuclides, stack, stackCount);
    ReportConcentrations(run, nuclides, stack, stackCount);
    AddConcentrationRatios(run, nuclides, limits, stack, r, s);
  }
  // Scaled once, after all stacks: ratios of 1 and 3 in two stacks sum to 4 and give r = 1. Inside
  // the loop the earlier stacks would be reduced again for each later one.
  r->Scale(0.25f);
  s->Scale(0.25f);
}

LevelOneResult ScreenLevelOne(Run& run) {
  LevelOneResult result;
  // AskMethod returns only C or P, so the other branch is P. The method's report line is written
  // first, so that any refusal lines come below it.
  if (AskMethod(run) == 'C') {
    result.concentrationMethod = true;
    WriteReportLine(run, 1, "        Effluent concentration limits used.");
    ScreenByConcentration(run, &result.r, &result.s);
  } else {
    result.concentrationMethod = false;
    WriteReportLine(run, 1, "        Annual possession limits used.");
    ScreenByPossession(run, &result.r, &result.s);
  }
  return result;
}

}  // namespace talven
