// The "build" side of the table tool: text sources (tools/tables/FORMAT.md)
// to binary tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/table_layouts.h"
#include "tools/tables/table_set.h"

namespace talven {

// Compiles the source text of one table into the bytes of its file. Every
// error is appended to *errors as "STEM.tbl:LINE: what is wrong". Returns
// true when there was none.
bool CompileSource(Table table, std::string_view text, std::vector<uint8_t>* bytes,
                   std::vector<std::string>* errors);

// Compiles the fifteen sources of srcDir into *set; a missing source is an
// error. Returns true when there was no error.
bool CompileSources(const std::string& srcDir, TableSet* set, std::vector<std::string>* errors);

// Compiles srcDir and, only when every source compiled, writes the fifteen
// files into outDir (see SaveTableSet). Returns true on success.
bool BuildTables(const std::string& srcDir, const std::string& outDir,
                 std::vector<std::string>* errors);

}  // namespace talven
