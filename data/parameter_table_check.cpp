/*
 * Reports which parameters of the Level 4 table differ from their delivered values, printing the
 * original and the current value of each as a pair of lines. Nothing is written unless the table's
 * modified flag is set, and a missing table ends the run. The display formats, the parameter names
 * and both value records are read with the same index, so their order must agree.
 */
#include "data/parameter_table_check.h"

#include <cmath>

#include "console/console.h"
#include "data/reference_tables.h"
#include "report/report_file.h"
#include "run/text_format.h"

namespace talven {

namespace {

// The width counts the decimal point, which is printed even with no decimals: {4, 0} shows 15 as "
// 15.", and {3, 2} shows 0.25 as ".25".
struct ParameterDisplay {
  int width;
  int decimals;
  const char* description;
};

// Display format and description of each parameter, in table order.
const ParameterDisplay kDisplay[kParameterCount] = {
    {3, 2, "Removal constant, 1/year."},
    {4, 0, "Period of long-term buildup in soil, years."},
    {5, 0, "Deposition velocity (noble gases), m/day."},
    {5, 0, "Deposition velocity (iodine), m/day."},
    {5, 0, "Deposition velocity (particles), m/day."},
    {3, 2, "Interception fraction, vegetables."},
    {3, 2, "Interception fraction, dairy cow forage."},
    {3, 2, "Interception fraction, beef cattle forage."},
    {3, 0, "Weathering half life, days."},
    {3, 0, "Period of above-ground exposure, veg, days."},
    {3, 0, "Period of above-ground exposure, milk, days."},
    {3, 0, "Period of above-ground exposure, meat, days."},
    {2, 0, "Edible portion of crop, vegetables, kg/sq m."},
    {3, 2, "Edible portion of forage, milk, kg/sq m."},
    {3, 2, "Edible portion of forage, meat, kg/sq m."},
    {4, 0, "Areal density of root zone - veg, kg/sq m."},
    {4, 0, "Areal density of root zone - milk, kg/sq m."},
    {4, 0, "Areal density of root zone - meat, kg/sq m."},
    {3, 0, "Feed/forage consumption, dairy cows, kg/day."},
    {3, 0, "Feed/forage consumption, beef cattle, kg/day."},
    {3, 0, "Water consumption by dairy cows, kg/day."},
    {3, 0, "Water consumption by beef cattle, kg/day."},
    {4, 3, "Concentration of hydrogen in air, kg/cu m."},
    {6, 5, "Concentration of carbon in air, kg/cu m."},
    {2, 1, "Fraction of hydrogen in vegetables."},
    {2, 1, "Fraction of hydrogen in meat."},
    {3, 2, "Fraction of hydrogen in milk."},
    {4, 3, "Fraction of hydrogen in animal feed or forage."},
    {3, 2, "Fraction of carbon in vegetables."},
    {3, 2, "Fraction of carbon in meat."},
    {3, 2, "Fraction of carbon in milk."},
    {5, 1, "Vegetable consumption by humans, kg/year."},
    {5, 1, "Milk consumption by humans, kg/year."},
    {5, 1, "Meat consumption by humans, kg/year."},
    {6, 0, "Breathing rate, cu m/yr."},
    {3, 0, "Delay time, harvest to consumption, days."},
    {3, 0, "Delay time, milking to consumption, days."},
    {3, 0, "Delay time, slaughter to consumption, days."},
    {4, 2, "Rainfall rate, meters/year."},
};

// The indent, name and arrow take 14 characters and the widest value field 6, so at most 20 of the
// 29 are used and the tail starts in the same column on each line.
std::string ParameterLine(int k, float value, std::string_view tail) {
  std::string line = "   " + Fit(ParameterNames()[k], 6) + " ==> " +
                     FormatFixedField(value, kDisplay[k].width, kDisplay[k].decimals);
  line = Fit(line, 29);
  line += tail;
  return Fit(line, 78);
}

}  // namespace

std::string FormatFixedField(float value, int width, int decimals) {
  // The # flag keeps the point when there are no decimals, so 15 gives "15." and not "15".
  std::string text = Printf("%#.*f", decimals, static_cast<double>(value));
  if (static_cast<int>(text.size()) > width) {
    // Without room for it the zero before the point is left out.
    if (text.compare(0, 2, "0.") == 0) {
      text.erase(0, 1);
    } else if (text.compare(0, 3, "-0.") == 0) {
      // Only the zero goes and the sign stays: -0.5 in width 3 with one decimal turns from "-0.5"
      // into "-.5".
      text.erase(1, 1);
    }
  }
  // A value still too wide fills its field with asterisks: 1 in a {3, 2} field is "1.00", four
  // characters, and prints as "***". Infinity and NaN need their own test because "inf" and "nan"
  // would fit in three. Past this line the text is no longer than the width, so the unsigned
  // subtraction below cannot wrap around.
  if (static_cast<int>(text.size()) > width || !std::isfinite(value)) return std::string(width, '*');
  return std::string(width - text.size(), ' ') + text;
}

void CheckParameterTable(Run& run) {
  if (!TableExists(run, Table::kTableL4)) {
    ClearScreen(run);
    SoundAlarm(run);
    ShowText(run, 23, 0, "*** File TABLEL4.DAT not found.");
    // The report is open by now: it is closed as after any abnormal end.
    if (run.report.file != nullptr) AbortRun(run, "*** File TABLEL4.DAT not found.");
    StopProgram(run, kExitAbnormal);
  }
  TableFile table(run, Table::kTableL4);
  ParameterRecord current = ReadParameterRecord(table, 1);
  ModifiedRecord modified = ReadModifiedRecord(table);
  ParameterRecord delivered = ReadParameterRecord(table, 3);
  // Only the lowest bit counts. Without it the values are neither checked nor compared.
  if ((modified.modified & 1) == 0) return;
  // The list shows both values: neither may be what no number prints as.
  for (int k = 0; k < kParameterCount; ++k) {
    // Both records are checked in full before the new page is started, so the list is written from
    // checked values only.
    current.value[k] = CheckedValue(table, 1, current.value[k], ValueRule::kNotNegative, "value", ParameterNames()[k]);
    delivered.value[k] =
        CheckedValue(table, 3, delivered.value[k], ValueRule::kNotNegative, "value", ParameterNames()[k]);
  }
  StartNewPage(run);
  WriteReportLine(run, 1, " ");
  WriteReportLine(run, 1, "   *** Modified TABLEL4.DAT data:");
  WriteReportLine(run, 1, " ");
  WriteReportLine(run, 1, "   " + Fit(modified.note, 75));
  for (int k = 0; k < kParameterCount; ++k) {
    // The limit is absolute and lies below the finest printed step, 0.00001. Parameters with fewer
    // decimals can therefore be listed with two lines that look alike: 0.251 and 0.252 both print
    // as ".25" with two decimals.
    if (std::fabs(current.value[k] - delivered.value[k]) > 2.5E-6f) {
      WriteReportLine(run, 1, " ");
      WriteReportLine(run, 1, ParameterLine(k, delivered.value[k], "Original value."));
      WriteReportLine(run, 1, ParameterLine(k, current.value[k], kDisplay[k].description));
    }
  }
  WriteReportLine(run, 1, " ");
}

}  // namespace talven
