// The nuclide lists of every stack, typed at the keyboard or read from user
// nuclide files, reviewed and stored in "_NUCLIDES.TMP".
//
// A user nuclide file is a text file in fixed columns: line 1 holds the
// number of nuclides in columns 1-4 ("%4d"); then one line per nuclide, the
// name in columns 1-8 and the TABLE21.DAT record number of its chosen
// inhalation form in columns 9-12 ("%-8s%4d"). Blanks inside a numeric
// field count as nothing; an all-blank field reads as 0. A file whose count
// is missing, unreadable or below 1 is empty; one that ends before the
// announced number of nuclide lines, or whose form field is not an integer,
// is invalid (the dialogue also refuses unknown names and form record
// numbers outside the nuclide's forms).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run/run_state.h"

namespace talven {

// Asks the number of stacks and builds each stack's list; sets
// run.problem.stackCount and, when any accepted list holds a nuclide that
// can only be screened at Level 4, run.problem.currentLevel to 4.
void EnterNuclideLists(Run& run);

// One nuclide line of a user nuclide file.
struct NuclideFileLine {
  std::string name;    // columns 1-8, blank-padded, as written
  int formRecord = 0;  // columns 9-12: TABLE21.DAT record of the chosen form
};

enum class NuclideFileStatus {
  kOk,
  kEmpty,    // no count line, an unreadable count or a count below 1
  kInvalid,  // fewer nuclide lines than the count, or a form field that is not an integer
};

// Reads the lines of a user nuclide file (without line ends) into *entries:
// exactly as many as the count announces, lines after them ignored.
NuclideFileStatus ParseNuclideFile(const std::vector<std::string>& lines,
                                   std::vector<NuclideFileLine>* entries);

// The text of a user nuclide file holding `entries`.
std::string FormatNuclideFile(const std::vector<NuclideFileLine>& entries);

// Reads the integer in columns first + 1 .. first + width of `line` (a
// shorter line counts as blank-padded): blanks are skipped, one sign may
// stand before the digits, an all-blank field is 0. Returns false when the
// field holds anything else.
bool ReadFixedColumnInteger(std::string_view line, size_t first, size_t width, int* value);

}  // namespace talven
