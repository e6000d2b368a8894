/*
 * Builds the nuclide list of each stack from the keyboard or a user file, has it reviewed, and
 * offers to save it if it was typed or edited. EnterNuclideLists sets the layout of the nuclides
 * file: the number of stacks in record 1, then for each stack a header record with its count,
 * followed directly by its nuclides. Because the lists leave no gaps, one stack must be finished
 * before the place of the next header is known. Names from either source must pass LookUpNuclide
 * before they are stored. ParseNuclideFile and FormatNuclideFile handle the same fixed-column
 * text, so their widths belong together.
 */
#include "dialogs/nuclide_entry.h"

#include <array>
#include <cstdio>
#include <fstream>

#include "console/console.h"
#include "data/nuclide_lookup.h"
#include "data/reference_tables.h"
#include "data/scratch_files.h"
#include "dialogs/nuclide_review.h"
#include "dialogs/user_files.h"
#include "run/text_format.h"

namespace talven {

namespace {

constexpr int kMaxKeyboardEntries = 10000;  // a typed list ends by itself after this many
constexpr int kEntryLines = 9;              // the scrolling entry area: rows 11 to 19
constexpr int kEntryFirstRow = 11;
constexpr size_t kEntryLineLength = 24;

constexpr std::string_view kEmptyFile = "*** Problem stopped.  Invalid (empty) nuclide file.";
constexpr std::string_view kInvalidFile = "*** Problem stopped.  Invalid nuclide file.";

std::string Line(std::string_view text) { return Fit(text, 78); }

// "ENTER DATA FOR STACK s." on row 1 of the stack's screens, when the
// problem has more than one stack.
void ShowStackLine(Run& run, int stack, int stackCount, size_t length) {
  if (stackCount > 1) ShowText(run, 1, 8, Fit(Printf("ENTER DATA FOR STACK %2d.", stack), length));
}

int AskStackCount(Run& run) {
  ClearScreen(run);
  ShowText(run, 1, 8, "Do you have multiple stacks (multiple release points) ?");
  if (!AskYesNo(run, 3)) return 1;
  ClearRows(run, 4);
  for (;;) {
    // The test is made on the whole number, so an entry such as 0.5 is refused, as is the start
    // value 0 kept by a lone slash.
    int count = Truncate(AskNumber(run, 5, "Enter the number of stacks: ", 6, 0.0f));
    if (count > 0) return count;
    SoundAlarm(run);
    ShowText(run, 23, 1, "The number of stacks must be greater than zero.");
  }
}

// F (a user nuclide file) or K (the keyboard).
char AskSource(Run& run) {
  for (;;) {
    ShowText(run, 5, 8, "Do you want to input the NUCLIDES from a FILE");
    ShowText(run, 6, 8, "or from the KEYBOARD? (F=FILE, K=KEYBOARD): ");
    std::string answer = ToUpper(ReadKeyboardLine(run));
    // An empty line is read as a blank, which is refused like any other wrong letter.
    char c = answer.empty() ? ' ' : answer[0];
    ClearRows(run, 7);
    if (c == 'F' || c == 'K') return c;
    SoundAlarm(run);
    ShowText(run, 23, 8, "*** Please type either an F or a K.");
  }
}

// Keyboard entry of one stack's names into the records after `header`;
// returns the number of nuclides.
int EnterFromKeyboard(Run& run, NuclidesFile& nuclides, TableFile& forms, int stack, int stackCount, int header) {
  ClearScreen(run);
  ShowText(run, 1, 8,
           stackCount > 1 ? Line(Printf("Please type in the NAMES of the nuclides for STACK %3d.", stack))
                          : std::string("Please type in the NAMES of the nuclides."));
  ShowText(run, 3, 8, "You must enter a \"-\" between the chemical symbol and the atomic");
  ShowText(run, 4, 8, "weight, i.e., CS-137 or KR-85m (Be SURE to include the \"m\" when");
  ShowText(run, 5, 8, "it is called for).  Also no spaces are allowed between characters.");
  ShowText(run, 7, 8, "Enter a carriage return to end the list.");
  ShowText(run, 9, 8, "ONLY NUCLIDES LISTED IN THE USER'S GUIDE ARE ALLOWED.");

  // A copy of what the entry rows show, needed to redraw them when the area scrolls.
  std::array<std::string, kEntryLines> lines;
  lines.fill(std::string(kEntryLineLength, ' '));
  int line = 0;
  int count = 0;
  const std::string end = Fit("END", kNameLength);
  int k = 1;
  // k rises only after an accepted name, so refused names neither use up the limit nor change the
  // number in the label.
  while (k <= kMaxKeyboardEntries) {
    const std::string label = Printf("NUCLIDE %2d: ", k);
    lines[line] = Fit(label, kEntryLineLength);
    ShowText(run, kEntryFirstRow + line, 8, label);
    std::string name = ToUpper(ReadAnswerLine(run, kNameLength));
    ClearRows(run, 20);
    // A blank answer or END closes the list, but only once a nuclide is stored, so the count
    // returned is at least 1.
    if (IsBlank(name) || name == end) {
      if (count > 0) break;
      SoundAlarm(run);
      ClearRows(run, 21);
      ShowText(run, 23, 8, "*** You must enter at least 1 nuclide.");
      continue;
    }
    IndexNumbers index{};
    // The name is passed by pointer, and the record and the screen line use it as it stands after
    // the lookup.
    if (!LookUpNuclide(run, &name, &index)) {
      ShowNameNotFound(run, name);
      continue;
    }
    ++count;
    // The count has just been raised, so the first nuclide goes to header + 1. The header itself
    // is written by the caller once the count is final.
    WriteNuclide(nuclides, header + count, NewNuclideRecord(forms, name, index));
    PutAt(&lines[line], label.size(), name);
    // Once the ninth row is filled, the rows move up by one, the oldest drops out and the next
    // name is typed on the last row. From then on each accepted name scrolls the area.
    if (++line == kEntryLines) {
      for (int i = 0; i + 1 < kEntryLines; ++i) lines[i] = lines[i + 1];
      lines[kEntryLines - 1] = std::string(kEntryLineLength, ' ');
      for (int i = 0; i < kEntryLines; ++i) ShowText(run, kEntryFirstRow + i, 8, lines[i]);
      line = kEntryLines - 1;
    }
    ++k;
  }
  return count;
}

// The lines of a user file; false when it cannot be read as one.
bool ReadTextLines(const Run& run, std::string_view name, std::vector<std::string>* lines) {
  std::string text;
  if (!ReadUserFile(run, name, &text)) return false;
  *lines = TextLines(text);
  return true;
}

// Reads one stack's list from a user nuclide file into the records after
// `header`; returns the number of nuclides. A file that is not a valid
// nuclide file ends the run.
int ReadFromFile(Run& run, NuclidesFile& nuclides, TableFile& forms, int stack, int stackCount, int header) {
  ClearScreen(run);
  ShowStackLine(run, stack, stackCount, 78);
  ShowText(run, 4, 8, "Please type in the FILE NAME, including the");
  ShowText(run, 5, 8, "DISK DRIVE if other than the default drive.");
  ShowText(run, 6, 8, "Example: NUCS1.DAT or A:NUCS1.DAT,");
  std::vector<std::string> lines;
  for (;;) {
    ShowText(run, 8, 8, "Please type in the FILE NAME: ");
    std::string name = ReadAnswerLine(run, 40);
    ClearRows(run, 9);
    // Only a file that cannot be read is asked for again; once its lines are in, faulty content
    // ends the run.
    if (ReadTextLines(run, name, &lines)) break;
    ReportMissingFile(run, name);
  }
  std::vector<NuclideFileLine> entries;
  switch (ParseNuclideFile(lines, &entries)) {
    case NuclideFileStatus::kEmpty:
      // AbortRun ends the run, so control does not fall into the next case.
      AbortRun(run, kEmptyFile);
    case NuclideFileStatus::kInvalid:
      AbortRun(run, kInvalidFile);
    case NuclideFileStatus::kOk:
      break;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string name = entries[i].name;
    IndexNumbers index{};
    if (!LookUpNuclide(run, &name, &index)) AbortRun(run, kInvalidFile);
    // The chosen form must be one of the nuclide's own forms.
    int formCount = 0;
    const int formHeader = FormHeaderOf(forms, index, name, &formCount);
    const int form = entries[i].formRecord;
    // A nuclide's forms are the records right after its form header. With the header at 40 and 3
    // forms, 41 to 43 are accepted, while 40 and 44 end the run.
    if (form <= formHeader || form - formHeader > formCount) AbortRun(run, kInvalidFile);
    NuclideRecord nuclide = NewNuclideRecord(forms, name, index);
    // The file's form replaces the one set by NewNuclideRecord, which is why it had to be checked
    // first.
    nuclide.index[kIdxForm] = form;
    WriteNuclide(nuclides, header + 1 + static_cast<int>(i), nuclide);
  }
  return static_cast<int>(entries.size());
}

// Offers to save the stack's accepted list in a new user nuclide file.
void OfferSaving(Run& run, NuclidesFile& nuclides, int stack, int stackCount, int header) {
  ClearScreen(run);
  ShowStackLine(run, stack, stackCount, 80);
  ShowText(run, 3, 8, "Do you want to save the NUCLIDES in a FILE ?");
  if (!AskYesNo(run, 5)) return;
  ShowText(run, 5, 8, "I will put these nuclides in a file so that");
  ShowText(run, 6, 8, "you don't have to enter them again.");
  ShowText(run, 7, 8, "I need a file name of up to 15 characters,");
  ShowText(run, 8, 8, "including the drive ID (if you don't want");
  ShowText(run, 9, 8, "it on the default drive). ");
  ShowText(run, 11, 8, "Example (to put file on drive A): A:NUCS.DAT");
  std::vector<NuclideFileLine> entries;
  // Count and records are read from the nuclides file after the review, so the list saved is the
  // one stored there and not the names as first typed.
  const int count = ReadCount(nuclides, header);
  for (int k = 1; k <= count; ++k) {
    NuclideRecord nuclide = ReadNuclide(nuclides, header + k);
    entries.push_back({nuclide.name, nuclide.index[kIdxForm]});
  }
  // Formatted once before the loop, as a refused file name changes nothing in the content.
  const std::string text = FormatNuclideFile(entries);
  for (;;) {
    ShowText(run, 13, 8, "Please type in the FILE NAME: ");
    std::string name = ReadAnswerLine(run, 40);
    const FileSave saved = SaveNewFile(run, name, text);
    ClearRows(run, 14);
    if (saved == FileSave::kSaved) return;
    SoundAlarm(run);
    if (saved == FileSave::kNotWritten) {
      ShowText(run, 23, 8, Fit(NotWrittenMessage(name), 80));
    } else if (saved == FileSave::kOwnFile) {
      ShowText(run, 23, 8, Fit(OwnFileMessage(name), 80));
    } else {
      ShowText(run, 23, 8, Fit(" *** " + Fit(name, 30) + "already exists.  Enter a new name.", 80));
    }
  }
}

}  // namespace

// Reads width characters from position first, counted from 0. Blanks are skipped wherever they
// stand, so "1 2" gives 12, and a blank field or one beyond the end of the line gives 0 and
// succeeds. A sign is accepted once and only before the first digit. On failure *value is left
// unchanged.
bool ReadFixedColumnInteger(std::string_view line, size_t first, size_t width, int* value) {
  std::string_view field = first < line.size() ? line.substr(first, width) : std::string_view();
  long long number = 0;
  bool negative = false;
  bool signSeen = false;
  bool digitSeen = false;
  for (char c : field) {
    if (c == ' ') continue;
    if ((c == '+' || c == '-') && !signSeen && !digitSeen) {
      signSeen = true;
      negative = c == '-';
      continue;
    }
    if (c < '0' || c > '9') return false;
    digitSeen = true;
    number = number * 10 + (c - '0');
    // Tested after each digit, so the sum cannot overflow however wide the field is. The bound is
    // applied before the sign, so -2147483647 is the lowest value accepted.
    if (number > 2147483647LL) return false;
  }
  // A sign alone fails, unlike a blank field.
  if (signSeen && !digitSeen) return false;
  *value = static_cast<int>(negative ? -number : number);
  return true;
}

NuclideFileStatus ParseNuclideFile(const std::vector<std::string>& lines,
                                   std::vector<NuclideFileLine>* entries) {
  entries->clear();
  int count = 0;
  // The empty test has to come first, as it protects lines[0] and the subtraction below. A blank
  // first line reads as 0 and therefore also counts as empty.
  if (lines.empty() || !ReadFixedColumnInteger(lines[0], 0, 4, &count) || count < 1) {
    return NuclideFileStatus::kEmpty;
  }
  // Lines after the announced ones are ignored: a count of 2 followed by five lines gives two
  // entries, while a count of 5 followed by two is invalid.
  if (lines.size() - 1 < static_cast<size_t>(count)) return NuclideFileStatus::kInvalid;
  for (int i = 1; i <= count; ++i) {
    NuclideFileLine entry;
    entry.name = Fit(lines[i], kNameLength);
    if (!ReadFixedColumnInteger(lines[i], kNameLength, 4, &entry.formRecord)) {
      // Drops the entries read so far, so a failed parse never hands over part of a list.
      entries->clear();
      return NuclideFileStatus::kInvalid;
    }
    entries->push_back(entry);
  }
  return NuclideFileStatus::kOk;
}

std::string FormatNuclideFile(const std::vector<NuclideFileLine>& entries) {
  std::string text = Printf("%4d\n", static_cast<int>(entries.size()));
  for (const NuclideFileLine& entry : entries) {
    // The name is padded to 8 columns and the form number right-aligned in the next 4, where
    // ParseNuclideFile looks for them: CS-137 with form 12 gives the name, four blanks and 12.
    text += Printf("%-8s%4d\n", Fit(entry.name, kNameLength).c_str(), entry.formRecord);
  }
  return text;
}

void EnterNuclideLists(Run& run) {
  TableFile forms(run, Table::kTable21);
  NuclidesFile nuclides(run);
  const int stackCount = AskStackCount(run);
  run.problem.stackCount = stackCount;
  WriteCount(nuclides, 1, stackCount);
  // Record 1 is taken by the number of stacks, so the first header is record 2.
  int next = 2;
  for (int stack = 1; stack <= stackCount; ++stack) {
    ClearScreen(run);
    const int header = next;
    // The header holds 0 until the list is complete; the real count is written before the review
    // starts.
    WriteCount(nuclides, header, 0);
    ClearScreen(run);
    ShowStackLine(run, stack, stackCount, 78);
    int count = 0;
    bool edited = false;
    if (AskSource(run) == 'K') {
      count = EnterFromKeyboard(run, nuclides, forms, stack, stackCount, header);
      edited = true;
    } else {
      count = ReadFromFile(run, nuclides, forms, stack, stackCount, header);
    }
    WriteCount(nuclides, header, count);
    // The review can change the list, so from here on its result counts and not the local count.
    ReviewResult review = ReviewNuclideList(run, nuclides, forms, stack, stackCount, header, count);
    if (review.edited) edited = true;
    if (edited) OfferSaving(run, nuclides, stack, stackCount, header);
    if (review.levelFourRequired) run.problem.currentLevel = 4;
    // Uses the count after the review, so the next header directly follows the last nuclide: a
    // header at 2 with 3 nuclides puts the next one at 6.
    next = header + review.count + 1;
  }
}

}  // namespace talven
