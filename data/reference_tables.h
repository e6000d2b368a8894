// Reading the binary reference tables of the working directory. A table is
// opened by the procedure that needs it; a missing file ends the run
// (StopForMissingTable), and so does a damaged one: a record number that is
// zero, negative or beyond the file, or a record cut short by the end of the
// file, is reported with the file's name and the record (StopForDamagedTable)
// instead of being read. Every open looks at the file; its bytes are read
// again only when its size or last write time changed since the run last
// read it (run.tableCache).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "data/table_layouts.h"
#include "run/run_state.h"

namespace talven {

class TableFile {
 public:
  // Opens the table; a file that cannot be read ends the run.
  TableFile(Run& run, Table table);

  // The bytes of record n (from 1); a record outside the file ends the run.
  std::span<const uint8_t> Record(int n);

  // The number of whole records in the file.
  int RecordCount() const;

  const char* FileName() const { return InfoOf(table_).fileName; }
  Run& run() { return run_; }

 private:
  Run& run_;
  Table table_;
  std::shared_ptr<const std::vector<uint8_t>> bytes_;
};

// Whether a table file exists in the working directory.
bool TableExists(const Run& run, Table table);

// Typed reads of one record.
IndexRecord ReadIndexRecord(TableFile& file, int n);
FactorRecord ReadFactorRecord(TableFile& file, int n);
FoodFactorRecord ReadFoodFactorRecord(TableFile& file, int n);
TransferRecord ReadTransferRecord(TableFile& file, int n);
PossessionRecord ReadPossessionRecord(TableFile& file, int n);

// TABLE21.DAT: the form header at record n and one form record.
FormHeaderRecord ReadFormHeader(TableFile& file, int n);
FormRecord ReadFormRecord(TableFile& file, int n);

// TREE.DAT: the member names of the chain whose header is record n. A
// member count outside 1 to 19 is a damaged table.
std::vector<std::string> ReadChain(TableFile& file, int n);

// TABLEL4.DAT records 1 (current), 2 (modified flag and note), 3 (delivered).
ParameterRecord ReadParameterRecord(TableFile& file, int n);
ModifiedRecord ReadModifiedRecord(TableFile& file);

}  // namespace talven
