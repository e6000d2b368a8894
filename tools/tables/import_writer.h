// Writing an imported dataset (import_dataset.h) as the fifteen table
// sources, each record with a comment naming the figures it holds, and as
// the import notes: the generated lists behind tables/PROVENANCE.md.
#pragma once

#include <string>
#include <string_view>

#include "data/table_layouts.h"
#include "tools/tables/import_dataset.h"

namespace talven {

// The text of the source file of one table.
std::string WriteDatasetSource(const ImportedDataset& dataset, Table table);

// The generated lists of an import, as Markdown (IMPORT-NOTES.md), with
// branchingNotes (BranchingNotes of the written sources) as the section
// before the last. The last section, headed kFloorSectionHeading, belongs
// to `talven-tables derive`, which writes the regulation floor of each name
// there; an import leaves it saying that the factors are not derived yet.
std::string WriteImportNotes(const ImportedDataset& dataset, const std::string& branchingNotes);

inline constexpr std::string_view kFloorSectionHeading = "## Regulation floor of the Level 2 and 3 factors";

// True for the noble-gas elements "HE", "NE", "AR", "KR", "XE", "RN".
bool IsNobleElement(const std::string& element);

}  // namespace talven
