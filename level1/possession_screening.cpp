/*
 * Compares each nuclide's yearly quantity with the possession limit for its physical form and sums
 * the ratios, unless one of two opening questions rules the method out. Each stack is entered,
 * reviewed and reported in turn, and the limits are looked up while its report table is written.
 * Quantity and form travel between these steps in the nuclide's record, where two fields hold form
 * letters for the time being. Two forms are kept: the one typed and the one whose limit applies.
 * Unlike the concentration method, the sums are not scaled.
 */
#include "level1/possession_screening.h"

#include <cmath>

#include "console/console.h"
#include "data/reference_tables.h"
#include "data/scratch_files.h"
#include "level1/concentration_screening.h"
#include "report/debug_reports.h"
#include "report/report_file.h"
#include "report/results_file.h"
#include "run/text_format.h"

namespace talven {

namespace {

// Keeps the question on rows 12 to 14. Its follow-up questions reach 7 rows further down, to row
// 21 at most, just above the messages on rows 22 and 23.
constexpr int kHistoryCapacity = 3;  // quantity history slots
constexpr int kHistoryFirstRow = 12;
// The lowest row that entry uses as well, so the follow-up questions still end on row 21.
constexpr int kCorrectionRow = 14;  // row of the question when a quantity is corrected

std::string Line(std::string_view text) { return Fit(text, 78); }

// One nuclide's answers: the quantity and the declared and effective forms.
struct Possession {
  float quantity = 0.0f;  // [Ci/yr]
  char declared = 'G';    // the letter typed
  // Differs from the declared form only when an L or S is treated as a gas, and is then G.
  char effective = 'G';   // the form whose limit applies
};

// The forms as the nuclide record holds them during possession screening.
char DeclaredForm(const NuclideRecord& nuclide) {
  // The letter is stored as its character code in a float, which holds such small whole numbers
  // exactly, so == is reliable here. Any other value, such as a real release rate, reads as G.
  if (nuclide.releaseRate == static_cast<float>('L')) return 'L';
  if (nuclide.releaseRate == static_cast<float>('S')) return 'S';
  return 'G';
}
char EffectiveForm(const NuclideRecord& nuclide) {
  if (nuclide.index[kIdxAvailable] == 'L') return 'L';
  if (nuclide.index[kIdxAvailable] == 'S') return 'S';
  return 'G';
}

// Overwrites the record's release rate with the typed letter and its availability entry with the
// effective one. DeclaredForm and EffectiveForm read them back, so the three must change together.
void StorePossession(const Possession& answer, NuclideRecord* nuclide) {
  nuclide->secondReal = answer.quantity;
  nuclide->releaseRate = static_cast<float>(answer.declared);
  nuclide->index[kIdxAvailable] = answer.effective;
}

// The quantity and form question at row q. A lone slash keeps the quantity
// `current`.
Possession AskQuantityAndForm(Run& run, const std::string& name, int q, float current) {
  Possession answer;
  const std::string prompt = "Type in QUANTITY  for " + Fit(name, kNameLength) + " (curies/year): ";
  for (;;) {
    answer.quantity = AskNumber(run, q, prompt, q + 1, current);
    if (answer.quantity >= 0.0f) break;
    SoundAlarm(run);
    ShowText(run, 23, 8, "*** The QUANTITY must be >= 0.");
  }
  // A typed -0 passes the test above and would print with a minus sign in the history, the review
  // and the report.
  if (answer.quantity == 0.0f) answer.quantity = 0.0f;  // no "-0"
  char form = ' ';
  for (;;) {
    ShowText(run, q + 2, 8, "Please type in a G, L, or S: ");
    std::string letter = ToUpper(ReadKeyboardLine(run));
    form = letter.empty() ? ' ' : letter[0];
    // Clears from below the form question downward, which also removes an earlier error message on
    // row 23.
    ClearRows(run, q + 3);
    if (form == 'G' || form == 'L' || form == 'S') break;
    SoundAlarm(run);
    ShowText(run, 23, 8, "*** That's NOT a G, L, OR S.");
  }
  answer.declared = form;
  answer.effective = form;
  // A declared gas already has the gaseous limit, so the temperature question is asked only for L
  // and S.
  if (form != 'G') {
    ShowText(run, q + 4, 8, Line("Does this nuclide boil at a temperature LESS THAN 212 deg F ?, OR"));
    ShowText(run, q + 5, 8, Line("Is this nuclide exposed to a temperature GREATER than 212 deg F ?"));
    if (AskYesNo(run, q + 7)) {
      // Only the effective form changes. The typed letter stays, and the difference between the
      // two later produces the asterisk in the review and the report.
      answer.effective = 'G';
      ShowText(run, 22, 8, "This nuclide will be treated as a gas.");
      WaitForEnter(run, 23, 8);
    }
  }
  // A reminder only; the answer is not changed. It tests the effective form, so it also appears
  // for an S that has just been turned into a gas.
  if (answer.effective != 'S' && name.compare(0, 3, "MO-") == 0) {
    ShowText(run, 21, 8, " ");
    ShowText(run, 22, 8, "*** Molybdemum may be S if it is used as generator for TC-99.");
    WaitForEnter(run, 23, 8);
  }
  return answer;
}

// The possession limit of the nuclide's effective form [Ci/yr]; a record
// number outside the file or a limit that is not a positive number ends the
// run as a damaged table.
float PossessionLimit(TableFile& table, const NuclideRecord& nuclide, char form) {
  const int record = IndexedRecord(table, nuclide.index, kIdxPossessionLimit + 1, nuclide.name);
  const std::string name(TrimRight(nuclide.name));
  // The column order is gaseous, liquid, solid, the same as in kFormNames below. A letter other
  // than S or L takes the gaseous column.
  const int column = form == 'S' ? 2 : form == 'L' ? 1 : 0;
  const float limit = ReadPossessionRecord(table, record).limit[static_cast<size_t>(column)];
  // The negated test also catches a NaN. What passes is positive and finite, so the caller can
  // divide by it.
  if (!(limit > 0.0f) || std::isinf(limit)) {
    static const char* const kFormNames[] = {"gaseous", "liquid", "solid"};
    StopForDamagedTable(table.run(), table.FileName(),
                        Printf("The %s possession limit of %s (record %d) is not %s.", kFormNames[column],
                               name.c_str(), record, std::isinf(limit) ? "finite" : "positive"));
  }
  return limit;
}

// Writes each answer to its record before asking for the next nuclide. The quantity already stored
// there is the one a lone slash keeps.
void EnterPossessions(Run& run, NuclidesFile& nuclides, const StackNuclides& stack, int stackCount) {
  ClearScreen(run);
  if (stackCount > 1) ShowText(run, 1, 8, Line("ENTER DATA FOR STACK " + Digits(stack.stack) + "."));
  ShowText(run, 3, 8, "Please type in the ANNUAL POSSESSION QUANTITY for each nuclide");
  ShowText(run, 4, 8, "you specified above. I will ask for them one by one.");
  ShowText(run, 6, 8, "I will also need to know the PHYSICAL FORM of the nuclide.");
  ShowText(run, 7, 8, "There are three categories as follows:");
  ShowText(run, 8, 8, "   1. Gaseous (G)");
  ShowText(run, 9, 8, "   2. Liquid or powder (L)");
  ShowText(run, 10, 8, "   3. Solid or capsule (S)");
  EntryHistory history = NewEntryHistory(kHistoryCapacity, kHistoryFirstRow);
  for (int i = 1; i <= stack.count; ++i) {
    NuclideRecord nuclide = ReadNuclide(nuclides, stack.header + i);
    const int row = kHistoryFirstRow + history.count;
    // The previous nuclide left its form and temperature questions below this row. Without the
    // clearing they would stand under the new question as if already asked.
    ClearRows(run, row);
    StorePossession(AskQuantityAndForm(run, nuclide.name, row, nuclide.secondReal), &nuclide);
    WriteNuclide(nuclides, stack.header + i, nuclide);
    if (i < stack.count) {
      AddHistoryLine(
          run, &history,
          "Quantity of " + nuclide.name + ": " + Printf("%10.2E", static_cast<double>(nuclide.secondReal)));
    }
  }
}

void ReviewPossessions(Run& run, NuclidesFile& nuclides, const StackNuclides& stack, int stackCount) {
  // The list is rebuilt from the records on each pass, so it shows every correction made so far.
  for (;;) {
    ClearScreen(run);
    if (stackCount > 1) ShowText(run, 1, 8, Line(Printf("Data entered for stack %3d.", stack.stack)));
    ShowText(run, 3, 8, "Here is what you have put in:");
    ShowText(run, 5, 8, "NUCLIDE              QUANTITY");
    ShowText(run, 6, 8, "NUMBER   NUCLIDE   (curies/year)  FORM");
    ShowText(run, 7, 8, "-------  --------  -------------  ----");
    std::vector<std::string> lines;
    for (int k = 1; k <= stack.count; ++k) {
      NuclideRecord nuclide = ReadNuclide(nuclides, stack.header + k);
      std::string line = Line(Printf("%5d", k));
      PutAt(&line, 9, nuclide.name);
      PutAt(&line, 19, Printf("%10.2E", static_cast<double>(nuclide.secondReal)));
      PutAt(&line, 35, std::string(1, EffectiveForm(nuclide)));
      // Marks a nuclide declared L or S that will be held to the gaseous limit. The report
      // explains the same mark in a footnote.
      if (EffectiveForm(nuclide) != DeclaredForm(nuclide)) PutAt(&line, 37, "*");
      lines.push_back(line);
    }
    ShowReviewPages(run, lines);
    ShowText(run, 17, 8, "Is this OK?                   ");
    if (AskYesNo(run, 19)) return;
    // A stack without nuclides has no valid number to ask for, so the screen is simply shown
    // again.
    if (stack.count < 1) continue;  // nothing to correct
    ShowText(run, 17, 8, "Each quantity has a sequential number listed to the left of it.");
    ShowText(run, 18, 8, "Type in the number of the quantity you would like to change.");
    ShowText(run, 19, 8, "If there is more than one we will take them one at a time.");
    const int record = stack.header + AskSequentialNumber(run, stack.count);
    NuclideRecord nuclide = ReadNuclide(nuclides, record);
    // A correction asks for the quantity and the form together. A slash keeps the old quantity,
    // but the form has to be typed again.
    StorePossession(AskQuantityAndForm(run, nuclide.name, kCorrectionRow, nuclide.secondReal), &nuclide);
    WriteNuclide(nuclides, record, nuclide);
  }
}

// The stack's report table, with the limit lookups and the sums.
void ReportPossessions(Run& run, NuclidesFile& nuclides, TableFile& limits, const StackNuclides& stack,
                       int indent, ResultSum* r, ResultSum* s) {
  // Reads the records after the review and does the table row, the limit lookup and the sums for
  // one nuclide before going on to the next.
  WriteReportLine(run, 7, " ");
  WriteReportLine(run, 1, IndentedLine(indent, "          Annual Amount  Physical"));
  WriteReportLine(run, 1, IndentedLine(indent, "Nuclide     (ci/year)      Form  "));
  WriteReportLine(run, 1, IndentedLine(indent, "--------  -------------  --------"));
  bool changedToGas = false;
  for (int k = 1; k <= stack.count; ++k) {
    NuclideRecord nuclide = ReadNuclide(nuclides, stack.header + k);
    const char effective = EffectiveForm(nuclide);
    std::string form = "Gaseous";
    if (effective == 'S') {
      form = "Solid  ";
    } else if (effective == 'L') {
      // The last branch is reached only with an effective form of G, so a declared form other than
      // G means that the temperature answer changed it.
      form = "Liquid ";
    } else if (DeclaredForm(nuclide) != 'G') {
      form = "Gaseous *";
      changedToGas = true;
    }
    std::string line = IndentedLine(indent, nuclide.name);
    PutAt(&line, static_cast<size_t>(indent - 1 + 13),
          Printf("%10.2E", static_cast<double>(nuclide.secondReal)));
    PutAt(&line, static_cast<size_t>(indent - 1 + 26), form);
    WriteReportLine(run, 1, Line(line));
    // The limit follows the effective form, not the typed one. The table row is already written,
    // so a damaged limit ends the run with that nuclide as the last row of the report.
    const float limit = PossessionLimit(limits, nuclide, effective);
    if (DebugReportOn(run, kTableReport)) {
      const char* kind = effective == 'S' ? "SOLID  " : effective == 'L' ? "LIQUID " : "GASEOUS";
      WriteDebugLine(run, 1, kTableReport, " ");
      WriteDebugLine(run, 1, kTableReport,
                     std::string("    XMPTPOS: Max possn amount for ") + kind + " nuclide " + nuclide.name +
                         " is " + Printf("%10.3E", static_cast<double>(limit)) + "  ");
    }
    const float ratio = nuclide.secondReal / limit;
    // Kept as a double for quotients beyond the range of a float: 1E30 over 1E-10 is 1E40. The
    // single result below uses it only when the float ratio is not finite.
    const double wideRatio = static_cast<double>(nuclide.secondReal) / limit;
    r->Add(ratio, wideRatio);
    if (nuclide.name.compare(0, 2, "I-") == 0) s->Add(ratio, wideRatio);
    // The ratio goes in unscaled, just as it was added to r: 2 Ci/yr against a limit of 8 gives
    // 0.25 in both.
    AddLevelOneResult(run, stack.stack, nuclide.name, std::isfinite(ratio) ? ratio : wideRatio);
  }
  // One footnote per stack, however many rows carry the asterisk, and none when no form was
  // changed.
  if (changedToGas) {
    WriteReportLine(run, 1, " ");
    WriteReportLine(run, 1,
                    IndentedLine(indent, "* Changed to gaseous due to exposure to high temperature."));
  }
}

}  // namespace

// Starts from -1 in both sums, so a yes to either question returns with the mark of a refused
// method. The sums are reset to 0 only after both have been answered no.
void ScreenByPossession(Run& run, ResultSum* r, ResultSum* s) {
  *r = ResultSum(-1.0);
  *s = ResultSum(-1.0);
  ClearScreen(run);
  ShowText(run, 5, 8, "Is the nearest receptor within 10 meters of ANY release point?");
  if (AskYesNo(run, 7)) {
    RefuseMethod(run, "    USE OF THIS METHOD IS NOT ALLOWED WITH THE ",
                 "    RECEPTOR WITHIN 10 METERS OF A RELEASE POINT.", 9);
    return;
  }
  ClearScreen(run);
  ShowText(run, 5, 8, "Are vegetables, milk, or meat produced within");
  ShowText(run, 6, 8, "100 meters of ANY release point?");
  if (AskYesNo(run, 8)) {
    // This question takes two rows and its answer row is one lower than before, so the refusal
    // starts on row 10 instead of 9.
    RefuseMethod(run, "    USE OF THIS METHOD IS NOT ALLOWED WHEN FOOD IS",
                 "    PRODUCED WITHIN 100 METERS OF A RELEASE POINT.", 10);
    return;
  }
  *r = ResultSum();
  *s = ResultSum();
  TableFile limits(run, Table::kXmptPos);
  NuclidesFile nuclides(run);
  const std::vector<StackNuclides> stacks = ListStackNuclides(nuclides);
  const int stackCount = static_cast<int>(stacks.size());
  // The same indents as in the concentration report: column 13 under a stack heading, column 9
  // when there is a single stack and no heading.
  const int indent = stackCount > 1 ? 13 : 9;
  for (const StackNuclides& stack : stacks) {
    if (stackCount > 1) {
      WriteReportLine(run, 5, " ");
      WriteReportLine(run, 1, Line("        DATA ENTERED FOR STACK " + Digits(stack.stack) + "."));
    }
    WriteReportLine(run, 1, " ");
    EnterPossessions(run, nuclides, stack, stackCount);
    ReviewPossessions(run, nuclides, stack, stackCount);
    // Must follow the review, because the sums are built here from the records and a later
    // correction would not reach them. r and s carry over from stack to stack and are final after
    // the last one.
    ReportPossessions(run, nuclides, limits, stack, indent, r, s);
  }
}

}  // namespace talven
