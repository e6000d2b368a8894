// Writing an imported dataset (import_dataset.h) as the fifteen table
// sources, each record with a comment naming the figures it holds, and as
// the import notes: the generated lists behind tables/PROVENANCE.md.
#pragma once

#include <string>

#include "data/table_layouts.h"
#include "tools/tables/import_dataset.h"

namespace talven {

// The text of the source file of one table.
std::string WriteDatasetSource(const ImportedDataset& dataset, Table table);

// The generated lists of an import, as Markdown (IMPORT-NOTES.md).
std::string WriteImportNotes(const ImportedDataset& dataset);

// True for the noble-gas elements "HE", "NE", "AR", "KR", "XE", "RN".
bool IsNobleElement(const std::string& element);

}  // namespace talven
