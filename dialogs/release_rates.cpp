/*
 * Asks for the release rate of each nuclide of each stack and leaves the rates in "_NUCLIDES.TMP"
 * in curies per second. The unit is settled first, because prompts, headings and the conversion
 * depend on it. For a stack, the records are loaded into a list of entries that typing, review and
 * report share; each answer is written to the file at once, still in the chosen unit. The report
 * step prints the rates as typed and then converts them, so it has to come last and run once. A
 * privileged user may give one rate for everything instead, which skips review and table.
 */
#include "dialogs/release_rates.h"

#include <array>
#include <string>
#include <vector>

#include "console/console.h"
#include "data/reference_tables.h"
#include "data/scratch_files.h"
#include "dialogs/site_questions.h"
#include "report/report_file.h"
#include "run/text_format.h"

namespace talven {

namespace {

// Yearly rates are divided by this: 3.15E7 curies per year become 1 curie per second.
constexpr float kSecondsPerYear = 3.15E7f;  // [s/yr] for release rates
constexpr int kScrollSlots = 10;            // summary lines of the entry screen
constexpr int kReviewPage = 7;              // nuclides per review page

// Valid once AskUnits has stored its Y or S in unitsAnswer.
bool PerYear(const Run& run) { return run.problem.unitsAnswer[0] == 'Y'; }

// A nuclide with what the screens and the report show of its inhalation
// form.
struct RateEntry {
  int record = 0;  // record number in "_NUCLIDES.TMP"
  NuclideRecord nuclide;
  char inhalationClass = ' ';
  bool defaultForm = true;  // the form's flag is "*"
};

// "(" + class + ")" for the default form, "(" + class + "*)" for another.
std::string FormMark(const RateEntry& entry) {
  return "(" + std::string(1, entry.inhalationClass) + (entry.defaultForm ? ")" : "*)");
}

void AskUnits(Run& run) {
  ClearScreen(run);
  ShowText(run, 5, 8, "I am shortly going to ask you for the RELEASE RATE for each nuclide.");
  ShowText(run, 7, 8, "First, please specify the units you want to use,");
  ShowText(run, 8, 8, "Y for curies/YEAR, or S for curies/SECOND.");
  for (;;) {
    ShowText(run, 10, 8, "Please type in a Y OR S: ");
    // Converted to upper case, so y and s are accepted too and the stored answer is in the form
    // PerYear tests for.
    const char answer = ToUpper(ReadAnswerLine(run, 1))[0];
    ClearRows(run, 11);
    if (answer == 'Y' || answer == 'S') {
      run.problem.unitsAnswer[0] = answer;
      return;
    }
    SoundAlarm(run);
    ShowText(run, 23, 8, "*** Enter a Y or an S.");
  }
}

// One nuclide's release rate (> 0, in the chosen unit), asked at `row`;
// `start` is what a lone slash keeps.
float AskReleaseRate(Run& run, const RateEntry& entry, int row, float start) {
  std::string prompt = "Type in release RATE for " + Fit(entry.nuclide.name, kNameLength);
  // The pieces meet without overlap: 25 characters of text and 8 of name end at column 32 (counted
  // from 0), the mark takes 33 to 36 at most, and the unit starts at 38.
  PutAt(&prompt, 33, FormMark(entry));
  PutAt(&prompt, 38, PerYear(run) ? "(Curies/YEAR):" : "(Curies/SEC):");
  prompt = Fit(prompt, 80);
  float rate = start;
  for (;;) {
    ShowText(run, row, 8, prompt);
    PositionCursor(run, row, 61);
    // A rate left unchanged is tested like a typed one, so with a start of 0 a lone slash is
    // refused, while with a positive start it is accepted.
    const bool read = ReadNumber(run, &rate);
    ClearRows(run, row + 1);
    if (!read) {
      ShowNumberHelp(run);
      continue;
    }
    if (rate <= 0.0f) {
      SoundAlarm(run);
      ShowText(run, 23, 8, "*** The release rate must be > 0.");
      continue;
    }
    return rate;
  }
}

// The privileged user's one rate for every nuclide of every stack.
void EnterIdenticalRate(Run& run, NuclidesFile& nuclides) {
  const bool perYear = PerYear(run);
  ClearRows(run, 13);
  std::string prompt = "Type in release rate for ALL nuclides ";
  PutAt(&prompt, 38, perYear ? "(Curies/YEAR):" : "(Curies/SEC):");
  prompt = Fit(prompt, 78);
  float rate = 0.0f;
  for (;;) {
    rate = AskNumber(run, 13, prompt, 14, rate);
    // Zero is allowed here, unlike in AskReleaseRate.
    if (rate >= 0.0f) break;
    SoundAlarm(run);
    ShowText(run, 23, 8, "*** The release rate must be >= 0.");
  }
  WriteReportLine(run, 3, " ");
  WriteReportLine(run, 1,
                  Fit(std::string(perYear ? "        Release rate for ALL nuclides (curies/YEAR): "
                                          : "        Release rate for ALL nuclides (curies/SEC): ") +
                          Printf("%10.3E", static_cast<double>(rate)),
                      78));
  WriteReportLine(run, 1, " ");
  // The report line above shows the rate in the chosen unit; the conversion must follow it and be
  // done once, before the loop over the stacks.
  if (perYear) rate = rate / kSecondsPerYear;
  for (const StackNuclides& stack : ListStackNuclides(nuclides)) {
    ClearScreen(run);
    for (int k = 1; k <= stack.count; ++k) {
      // Read, change and write back, so that the name and index numbers of the record are kept.
      NuclideRecord nuclide = ReadNuclide(nuclides, stack.header + k);
      nuclide.releaseRate = rate;
      WriteNuclide(nuclides, stack.header + k, nuclide);
    }
  }
}

std::vector<RateEntry> ReadEntries(NuclidesFile& nuclides, TableFile& forms, const StackNuclides& stack) {
  std::vector<RateEntry> entries;
  for (int k = 1; k <= stack.count; ++k) {
    RateEntry entry;
    // Nuclide k of a stack is the k-th record after its header. Keeping the number in the entry
    // lets the later steps write it back without knowing the stack's header.
    entry.record = stack.header + k;
    entry.nuclide = ReadNuclide(nuclides, entry.record);
    const FormRecord form = ReadFormRecord(forms, entry.nuclide.index[kIdxForm]);
    entry.inhalationClass = form.inhalationClass;
    entry.defaultForm = form.flag == '*';
    entries.push_back(entry);
  }
  return entries;
}

// Every rate of the stack, one by one, under a scroll list of the rates
// already typed.
void EnterStackRates(Run& run, NuclidesFile& nuclides, int stackCount, int stackNumber,
                     std::vector<RateEntry>* entries) {
  ClearScreen(run);
  ShowStackHeading(run, stackCount, stackNumber, 3);
  ShowText(run, 5, 8, "Please type in the RELEASE RATE for each nuclide");
  ShowText(run, 6, 8, "you specified above. I will ask for them one by one.");
  // Slot i is shown on row 7 + i, and the question stands on row 8 + slot, right below the filled
  // slots. Index 0 is unused.
  std::array<std::string, kScrollSlots + 1> slots;  // slots 1..10
  slots.fill(std::string(40, ' '));
  int slot = 0;
  const int n = static_cast<int>(entries->size());
  for (int k = 1; k <= n; ++k) {
    RateEntry& entry = (*entries)[k - 1];
    // The record may still hold a Level 1 possession form code (71.0, 76.0,
    // 83.0), which a lone slash must not turn into a release rate.
    entry.nuclide.releaseRate = AskReleaseRate(run, entry, 8 + slot, 0.0f);
    // Written in the chosen unit; ReportStackRates writes yearly rates again after converting
    // them.
    WriteNuclide(nuclides, entry.record, entry.nuclide);
    if (k == n) break;
    ++slot;
    slots[slot] = Fit("Release rate for " + Fit(entry.nuclide.name, kNameLength) + FormMark(entry) +
                          (entry.defaultForm ? ":  " : ": ") +
                          Printf("%9.3E", static_cast<double>(entry.nuclide.releaseRate)),
                      40);
    // After the tenth answer the list moves up: the first line drops out, the tenth goes to slot 9
    // on row 16, and slot 10 is blanked. Setting slot to 9 puts the next question on row 17, where
    // it stays from then on.
    if (slot == kScrollSlots) {
      for (int i = 1; i < kScrollSlots; ++i) slots[i] = slots[i + 1];
      slots[kScrollSlots] = std::string(40, ' ');
      for (int i = 1; i <= kScrollSlots; ++i) ShowText(run, 7 + i, 8, slots[i]);
      slot = kScrollSlots - 1;
    } else {
      ShowText(run, slot + 7, 8, slots[slot]);
    }
  }
}

std::string ReviewLine(int number, const RateEntry& entry) {
  std::string line(78, ' ');
  PutAt(&line, 0, Printf("%5d", number));
  PutAt(&line, 9, Fit(entry.nuclide.name, kNameLength));
  PutAt(&line, 17, std::string(1, entry.inhalationClass));
  PutAt(&line, 18, entry.defaultForm ? " " : "*");
  PutAt(&line, 21, Printf("%10.3E", static_cast<double>(entry.nuclide.releaseRate)));
  return line;
}

// Shows the stack's rates in pages and lets the user change them one at a
// time until they are accepted.
void ReviewStackRates(Run& run, NuclidesFile& nuclides, int stackCount, int stackNumber,
                      std::vector<RateEntry>* entries) {
  const bool perYear = PerYear(run);
  const int n = static_cast<int>(entries->size());
  for (;;) {
    ClearScreen(run);
    if (stackCount > 1) ShowText(run, 1, 8, "Data entered for STACK " + Printf("%3d", stackNumber) + ".");
    ShowText(run, 3, 8, "Here is what you have put in:");
    ShowText(run, 5, 8, "NUCLIDE              RELEASE RATE");
    ShowText(run, 6, 8, perYear ? "NUMBER   NUCLIDE     (curies/YEAR)" : "NUMBER   NUCLIDE     (curies/SEC)");
    ShowText(run, 7, 8, perYear ? "-------  ----------  -------------" : "-------  ----------  ------------");
    // Rounds up: 15 nuclides give (15 + 6) / 7 = 3 pages.
    const int pages = (n + kReviewPage - 1) / kReviewPage;
    for (int page = 0; page < pages; ++page) {
      ClearRows(run, 9);
      for (int k = page * kReviewPage + 1; k <= n && k <= (page + 1) * kReviewPage; ++k) {
        // Rows 9 to 15 are used; nuclide 8 opens the second page on row 9 again.
        ShowText(run, 9 + (k - 1) % kReviewPage, 8, ReviewLine(k, (*entries)[k - 1]));
      }
      if (page + 1 < pages) {
        ShowText(run, 17, 8, "Press \"Enter\" to continue...");
        ReadKeyboardLine(run);
      }
    }
    ShowText(run, 18, 8, "Are all release rates OK?");
    if (AskYesNo(run, 20)) return;
    ShowText(run, 16, 8, "Each release rate has a sequential number listed to the left of it.");
    ShowText(run, 17, 8, "Type in the number of the release rate you would like to change.");
    ShowText(run, 18, 8, "If there is more than one we will take them one at a time.");
    ShowText(run, 20, 8, std::string(34, ' '));
    float value = 0.0f;
    int m = 0;
    for (;;) {
      value = AskNumber(run, 19, "Type in the release rate number: ", 20, value);
      m = Truncate(value);
      if (m >= 1 && m <= n) break;
      SoundAlarm(run);
      ShowText(run, 23, 8, "*** Value must be between 1 and " + Printf("%3d", n) + ".");
    }
    RateEntry& entry = (*entries)[m - 1];
    // Here a lone slash keeps the present rate, which the first entry with its start of 0 does not
    // allow.
    entry.nuclide.releaseRate = AskReleaseRate(run, entry, 20, entry.nuclide.releaseRate);
    WriteNuclide(nuclides, entry.record, entry.nuclide);
  }
}

// The stack's release rate table in the report, then the rates converted
// to curies per second.
void ReportStackRates(Run& run, NuclidesFile& nuclides, int stackCount, int stackNumber,
                      std::vector<RateEntry>* entries) {
  const bool perYear = PerYear(run);
  const std::string indent(stackCount > 1 ? 12 : 8, ' ');
  // Columns c, c + 10 and c + 12 put name, class and rate under the headings, which share the same
  // indent.
  const size_t c = indent.size();
  if (stackCount > 1) {
    WriteReportLine(run, 8, " ");
    WriteReportLine(run, 1, Fit("        RELEASE RATES FOR STACK " + Printf("%3d", stackNumber) + ".", 78));
  }
  WriteReportLine(run, 6, " ");
  if (perYear) {
    WriteReportLine(run, 1, Fit(indent + "            Release Rate ", 78));
    WriteReportLine(run, 1, Fit(indent + "Nuclide     (curies/YEAR)", 78));
    WriteReportLine(run, 1, Fit(indent + "----------  -------------", 78));
  } else {
    WriteReportLine(run, 1, Fit(indent + "             Release Rate  ", 78));
    WriteReportLine(run, 1, Fit(indent + "Nuclide     (curies/SECOND)", 78));
    WriteReportLine(run, 1, Fit(indent + "----------  ---------------", 78));
  }
  for (RateEntry& entry : *entries) {
    std::string line(78, ' ');
    PutAt(&line, c, Fit(entry.nuclide.name, kNameLength));
    PutAt(&line, c + 10, std::string(1, entry.inhalationClass));
    PutAt(&line, c + 11, entry.defaultForm ? " " : "*");
    PutAt(&line, c + 12, Printf("%10.3E", static_cast<double>(entry.nuclide.releaseRate)));
    WriteReportLine(run, 1, Fit(line, 78));
    // The line just written has the value as typed; after this step the entry and its record hold
    // curies per second, and a second pass would divide again. Rates typed per second need no
    // change, as the file already holds them.
    if (perYear) {
      entry.nuclide.releaseRate = entry.nuclide.releaseRate / kSecondsPerYear;
      WriteNuclide(nuclides, entry.record, entry.nuclide);
    }
  }
  WriteReportLine(run, 1, " ");
}

}  // namespace

void EnterReleaseRates(Run& run) {
  AskUnits(run);
  NuclidesFile nuclides(run);
  if (run.problem.privilegedUser) {
    ClearRows(run, 11);
    ShowText(run, 11, 8, "Do you want all release rates identical ?");
    if (AskYesNo(run, 13)) {
      EnterIdenticalRate(run, nuclides);
      return;
    }
  }
  // Opened after the branch for one identical rate, which doesn't look at the inhalation forms.
  TableFile forms(run, Table::kTable21);
  const int stackCount = ReadCount(nuclides, 1);
  if (stackCount < 1) return;
  for (const StackNuclides& stack : ListStackNuclides(nuclides)) {
    std::vector<RateEntry> entries = ReadEntries(nuclides, forms, stack);
    // The three steps work on the same entries and must keep this order: the review expects rates
    // in the chosen unit, and the report converts them. A stack is finished before the next one is
    // begun.
    EnterStackRates(run, nuclides, stackCount, stack.stack, &entries);
    ReviewStackRates(run, nuclides, stackCount, stack.stack, &entries);
    ReportStackRates(run, nuclides, stackCount, stack.stack, &entries);
  }
}

}  // namespace talven
