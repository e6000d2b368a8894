// Reading the binary reference tables from the run's table folder
// (TablePath: the working directory unless another was chosen). A table is
// opened by the procedure that needs it; a missing file ends the run
// (StopForMissingTable), and so does a damaged one (StopForDamagedTable,
// naming the file and the record) instead of being read:
// - a record number that is zero, negative or beyond the file, or a record
//   cut short by the end of the file;
// - a text field (a name, an element symbol, an inhalation class or flag, the
//   table note) that holds anything but printable ASCII;
// - through IndexedRecord and CheckedValue below, an index number that does
//   not point into its table (INDX.DAT is then the damaged file) and a value
//   that its meaning does not allow (not finite, negative, or 0 where the
//   model divides by it).
// Every open looks for the file (a missing one ends the run as above);
// within a TableSession its bytes are read from disk once.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/table_layouts.h"
#include "run/run_state.h"

namespace talven {

class TableFile {
 public:
  // Opens the table; a file that cannot be read ends the run.
  TableFile(Run& run, Table table);

  // The table as bytes read earlier (the lookup's index).
  TableFile(Run& run, Table table, std::shared_ptr<const std::vector<uint8_t>> bytes);

  // The file's bytes, to keep (the lookup keeps its index file).
  const std::shared_ptr<const std::vector<uint8_t>>& bytes() const { return bytes_; }

  // The bytes of record n (from 1); a record outside the file ends the run.
  std::span<const uint8_t> Record(int n);

  // The number of whole records in the file.
  int RecordCount() const;

  const char* FileName() const { return InfoOf(table_).fileName; }
  Table table() const { return table_; }
  Run& run() { return run_; }

 private:
  Run& run_;
  Table table_;
  std::shared_ptr<const std::vector<uint8_t>> bytes_;
};

// While a session lives, a table opened again is not read from disk again
// (the file is still looked for): a computation that opens the same tables
// for every stack opens a session around its work. The tables are not
// written while a run uses them, so nothing can tell the two apart.
class TableSession {
 public:
  explicit TableSession(Run& run);
  ~TableSession();
  TableSession(const TableSession&) = delete;
  TableSession& operator=(const TableSession&) = delete;

 private:
  Run& run_;
};

// Whether a table file exists in the run's table folder.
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
// member count outside 1 to 19, and a name listed twice in one chain, are
// a damaged table.
std::vector<std::string> ReadChain(TableFile& file, int n);

// TABLEL4.DAT records 1 (current), 2 (modified flag and note), 3 (delivered).
ParameterRecord ReadParameterRecord(TableFile& file, int n);
ModifiedRecord ReadModifiedRecord(TableFile& file);

// The record of `file` that index number `number` (1 to 16) of the nuclide
// names, when it lies in the file, with `following` more records after it
// (the forms after a form header). A record that is not there ends the run
// naming the file at fault: the table itself when it ends inside a record
// or when the index numbers of other names of INDX.DAT also point beyond
// its end (it was cut short or emptied); otherwise INDX.DAT, whose index
// number of the nuclide is wrong (0, negative, or beyond a table that holds
// every other name's record).
int IndexedRecord(TableFile& file, const IndexNumbers& index, int number, std::string_view nuclide,
                  int following = 0);

// The form header record in TABLE21.DAT of the nuclide (index number 9),
// checked: it lies in the file and is followed by its 1 or more forms;
// *formCount (when given) is their number.
int FormHeaderOf(TableFile& forms, const IndexNumbers& index, std::string_view nuclide, int* formCount = nullptr);

// What a value read from a table must be.
enum class ValueRule {
  kPositive,     // finite and above 0: half-lives, limits, what the model divides by
  kNotNegative,  // finite and 0 or more: dose factors, transfer factors
};

// The value, which record `record` of `file` holds as the `what` of the
// nuclide (or parameter), when it keeps the rule (a negative zero comes
// back as 0); otherwise the table is damaged: "The <what> of <nuclide>
// (record <n>) is negative."
float CheckedValue(TableFile& file, int record, float value, ValueRule rule, std::string_view what,
                   std::string_view nuclide);

// Whether every character is printable ASCII (blank to tilde).
bool IsPrintableText(std::string_view text);

}  // namespace talven
