/*
 * Turns the flags collected in run.problem.unusual and the inhalation forms stored with the
 * nuclides into one warning section of the report. The flags come first, input by input with the
 * low side before the high one; then the nuclide list of each stack is walked and the chosen form
 * of each nuclide is looked up in the form table. The problem state is only read here, so the
 * dialogues that set flags and fill the nuclide lists have to be finished before.
 */
#include "dialogs/input_range_warnings.h"

#include "data/reference_tables.h"
#include "data/scratch_files.h"
#include "report/report_file.h"
#include "run/text_format.h"

namespace talven {

namespace {

// Report texts of the low and the high flag of each checked input, in the
// order of UnusualInput.
const char* const kTexts[kUnusualInputCount][2] = {
    {"Building is unusually SHORT.", "Building is unusually TALL."},
    {"Building (length) is unusually NARROW.", "Building (length) is unusually WIDE."},
    {"Building (width) is unusually NARROW.", "Building (width) is unusually WIDE."},
    {"Windrose wind frequency is unusually LOW.", "Windrose wind frequency is unusually HIGH."},
    {"Milk and meat farm is unusually CLOSE.", "Milk and meat farm is unusually FAR."},
    {"Meat farm is unusually CLOSE.", "Meat farm is unusually FAR."},
    {"Milk farm is unusually CLOSE.", "Milk farm is unusually FAR."},
    {"Stack diameter is unusually SMALL.", "Stack diameter is unusually LARGE."},
    {"Release height is unusually LOW.", "Release height is unusually HIGH."},
    {"Air temperature is unusually LOW.", "Air temperature is unusually HIGH."},
    {"Stack temperature is unusually LOW.", "Stack temperature is unusually HIGH."},
    {"Wind speed is unusually LOW.", "Wind speed is unusually HIGH."},
    {"Stack flow is unusually LOW.", "Stack flow is unusually HIGH."},
    {"Vegetable farm is unsually CLOSE.", "Vegetable farm is unsually FAR."},
    {"Windrose wind speed is unusually LOW.", "Windrose wind speed is unusually HIGH."},
    {"Receptor is unusually CLOSE.", "Receptor is unusually FAR."},
    {"Stack file distance is unusually CLOSE.", "Stack file distance is unusually FAR."},
};

void WriteItem(Run& run, std::string_view text) {
  WriteReportLine(run, 1, Fit(std::string(12, ' ') + std::string(text), 80));
}

}  // namespace

void ReportUnusualInputs(Run& run) {
  WriteReportLine(run, 1, " ");
  WriteReportLine(run, 1, Fit("        Input parameters outside the \"normal\" range:", 80));
  WriteReportLine(run, 1, " ");
  bool any = false;
  for (int input = 0; input < kUnusualInputCount; ++input) {
    for (int side : {kLow, kHigh}) {
      // The two sides are independent, so one input can give both lines, for instance when one
      // wind direction is below the range and another above it.
      if (run.problem.unusual[input][side] > 0) {
        WriteItem(run, kTexts[input][side]);
        any = true;
      }
    }
  }
  NuclidesFile nuclides(run);
  TableFile forms(run, Table::kTable21);
  for (const StackNuclides& stack : ListStackNuclides(nuclides)) {
    for (int k = 1; k <= stack.count; ++k) {
      // A stack's nuclides follow its header record, so nuclide k is at header + k.
      NuclideRecord nuclide = ReadNuclide(nuclides, stack.header + k);
      FormRecord form = ReadFormRecord(forms, nuclide.index[kIdxForm]);
      // An asterisk marks the default form; a nuclide with any other flag gets two lines, the
      // stack and then its name and class.
      if (form.flag != '*') {
        WriteItem(run, "Non-default INHALATION form used. Stack " + Printf("%2d", stack.stack));
        WriteItem(run, "   Nuclide: " + Fit(nuclide.name, 8) + " Class: " + std::string(1, form.inhalationClass));
        any = true;
      }
    }
  }
  if (!any) WriteItem(run, "None.");
}

}  // namespace talven
