/*
 * Finds a nuclide by its place in a name list read from one table, then uses that place as the
 * record number in a second table to fetch its index numbers and judge whether it may be used.
 * Both lookups load the list on demand into run.lookup, which they share.
 */
#include "data/nuclide_lookup.h"

#include "console/console.h"
#include "data/reference_tables.h"
#include "run/text_format.h"

namespace talven {

namespace {

void LoadNameList(Run& run) {
  // The index file is opened first, and kept, as the lookup keeps using it.
  run.lookup.index = TableFile(run, Table::kIndx).bytes();
  TableFile names(run, Table::kNucs);
  run.lookup.names.clear();
  const std::string end = PadName("END");
  int records = names.RecordCount();
  // Loading ends at the END entry, at kMaxNames or at the last record, whichever comes first.
  for (int j = 1; j <= kMaxNames && j <= records; ++j) {
    std::string name = DecodeNameRecord(names.Record(j)).name;
    if (name == end) break;
    if (!IsPrintableText(name)) {
      StopForDamagedTable(run, names.FileName(), Printf("Record %d: its name is not printable text.", j));
    }
    run.lookup.names.push_back(name);
  }
  run.lookup.loaded = true;
}

}  // namespace

int NamePosition(Run& run, std::string_view name) {
  if (!run.lookup.loaded) LoadNameList(run);
  for (size_t j = 0; j < run.lookup.names.size(); ++j) {
    // The first match wins. Adding 1 turns the vector index into a record number and leaves 0 free
    // to mean absent.
    if (run.lookup.names[j] == name) return static_cast<int>(j) + 1;
  }
  return 0;
}

bool LookUpNuclide(Run& run, std::string* name, IndexNumbers* index) {
  // Tested before the upper-casing below, which would destroy this mixed-case spelling.
  if (*name == "CloseFil") {
    run.lookup.loaded = false;
    run.lookup.names.clear();
    run.lookup.index.reset();
    return false;
  }
  if (!run.lookup.loaded) LoadNameList(run);
  *name = ToUpper(PadName(*name));
  int position = 0;
  for (size_t j = 0; j < run.lookup.names.size(); ++j) {
    if (run.lookup.names[j] == *name) {
      position = static_cast<int>(j) + 1;
      break;
    }
  }
  if (position == 0) return false;
  TableFile indexFile(run, Table::kIndx, run.lookup.index);
  *index = ReadIndexRecord(indexFile, position).index;
  // The order matters, as later tests override earlier ones: for an ordinary user an RN name with
  // both numbers 1 is accepted first and then refused.
  bool found = false;
  if ((*index)[kIdxAvailable] == 1 && (*index)[kIdxGeneralUse] == 1) found = true;
  if (run.problem.privilegedUser && (*index)[kIdxAvailable] != 0) found = true;
  if (!run.problem.privilegedUser && name->compare(0, 2, "RN") == 0) found = false;
  if (*name == PadName("N-13") || *name == PadName("O-15")) found = true;
  return found;
}

}  // namespace talven
