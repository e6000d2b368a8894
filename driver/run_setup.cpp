/*
 * Prepares a run up to the title page of its report: it reads the mark for modified tables, asks
 * for the title and the company, and then either offers diagnostic reports or asks for the
 * facility's details. The company name decides which of the two follows, and also whether modified
 * tables are accepted. The answers are kept in run.problem, from which the title page is written.
 * RunSetup fixes the order; in particular, the report file is opened after the last refusal.
 */
#include "driver/run_setup.h"

#include <algorithm>

#include "console/console.h"
#include "data/parameter_table_check.h"
#include "data/reference_tables.h"
#include "report/debug_reports.h"
#include "report/report_file.h"
#include "run/text_format.h"

namespace talven {

namespace {

// Runs before the first question, so a missing table ends the program before the user has typed
// anything.
void ReadTablesModified(Run& run) {
  if (!TableExists(run, Table::kTableL4)) {
    ClearScreen(run);
    SoundAlarm(run);
    // The message on the bottom row, the note on the table folder (when
    // there is one) on the rows above it.
    std::vector<std::string> lines;
    for (const std::string& note : run.tableFolderNote) {
      for (const std::string& piece : WrapText(note, 78, "    ")) lines.push_back(piece);
    }
    // Put in front after the note has been wrapped, so the file message is the topmost of the
    // lines shown.
    lines.insert(lines.begin(), "*** File TABLEL4.DAT not found.");
    // The block ends on row 23: one line starts at row 23, three lines take rows 21 to 23. With
    // more than 24 lines the start would be negative, and max holds those rows at 0.
    int row = 24 - static_cast<int>(lines.size());
    for (const std::string& line : lines) ShowText(run, std::max(row++, 0), 0, line);
    // The steps below count on StopProgram not coming back, as the table read next does not exist.
    StopProgram(run, kExitAbnormal);
  }
  TableFile table(run, Table::kTableL4);
  ModifiedRecord record = ReadModifiedRecord(table);
  // The lowest bit alone carries the mark: 1 and 3 mean modified, 0 and 2 do not.
  run.problem.tablesModified = (record.modified & 1) != 0;
  run.problem.tableNote = Fit(record.note, kTableNoteLength);
}

// Asks which diagnostic reports the privileged user wants (0 to 7, the sum
// of 1, 2 and 4).
void AskDiagnosticReports(Run& run) {
  ClearRows(run, 5);
  ShowText(run, 6, 8, "ZUL REPORTS");
  ShowText(run, 7, 8, std::string(38, '-'));
  ShowText(run, 9, 12, "0 - NO debug output.");
  ShowText(run, 10, 12, "1 - Report DOSES per SECTOR.");
  ShowText(run, 11, 12, "2 - Report DOSES per NUCLIDE and PATH.");
  ShowText(run, 12, 12, "4 - Report all TABLE DATA used.");
  ShowText(run, 14, 8, "Enter SUM of desired reports.");
  ShowText(run, 15, 8, "For example, enter a 5 for reports 1 and 4.");
  int choice = 0;
  for (;;) {
    float value = AskNumber(run, 17, "Report(s): ", 20, 0.0f);
    // The cast drops the fraction, so the open limits match what it yields: -0.5 becomes 0 and 7.9
    // becomes 7, while -1 and 8 are asked again.
    if (value > -1.0f && value < 8.0f) {
      choice = static_cast<int>(value);
      break;
    }
    SoundAlarm(run);
    ShowText(run, 23, 0, "*** Enter a 0, 1, ..., or 7.");
  }
  // Each report has its own bit, so the sum can be taken apart again: 5 is 4 + 1 and turns on the
  // sector and table reports but not the path report.
  run.problem.sectorReport = (choice & 1) != 0;
  run.problem.pathReport = (choice & 2) != 0;
  run.problem.tableReport = (choice & 4) != 0;
  // Comes before RunSetup opens the report file; a choice of 0 writes no debug line.
  if (choice >= 1) WriteDebugLine(run, 0, kPathReport, "OpenReportFile");
}

// The company name is not asked here, since RunSetup needed it earlier to choose this path. The
// telephone number reuses row 10, hence the second clearing.
void AskIdentity(Run& run) {
  ClearRows(run, 10);
  ShowText(run, 10, 8, "Please type in your facility's name: ");
  run.problem.facilityName = ReadAnswerLine(run, 48);
  ShowText(run, 14, 8, "Please type in your facility's address: ");
  run.problem.facilityAddress = ReadAnswerLine(run, 48);
  ShowText(run, 18, 8, "Please type in name of the contact person at your facility:");
  run.problem.contactName = ReadAnswerLine(run, 48);
  ClearRows(run, 10);
  ShowText(run, 10, 8, "Please type in contact person's telephone number: ");
  run.problem.contactTelephone = ReadAnswerLine(run, 48);
}

void WriteBlankLines(Run& run, int count) {
  for (int i = 0; i < count; ++i) WriteReportLine(run, 1, " ");
}

// A line of the "Prepared by" and "Prepared for" blocks: 19 blanks and the
// text in a 59-character field.
void WriteBlockLine(Run& run, std::string_view text) {
  // The 19 blanks and the field of 59 make a line of 78 characters, whatever the length of the
  // text.
  WriteReportLine(run, 1, std::string(19, ' ') + Fit(text, 59));
}

void WriteTitlePage(Run& run) {
  WriteBlankLines(run, 2);
  WriteReportLine(run, 1, "   40 CFR PART 61, SUBPART I");
  WriteReportLine(run, 1, "   NATIONAL EMISSION STANDARDS FOR RADIONUCLIDE EMISSIONS FROM");
  WriteReportLine(run, 1, "   NRC LICENSEES AND NON-DOE FEDERAL FACILITIES");
  WriteBlankLines(run, 5);
  WriteReportLine(run, 1, "                       REPORT ON COMPLIANCE WITH");
  WriteReportLine(run, 1, " ");
  WriteReportLine(run, 1, "           THE CLEAN AIR ACT LIMITS FOR RADIONUCLIDE EMISSIONS");
  WriteReportLine(run, 1, " ");
  WriteReportLine(run, 1, "                    FROM THE TALVEN CODE - V1.7.");
  WriteBlankLines(run, 10);
  // The privileged user was not asked for the facility and contact, so the page ends here, after
  // 25 report lines. For others the two blocks add 26 more, blank ones included.
  if (run.problem.privilegedUser) return;
  WriteBlockLine(run, "Prepared by:");
  WriteBlockLine(run, " ");
  WriteBlockLine(run, run.problem.companyName);
  WriteBlockLine(run, run.problem.facilityName);
  WriteBlockLine(run, run.problem.facilityAddress);
  WriteBlockLine(run, " ");
  WriteBlockLine(run, run.problem.contactName);
  WriteBlockLine(run, run.problem.contactTelephone);
  for (int i = 0; i < 7; ++i) WriteBlockLine(run, " ");
  WriteBlockLine(run, "Prepared for:");
  WriteBlockLine(run, " ");
  WriteBlockLine(run, "ZUL");
  WriteBlockLine(run, "OFFICE OF RADIATION PROGRAMS");
  WriteBlockLine(run, "WASHINGTON, DC 20460");
  for (int i = 0; i < 6; ++i) WriteBlockLine(run, " ");
}

}  // namespace

// Both names are fitted to the longer length before they are compared, so blanks at the end make
// no difference, while a longer name does not match on its beginning alone. Upper and lower case
// are not evened out here.
bool IsPrivilegedCompany(std::string_view typed, std::string_view privileged) {
  size_t length = std::max(typed.size(), privileged.size());
  return Fit(typed, length) == Fit(privileged, length);
}

void ShowIntroductoryScreen(Run& run) {
  ClearScreen(run);
  ShowText(run, 1, 0, "   A PROGRAM DEVELOPED FOR THE ZUL TO");
  ShowText(run, 3, 0, " GAUGE COMPLIANCE WITH THE CLEAN AIR ACT LIMITS FOR RADIONUCLIDE EMISSIONS");
  ShowText(run, 6, 5, "This program is intended for use by NRC licensees and non-DOE");
  ShowText(run, 7, 5, "federal facilities to determine if they meet the radiation");
  ShowText(run, 8, 5, "dose standards imposed by the ZUL under the Clean Air Act.");
  ShowText(run, 10, 5, "The program has several levels of complexity. The methods used");
  ShowText(run, 11, 5, "at Levels 2 and 3 are identical to those in NCRP Commentary 3.");
  ShowText(run, 12, 5, "Level 4 is a more complex method requiring more input.");
  ShowText(run, 15, 5, "This model is intended to be used ONLY for determining compliance.");
  WaitForEnter(run, 23, 0);
}

void RunSetup(Run& run) {
  ReadTablesModified(run);
  ClearScreen(run);
  ShowText(run, 1, 8, "Please type in a TITLE for this problem.");
  run.problem.title = ReadAnswerLine(run, 80);
  ShowText(run, 5, 8, "I need some information identifying the company and facility");
  ShowText(run, 6, 8, "that this compliance report is for.");
  ShowText(run, 8, 8, "You may type in up to 48 characters in each field.");
  ShowText(run, 10, 8, "Please type in your company's name: ");
  run.problem.companyName = ReadAnswerLine(run, 48);
  // Cleared for both kinds of user, because AskDiagnosticReports, which sets them, runs for the
  // privileged one alone.
  run.problem.sectorReport = false;
  run.problem.pathReport = false;
  run.problem.tableReport = false;
  if (IsPrivilegedCompany(run.problem.companyName, run.settings.privilegedCompany)) {
    run.problem.privilegedUser = true;
    AskDiagnosticReports(run);
  } else {
    run.problem.privilegedUser = false;
    AskIdentity(run);
  }
  // This has to wait for the company name, which tells who the user is, and has to precede
  // OpenReportFile, so that a refused run creates no report.
  if (!run.problem.privilegedUser && run.problem.tablesModified) {
    SoundAlarm(run);
    ClearScreen(run);
    ShowText(run, 22, 0, "*** Data tables contain modified data.");
    ShowText(run, 23, 0, "*** You must be an authorized user to run TALVEN.");
    StopProgram(run, kExitRefused);
  }
  // The title page is written through the report file, so the file and its first page must be
  // there before it.
  OpenReportFile(run);
  StartNewPage(run);
  WriteTitlePage(run);
  if (run.problem.privilegedUser) CheckParameterTable(run);
}

}  // namespace talven
