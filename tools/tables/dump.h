// The "dump" side of the table tool: any binary table set back to text
// sources (tools/tables/FORMAT.md) that build to the same bytes.
#pragma once

#include <string>

#include "data/table_layouts.h"
#include "tools/tables/table_set.h"

namespace talven {

// The source text of one table of the set. TABLE21 records are written as
// form headers and forms, and TREE records as chain headers and members,
// where the INDX index numbers 9 and 13 of the listed names and the counts
// reach them without contradiction; every other record of those two files
// is written raw.
std::string WriteSource(const TableSet& set, Table table);

// Loads the table set of dir (all fifteen files must exist) and writes its
// fifteen sources into outDir (created when needed). Returns false with
// *err on failure.
bool DumpTables(const std::string& dir, const std::string& outDir, std::string* err);

}  // namespace talven
