// Verification of a binary reference table set: the rules the program
// relies on when it reads the tables (every record number it follows lands
// on a record, every form list and decay chain is whole, the Level 4
// parameter file has its three records).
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
