// talven-tables nuclide-file: the input is the spreadsheet, read against
// the test table set. Either every problem is a message and nothing is
// made, or the nuclide file made is one the program reads: as many lines
// as its count announces, each a name of the list with one of its own
// forms, the one whose letter the sheet gave (or its default); and the rate
// answers, when there are any, are one number above 0 per nuclide, each
// read by the program's number reader, then the review's lines.
#include <cmath>
#include <string>
#include <vector>

#include "console/console.h"
#include "dialogs/nuclide_entry.h"
#include "dialogs/user_files.h"
#include "fuzz/fuzz_support.h"
#include "tools/tables/nuclide_sheet.h"
#include "tools/tables/table_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talven;
  using namespace talven::fuzz;
  static TableSet tables = [] {
    TableSet set;
    std::string err;
    Check(LoadTableSet(FixtureTables().string(), &set, &err), "the test table set loads");
    return set;
  }();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const NuclideSheet sheet = ReadNuclideSheet(tables, text, "IN.CSV", "OUT.NUC");
  if (!sheet.errors.empty()) {
    Check(sheet.nuclideFile.empty() && sheet.rateAnswers.empty(), "a refused sheet makes nothing");
    for (const std::string& e : sheet.errors) Check(!e.empty(), "an error says something");
    return 0;
  }
  std::vector<NuclideFileLine> entries;
  Check(ParseNuclideFile(TextLines(sheet.nuclideFile), &entries) == NuclideFileStatus::kOk,
        "the program reads the nuclide file");
  const NameList list = ReadNameList(tables);
  for (const NuclideFileLine& entry : entries) {
    const int position = FindName(list, entry.name);
    Check(position > 0, "a name of the list");
    const IndexNumbers index = DecodeIndexRecord(RecordAt(tables, Table::kIndx, position)).index;
    const int header = index[kIdxFormHeader];
    const int count = DecodeFormHeaderRecord(RecordAt(tables, Table::kTable21, header)).formCount;
    Check(entry.formRecord > header && entry.formRecord <= header + count, "one of the name's own forms");
  }
  if (sheet.rateAnswers.empty()) return 0;
  int rates = 0;
  bool review = false;
  for (const std::string& line : TextLines(sheet.rateAnswers)) {
    if (line.empty() || line[0] == '#') continue;
    if (line == "Y") {
      review = true;
      continue;
    }
    Check(!review, "the rates come before the review's answer");
    float value = 0;
    bool empty = false;
    Check(ParseNumber(line, &value, &empty) == NumberRead::kValue && std::isfinite(value) && value > 0.0f &&
              std::isnormal(value / 3.15E7f),
          "a rate the program reads, above 0 in curies per year and per second");
    ++rates;
  }
  Check(review && static_cast<size_t>(rates) == entries.size(), "one rate per nuclide, then the review");
  return 0;
}
