// The user nuclide file: the input is the file, read for a single stack
// through the nuclide entry dialogue on the test table set and accepted at
// the review. Either the run stops with its invalid-file message, or the
// stack's records hold exactly the nuclides the file announces, each a name
// of the list with one of its own inhalation forms. What the parser accepts
// reads back the same after it is saved.
#include <string>
#include <vector>

#include "data/nuclide_lookup.h"
#include "data/reference_tables.h"
#include "data/scratch_files.h"
#include "dialogs/nuclide_entry.h"
#include "dialogs/user_files.h"
#include "fuzz/fuzz_support.h"
#include "run/text_format.h"

namespace talven::fuzz {
namespace {

constexpr const char* kFileName = "NUCLIDES.TXT";

void CheckStoredList(Run& run, const std::vector<NuclideFileLine>& entries) {
  NuclidesFile nuclides(run);
  TableFile forms(run, Table::kTable21);
  Check(ReadCount(nuclides, 1) == 1, "one stack");
  const int count = ReadCount(nuclides, 2);
  Check(count >= 1 && static_cast<size_t>(count) == entries.size(), "the stack holds the file's nuclides");
  for (int k = 1; k <= count; ++k) {
    const NuclideRecord nuclide = ReadNuclide(nuclides, 2 + k);
    const int position = NamePosition(run, nuclide.name);
    Check(position > 0, "a stored nuclide is on the name list");
    Check(nuclide.name == ToUpper(PadName(entries[static_cast<size_t>(k - 1)].name)),
          "the stored name is the file's, in capitals");
    Check(nuclide.releaseRate == 0.0f && nuclide.secondReal == 0.0f, "a new record has no rates yet");
    TableFile index(run, Table::kIndx);
    const int header = ReadIndexRecord(index, position).index[kIdxFormHeader];
    const int formCount = ReadFormHeader(forms, header).formCount;
    const int form = nuclide.index[kIdxForm];
    Check(form > header && form <= header + formCount, "the chosen form is one of the nuclide's forms");
  }
}

}  // namespace
}  // namespace talven::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talven;
  using namespace talven::fuzz;
  WorkDir(FixtureTables());
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  WriteWorkFile(kFileName, text);

  // The parser alone, and what it accepts saved and read again.
  const std::vector<std::string> lines = TextLines(text);
  std::vector<NuclideFileLine> entries;
  const NuclideFileStatus status = ParseNuclideFile(lines, &entries);
  if (status == NuclideFileStatus::kOk) {
    int count = 0;
    Check(ReadFixedColumnInteger(lines[0], 0, 4, &count) && count >= 1 && static_cast<size_t>(count) == entries.size(),
          "the parser hands back as many nuclides as the count announces");
    // Only names of the list are saved (printable text), and every form
    // record fits its %4d field.
    bool writable = true;
    for (const NuclideFileLine& entry : entries) {
      writable = writable && entry.formRecord >= -999 && entry.formRecord <= 9999;
      for (char c : entry.name) writable = writable && c >= 0x20 && c < 0x7f;
    }
    if (writable && count <= 9999) {
      std::vector<std::string> saved = SplitLines(FormatNuclideFile(entries));
      std::vector<NuclideFileLine> again;
      Check(ParseNuclideFile(saved, &again) == NuclideFileStatus::kOk && again.size() == entries.size(),
            "a saved list reads back");
      for (size_t i = 0; i < entries.size(); ++i) {
        Check(again[i].name == entries[i].name && again[i].formRecord == entries[i].formRecord,
              "a saved nuclide reads back the same");
      }
    }
  } else {
    Check(entries.empty(), "a refused file hands back no nuclides");
  }

  // The dialogue: one stack, from the file, accepted at the review.
  ScriptedTerminal terminal({"N", "F", kFileName, "Y"});
  Run run;
  StartRun(&run, &terminal);
  MemoryReport report(run);
  if (Completes(run, [&] { EnterNuclideLists(run); })) {
    Check(status == NuclideFileStatus::kOk, "the dialogue accepts only what the parser accepts");
    Check(Completes(run, [&] { CheckStoredList(run, entries); }), "the stored list can be read");
  }
  CheckReportText(report.Text(), "nuclide file");
  return 0;
}
