// The nuclide list of a binary reference table set as a Markdown page:
// every name of the name list (NUCS.DAT before its "END"), with what the
// program makes of it.
//
//   - its half-life (HALFLIFE.DAT, in a readable unit; a year of 365 days);
//   - its inhalation forms (TABLE21.DAT) in the order of the form screen:
//     the form's record number (the number of a user nuclide file), the
//     class letter, "*" for the default form and the inhalation factor
//     [mrem/Ci]; the first form is the one a typed name gets;
//   - whether Levels 1 to 3 can screen it: a name needs index numbers 3, 4,
//     6, 7, 14 and 15 all nonzero and a default first form, otherwise it
//     sends the run to Level 4; the reasons are named;
//   - who may use it, by the lookup's rules: everyone (index numbers 1 and
//     2 both 1, and N-13 and O-15 always), the privileged user only (index
//     number 1 not 0, and every RN name), or no one (index number 1 is 0);
//   - its decay chain (TREE.DAT) after the name itself.
//
// A field whose record lies outside its file is written "?" rather than
// read; `talven-tables check` names such faults.
#pragma once

#include <string>

#include "tools/tables/table_set.h"

namespace talven {

// The Markdown page of the set's names (the appendix of the User's
// Guide). Returns false with *err when a table the page needs is missing.
bool ListNuclides(const TableSet& set, std::string* page, std::string* err);

}  // namespace talven
