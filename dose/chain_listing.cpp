/*
 * Prints a titled table of names and factors to the table report, building three parallel lines
 * per group of members; without members only the title part is written.
 */
#include "dose/chain_listing.h"

#include <algorithm>

#include "report/debug_reports.h"
#include "run/text_format.h"

namespace talven {

namespace {

constexpr size_t kGroupSize = 4;

}  // namespace

void WriteChainListing(Run& run, std::string_view title, const std::vector<ListedFactor>& members) {
  if (!DebugReportOn(run, kTableReport)) return;
  WriteDebugLine(run, 18, kTableReport, " ");
  WriteDebugLine(run, 1, kTableReport, Fit(title, 78));
  for (size_t first = 0; first < members.size(); first += kGroupSize) {
    const size_t last = std::min(members.size(), first + kGroupSize);
    // The different indents make the columns end together: a name ends at 9 + 8 = 17 and a factor
    // at 7 + 10 = 17, and both then advance by 14 per member.
    std::string names(9, ' ');
    std::string dashes(9, ' ');
    std::string factors(7, ' ');
    for (size_t m = first; m < last; ++m) {
      if (m > first) {
        names += std::string(6, ' ');
        dashes += std::string(6, ' ');
        factors += "  ";
      }
      names += Fit(members[m].name, 8);
      dashes += "--------";
      factors += Printf("%10.2E", members[m].factor) + "  ";
    }
    WriteDebugLine(run, 5, kTableReport, " ");
    WriteDebugLine(run, 1, kTableReport, Fit(names, 78));
    WriteDebugLine(run, 1, kTableReport, Fit(dashes, 78));
    WriteDebugLine(run, 1, kTableReport, Fit(factors, 78));
  }
}

}  // namespace talven
