// The privileged user's diagnostic reports: doses per nuclide and path (1),
// doses per sector (2) and all table data used (3). Their lines are
// collected while the run goes on and appended, each under its heading, to
// the end of the compliance report.
#pragma once

#include <string_view>

#include "run/run_state.h"

namespace talven {

// The single entry. With keep 0 the texts "OpenReportFile" (start
// collecting the reports whose switches are on), "StartNewPage" (a new page
// in report `report`) and "CloseReportFile" (copy every open report into the
// compliance report) are commands; otherwise the line and its keep count
// are added to report `report` (kPathReport, kSectorReport, kTableReport).
void WriteDebugLine(Run& run, int keep, int report, std::string_view text);

// Whether a diagnostic report is being collected (its switch is on).
bool DebugReportOn(const Run& run, int report);

}  // namespace talven
