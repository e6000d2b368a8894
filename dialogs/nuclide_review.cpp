#include "dialogs/nuclide_review.h"

#include "console/console.h"
#include "data/nuclide_lookup.h"
#include "run/text_format.h"

namespace talven {

namespace {

constexpr int kPageLength = 7;  // nuclides per page of the list

std::string Line(std::string_view text) { return Fit(text, 78); }

// Shows `prompt` at (row, 8) and reads a whole number; clears rows from 21.
// Returns false when the answer is not a number. A lone slash leaves -1,
// which no question of this screen accepts.
bool ReadChoice(Run& run, int row, std::string_view prompt, int* choice) {
  ShowText(run, row, 8, prompt);
  float value = -1.0f;
  bool ok = ReadNumber(run, &value);
  ClearRows(run, 21);
  *choice = Truncate(value);
  return ok;
}

// The alarm and "*** Value must be between LOW and HIGH." on row 23.
void ShowRangeError(Run& run, int low, const std::string& high) {
  SoundAlarm(run);
  ShowText(run, 23, 8, Line("*** Value must be between " + std::to_string(low) + " and " + high + "."));
}

// One pass of the list: shows every nuclide, page by page, and returns the
// Level 4 verdict of the list as shown.
bool ShowList(Run& run, NuclidesFile& nuclides, TableFile& forms, int stack, int stackCount, int header,
              int count) {
  ClearScreen(run);
  if (stackCount > 1) ShowText(run, 1, 8, Line(Printf("Data entered for STACK %3d.", stack)));
  ShowText(run, 3, 8, "Here is what you have put in:");
  ShowText(run, 5, 8, "NUCLIDE           INHALATION");
  ShowText(run, 6, 8, "NUMBER   NUCLIDE    CLASS   ");
  ShowText(run, 7, 8, "-------  -------  ----------");
  bool required = false;
  const int pages = (count + kPageLength - 1) / kPageLength;
  for (int page = 0; page < pages; ++page) {
    ClearRows(run, 9);
    for (int row = 0; row < kPageLength; ++row) {
      const int k = page * kPageLength + row + 1;
      if (k > count) break;
      NuclideRecord nuclide = ReadNuclide(nuclides, header + k);
      FormRecord form = ReadFormRecord(forms, nuclide.index[kIdxForm]);
      if (RequiresLevelFour(nuclide, form)) required = true;
      std::string line = Line(Printf("%5d", k));
      PutAt(&line, 9, nuclide.name);
      PutAt(&line, 22, std::string(1, form.inhalationClass));
      if (form.flag != '*') PutAt(&line, 24, "*");
      ShowText(run, 9 + row, 8, Line(line));
    }
    if (page + 1 < pages) {
      ShowText(run, 17, 8, "Press \"Enter\" to continue...");
      ReadKeyboardLine(run);
    }
  }
  return required;
}

// Asks a name (first 8 characters) at (20, 8) until the lookup finds it.
NuclideRecord AskKnownName(Run& run, TableFile& forms, std::string_view prompt) {
  for (;;) {
    ShowText(run, 20, 8, prompt);
    std::string name = ReadAnswerLine(run, kNameLength);
    ClearRows(run, 21);
    IndexNumbers index{};
    if (LookUpNuclide(run, &name, &index)) return NewNuclideRecord(forms, name, index);
    ShowNameNotFound(run, name);
  }
}

// Change type 2, and the replacement of the last nuclide: a new name in
// record `record`, the reals kept.
void ChangeName(Run& run, NuclidesFile& nuclides, TableFile& forms, int record, int n) {
  NuclideRecord old = ReadNuclide(nuclides, record);
  NuclideRecord renamed = AskKnownName(run, forms, Printf("New NUCLIDE name %2d: ", n));
  renamed.releaseRate = old.releaseRate;
  renamed.secondReal = old.secondReal;
  WriteNuclide(nuclides, record, renamed);
}

// Change type 1: the forms of the nuclide and the choice of one. Returns
// true when the record was written (an edit).
bool ChangeForm(Run& run, NuclidesFile& nuclides, TableFile& forms, int record) {
  NuclideRecord nuclide = ReadNuclide(nuclides, record);
  std::string name = nuclide.name;
  IndexNumbers index{};
  if (!LookUpNuclide(run, &name, &index)) return false;  // an accepted name is always found again
  int formCount = 0;
  const int formHeader = FormHeaderOf(forms, index, name, &formCount);
  const int current = nuclide.index[kIdxForm];
  if (formCount == 1) {
    SoundAlarm(run);
    ShowText(run, 22, 8, "*** No other forms available for this nuclide.");
    ShowText(run, 23, 8, "*** Press \"Enter\" to continue...");
    ReadKeyboardLine(run);
    return false;
  }
  ClearScreen(run);
  ShowText(run, 3, 8, Line("INHALATION: Forms available for " + name));
  ShowText(run, 5, 8, "         INHALATION");
  ShowText(run, 6, 8, "NUMBER     CLASS   ");
  ShowText(run, 7, 8, "-------  ----------");
  for (int j = 1; j <= formCount; ++j) {
    FormRecord form = ReadFormRecord(forms, formHeader + j);
    std::string line = Printf("%3d", j) + std::string(11, ' ') + form.inhalationClass + "  " +
                       (form.flag == '*' ? '+' : form.flag);
    if (formHeader + j == current) PutAt(&line, 19, "<-");
    ShowText(run, 8 + j, 8, Line(line));
  }
  ShowText(run, 16, 8, "+  TALVEN default form.");
  ShowText(run, 17, 8, "<- Current form.");
  int choice = 0;
  for (;;) {
    bool ok = ReadChoice(run, 19, "Enter number for new form: ", &choice);
    if (ok && choice >= 1 && choice <= formCount) break;
    ShowRangeError(run, 1, Printf("%2d", formCount));
  }
  nuclide.index = index;
  nuclide.index[kIdxForm] = formHeader + choice;
  WriteNuclide(nuclides, record, nuclide);
  return true;
}

// Change type 3 of nuclide n: the records after it move up one place.
void DeleteNuclide(NuclidesFile& nuclides, int header, int n, int* count) {
  for (int k = n + 1; k <= *count; ++k)
    WriteNuclide(nuclides, header + k - 1, ReadNuclide(nuclides, header + k));
  --*count;
  WriteCount(nuclides, header, *count);
}

// Adding (nuclide number 0): a new last nuclide with its first form.
void AddNuclide(Run& run, NuclidesFile& nuclides, TableFile& forms, int header, int* count) {
  NuclideRecord added = AskKnownName(run, forms, "Enter NEW nuclide name: ");
  ++*count;
  WriteCount(nuclides, header, *count);
  WriteNuclide(nuclides, header + *count, added);
}

// The change menu of nuclide n; returns the change type 1 to 3.
int AskChangeType(Run& run, int n) {
  for (;;) {
    ShowText(run, 16, 8, "1. Change nuclide form (class).");
    ShowText(run, 17, 8, "2. Change nuclide name. ");
    ShowText(run, 18, 8, "3. Delete nuclide from list.");
    ShowText(run, 19, 8, " ");
    int type = 0;
    bool ok = ReadChoice(run, 20, Printf("Enter change type for nuclide number %2d: ", n), &type);
    if (ok && type >= 1 && type <= 3) return type;
    SoundAlarm(run);
    ShowText(run, 23, 8, "*** Value must be between 1 and 3.");
  }
}

}  // namespace

bool RequiresLevelFour(const NuclideRecord& nuclide, const FormRecord& chosenForm) {
  for (int i :
       {kIdxTable2, kIdxTable3, kIdxLowerLevels, kIdxTable7, kIdxConcentrationLimit, kIdxPossessionLimit}) {
    if (nuclide.index[i] == 0) return true;
  }
  return chosenForm.flag != '*';
}

NuclideRecord NewNuclideRecord(TableFile& forms, const std::string& name, const IndexNumbers& index) {
  NuclideRecord nuclide;
  nuclide.name = Fit(name, kNameLength);
  nuclide.index = index;
  nuclide.index[kIdxForm] = FormHeaderOf(forms, index, name) + 1;
  return nuclide;
}

void ShowNameNotFound(Run& run, const std::string& name) {
  SoundAlarm(run);
  ShowText(run, 21, 8, Line("*** I CAN'T FIND " + Fit(name, kNameLength) + " ON MY LIST."));
  ShowText(run, 22, 8, "*** It may not be on my list (See User's Guide),");
  ShowText(run, 23, 8, "*** or you may have made a typo. Please reenter the name.");
}

ReviewResult ReviewNuclideList(Run& run, NuclidesFile& nuclides, TableFile& forms, int stack, int stackCount,
                               int header, int count) {
  ReviewResult result;
  result.count = count;
  for (;;) {
    result.levelFourRequired = ShowList(run, nuclides, forms, stack, stackCount, header, result.count);
    ShowText(run, 18, 8, "Are all nuclide names OK?");
    if (AskYesNo(run, 20)) return result;

    ShowText(run, 16, 8, "Each nuclide name has a sequential number listed to the left of it.");
    ShowText(run, 17, 8, "Type in the number of the nuclide you would like to CHANGE or DELETE.");
    ShowText(run, 18, 8, "To ADD a nuclide, enter a 0.");
    int n = 0;
    for (;;) {
      bool ok = ReadChoice(run, 20, "Type in the nuclide number (or 0): ", &n);
      if (ok && n >= 0 && n <= result.count) break;
      ShowRangeError(run, 0, Printf("%3d", result.count));
    }
    if (n == 0) {
      AddNuclide(run, nuclides, forms, header, &result.count);
      result.edited = true;
      continue;
    }
    switch (AskChangeType(run, n)) {
      case 1:
        if (ChangeForm(run, nuclides, forms, header + n)) result.edited = true;
        break;
      case 2:
        ChangeName(run, nuclides, forms, header + n, n);
        result.edited = true;
        break;
      default:
        if (result.count == 1) {
          SoundAlarm(run);
          ShowText(run, 23, 8, "*** You can not delete the LAST nuclide.");
          ChangeName(run, nuclides, forms, header + 1, 1);
        } else {
          DeleteNuclide(nuclides, header, n, &result.count);
        }
        result.edited = true;
        break;
    }
  }
}

}  // namespace talven
