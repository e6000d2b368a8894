/*
 * Buffers diagnostic lines per report during the run and replays them into the compliance report
 * at the end. Opening clears the buffers, lines are then kept only for reports whose switch is on,
 * and closing copies those reports out and empties them. Lines sent before opening or after
 * closing are dropped.
 */
#include "report/debug_reports.h"

#include "report/report_file.h"
#include "run/text_format.h"

namespace talven {

namespace {

constexpr size_t kMaxCopiedLines = 100000;

// Lines are kept as "%2d" count followed by the text, as a diagnostic
// scratch file holds them.
void Append(Run& run, int report, int keep, std::string_view text) {
  run.debug.lines[report - 1].push_back(Printf("%2d", keep) + std::string(text));
}

void CopyInto(Run& run, int report, std::string_view heading) {
  std::vector<std::string>& lines = run.debug.lines[report - 1];
  // Appended before the replay starts, so that the copied report ends with a blank line.
  Append(run, report, 1, " ");
  WriteReportLine(run, 25, " ");
  WriteReportLine(run, 1, heading);
  WriteReportLine(run, 1, " ");
  size_t copied = 0;
  for (const std::string& line : lines) {
    if (++copied > kMaxCopiedLines) break;
    int keep = 0;
    // Recovers the count from the two-column prefix, skipping the padding blank: " 3" gives 3 and
    // "12" gives 12. Counts must therefore lie between 0 and 99.
    for (size_t i = 0; i < 2 && i < line.size(); ++i) {
      char c = line[i];
      if (c >= '0' && c <= '9') keep = keep * 10 + (c - '0');
    }
    std::string text = Fit(line.size() > 2 ? std::string_view(line).substr(2) : std::string_view(), 78);
    // Count 0 is the stored form of a page break; text kept with it is not printed.
    if (keep < 1) {
      StartNewPage(run);
    } else {
      WriteReportLine(run, keep, text);
    }
  }
  lines.clear();
}

}  // namespace

bool DebugReportOn(const Run& run, int report) {
  if (!run.debug.open) return false;
  switch (report) {
    case kPathReport: return run.problem.pathReport;
    case kSectorReport: return run.problem.sectorReport;
    case kTableReport: return run.problem.tableReport;
    default: return false;
  }
}

void WriteDebugLine(Run& run, int keep, int report, std::string_view text) {
  if (keep == 0) {
    std::string_view command = TrimRight(text);
    if (command == "OpenReportFile") {
      run.debug.open = true;
      for (auto& lines : run.debug.lines) lines.clear();
      return;
    }
    if (command == "StartNewPage") {
      if (!DebugReportOn(run, report)) return;
      Append(run, report, 0, "");
      Append(run, report, 1, std::string(56, ' ') + RunDateText(run.problem.date));
      Append(run, report, 1, "");
      return;
    }
    if (command == "CloseReportFile") {
      if (!run.debug.open) return;
      StartNewPage(run);
      if (run.problem.pathReport) CopyInto(run, kPathReport, "*** DOSES BY PATH ***");
      if (run.problem.sectorReport) CopyInto(run, kSectorReport, "*** DOSES BY SECTOR ***");
      if (run.problem.tableReport) CopyInto(run, kTableReport, "*** TABLE DATA USED ***");
      run.debug.open = false;
      return;
    }
  }
  // A text with keep 0 that matches no command also arrives here and is replayed as a page break.
  if (DebugReportOn(run, report)) Append(run, report, keep, text);
}

}  // namespace talven
