// talven-tables nuclide-file: a stack's nuclide list kept in a spreadsheet,
// turned into the program's nuclide file.
//
// The sheet (tools/tables/spreadsheet.h) has the columns name, class, rate
// and unit, named by a header row in any order (rate's unit may stand in
// its header, "rate (Ci/yr)"), or without a header in that order; empty
// fields are allowed and blank lines skipped. Names and class letters in
// either case. Each name is looked up in the table set: a class letter
// picks the form that has it, no class the name's default form. The rate,
// when given, is a number above 0 with its unit, Ci/yr, Ci/s, Bq/yr or
// Bq/s, and then every line gives one.
//
// Every wrong line gets a message with its line number (the header
// counted): a name that is not on the list, or that no user may enter; a
// class letter that is not one of the name's, or a class given for a name
// whose forms do not all have a letter of their own; the same name with the
// same form twice; a bad rate or unit. A name only the privileged user may
// use is said, not refused.
//
// The rates, when given, are the lines of an answer file (talven --answers)
// for the release-rate questions of the stack: in curies per year, in the
// order of the nuclide file (the order the program asks them), then an
// empty line for each page of the rates' review but the last and "Y" to
// "Are all release rates OK?"; comment lines name each nuclide and what
// goes before the block.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/tables/table_set.h"

namespace talven {

struct NuclideSheet {
  std::vector<std::string> errors;  // "line N: ..." (or about the whole sheet); nothing is written
  std::vector<std::string> notes;   // "line N: ..." said, not refused
  std::string nuclideFile;          // the program's nuclide file
  std::string rateAnswers;          // the answer-file lines of the rates; "" when the sheet gives none
};

// Reads the sheet `text` (named `inputName` in the messages) against the
// table set; the nuclide file is `outputName`.
NuclideSheet ReadNuclideSheet(const TableSet& tables, std::string_view text, std::string_view inputName,
                              std::string_view outputName);

}  // namespace talven
