// Verification of a binary reference table set: the rules the program
// relies on when it reads the tables.
//
//   - all fifteen files present, each a whole number of records;
//   - NUCS.DAT has an "END" record within its first 1000 records, so the
//     list holds at most 999 names (the program would also take 1000 names
//     without END, but a list that fills all 1000 records cannot be told
//     from one cut short, so we require the END);
//   - INDX.DAT has a record for every listed name, and its index numbers 3,
//     4, 7 to 16 name records of their files; 3, 4, 7, 14 and 15 may be 0
//     (no lower-level entry), and every one may be 0 when index number 1 is
//     0;
//   - every form header an index number 9 names has 1 or more forms, all
//     inside the file, and at most one default ("*") form;
//   - every chain an index number 13 names has 1 to 19 members inside the
//     file, each on the name list, member 1 the nuclide itself, no two with
//     equal half-lives (equal decay constants);
//   - TABLEL4.DAT has exactly 3 records;
//   - every record an index number names begins with the nuclide's name
//     (TABLEB2.DAT: its element's symbol), and so does its INDX.DAT record.
//
// The checks are a list of independent functions (TableChecks()). Each
// one reads the set through the guarded helpers of table_set.h, appends
// one message per violation naming the file and the record, and skips what
// another check already reports (a missing file, a record number outside
// its file). To add a check, write a function of type TableCheckFunction
// and add it to the list in table_check.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/tables/table_set.h"

namespace talven {

using TableCheckFunction = void (*)(const TableSet& set, std::vector<std::string>* problems);

struct TableCheck {
  std::string_view name;  // what it checks, e.g. "decay chains"
  TableCheckFunction run;
};

// All checks, in the order CheckTableSet runs them.
const std::vector<TableCheck>& TableChecks();

// Runs every check on the set and appends every violation found to
// *problems. Returns true when there was none.
bool CheckTableSet(const TableSet& set, std::vector<std::string>* problems);

// One listed nuclide as the program sees it: its name and, when INDX.DAT
// has its record, its index numbers.
struct ListedNuclide {
  int position = 0;          // in the name list and in INDX.DAT, from 1
  std::string name;          // 8 characters
  bool hasIndex = false;     // INDX.DAT holds record `position`
  IndexNumbers index{};      // valid when hasIndex
};
std::vector<ListedNuclide> ListedNuclides(const TableSet& set);

// The member names of the chain whose header is record `header` of
// TREE.DAT. Returns false (and leaves *members empty) when the header is not
// a record, or its count is not 1 to kMaxChainMembers or runs past the end
// of the file.
bool ReadChain(const TableSet& set, int64_t header, std::vector<std::string>* members);

// The half-life [years] of the listed name `name`, through its index
// number 16; false when the name is not listed or a record is missing.
bool HalfLifeOf(const TableSet& set, const NameList& list, std::string_view name, float* years);

}  // namespace talven
