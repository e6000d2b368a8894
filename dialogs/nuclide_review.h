// The review and editing screen of one stack's nuclide list: the list with
// each nuclide's inhalation class, changes of form or name, deletion and
// addition, until the user accepts the list. Every change is written to the
// stack's records in "_NUCLIDES.TMP" at once.
#pragma once

#include <string>

#include "data/reference_tables.h"
#include "data/scratch_files.h"
#include "run/run_state.h"

namespace talven {

// What the review hands back.
struct ReviewResult {
  int count = 0;                   // nuclides of the accepted list (also in the header record)
  bool edited = false;             // any form, name, delete or add change was made
  bool levelFourRequired = false;  // verdict of the last showing: the list needs Level 4
};

// Shows the list of stack `stack` (of `stackCount`) whose header is record
// `header` of `nuclides` with `count` nuclides, and lets the user edit it
// until it is accepted. `forms` is TABLE21.DAT.
ReviewResult ReviewNuclideList(Run& run, NuclidesFile& nuclides, TableFile& forms, int stack, int stackCount,
                               int header, int count);

// True when the nuclide can only be screened at Level 4: one of its index
// numbers 3, 4, 6, 7, 14, 15 is 0, or its chosen form is not the default.
bool RequiresLevelFour(const NuclideRecord& nuclide, const FormRecord& chosenForm);

// The nuclide record of a newly named nuclide: the name, both reals 0.0 and
// the lookup's index numbers, with its first form (form header + 1) chosen.
// A form header that is not in TABLE21.DAT (forms), or holds no form, is a
// damaged table and ends the run.
NuclideRecord NewNuclideRecord(TableFile& forms, const std::string& name, const IndexNumbers& index);

// The alarm and the three "*** I CAN'T FIND ..." lines on rows 21 to 23.
void ShowNameNotFound(Run& run, const std::string& name);

}  // namespace talven
