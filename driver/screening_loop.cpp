/*
 * Drives one run from the opening screen to the closed files and turns its outcome into an exit
 * status. RunProgram fills a Run with the terminal, folders and settings and hands it to Screen,
 * which goes through set-up and nuclide entry and then makes one pass per chosen level. The
 * dialogues and computations arrive as function pointers in Computations, and the Run is the state
 * they share. A pass writes a heading, computes r and s, and normally shows and records them
 * before SelectLevel chooses what follows. A RunStopped thrown on the way is caught in RunProgram,
 * which finishes the files and returns the status.
 */
#include "driver/screening_loop.h"

#include "console/console.h"
#include "data/scratch_files.h"
#include "dialogs/input_range_warnings.h"
#include "driver/level_selection.h"
#include "driver/run_setup.h"
#include "report/debug_reports.h"
#include "report/number_text.h"
#include "report/report_file.h"
#include "report/results_file.h"
#include "report/results_picture.h"
#include "run/terminal.h"
#include "run/text_format.h"

namespace talven {

namespace {

std::string Line(std::string_view text) { return Fit(text, 78); }

void WriteLevelHeading(Run& run) {
  const ProblemState& p = run.problem;
  StartNewPage(run);
  // Only the first 12 characters decide, so a title that starts with 12 blanks is left out even if
  // text follows them. A shorter title is no problem for substr, which takes what there is.
  if (!IsBlank(p.title.substr(0, 12))) {
    WriteReportLine(run, 1, " ");
    // Three blanks and up to 75 characters of the title make at most 78, the width Line passes to
    // Fit.
    WriteReportLine(run, 1, Line("   " + p.title.substr(0, 75)));
  }
  if (p.tablesModified && !IsBlank(p.tableNote.substr(0, 12))) {
    WriteReportLine(run, 1, " ");
    WriteReportLine(run, 1, Line("   " + p.tableNote.substr(0, 75)));
  }
  WriteReportLine(run, 1, " ");
  WriteReportLine(run, 1, "   -----------------");
  WriteReportLine(run, 1, Line("   SCREENING LEVEL " + std::to_string(p.currentLevel)));
  WriteReportLine(run, 1, "   -----------------");
  WriteReportLine(run, 1, " ");
  WriteReportLine(run, 1, "    DATA ENTERED:");
  WriteReportLine(run, 1, "    -------------");
  WriteReportLine(run, 1, " ");
}

void ShowResultsHeading(Run& run) {
  ClearScreen(run);
  ShowText(run, 1, 8, "RESULTS:");
  ShowText(run, 2, 8, "--------");
}

// Level 1 results; returns the screen row of the verdict line.
int ShowLevelOneResults(Run& run, bool concentration, double* r, double* s, bool* verdict) {
  *s = ScaleIodineRatio(*s);
  *r = RoundResult(*r);
  *s = RoundResult(*s);
  // Both figures have been rounded in place, s after its scaling, so the tests below, the
  // sentences and the caller's AddLevelResult work with the same numbers.
  ShowResultsHeading(run);
  WriteReportLine(run, concentration ? 11 : 10, " ");
  WriteReportLine(run, 1, " ");
  WriteReportLine(run, 1, "    RESULTS:");
  WriteReportLine(run, 1, "    --------");
  const std::string subject = concentration ? "You are emitting " : "You possess ";
  int row = 4;
  // Exactly 1.0 still passes. This method only clears the verdict, so the caller must set it to
  // true first. The row starts at 4; both sentences together move it to 4 + 3 + 2 = 9.
  if (*r > 1.0f) {
    *verdict = false;
    std::string sentence = subject + FormatResult(*r, 1) + " times the allowable amount";
    std::string table = concentration ? "given in the concentration table." : "given in the possession table.";
    ShowText(run, row, 8, Line("    " + sentence));
    ShowText(run, row + 1, 8, Line("    " + table));
    WriteReportLine(run, 1, " ");
    WriteReportLine(run, 1, Line("        " + sentence));
    WriteReportLine(run, 1, Line("        " + table));
    row += 3;
  }
  if (*s > 1.0f) {
    *verdict = false;
    std::string sentence = subject + FormatResult(*s, 1) + " times the allowable amount of Iodine.";
    ShowText(run, row, 8, Line("    " + sentence));
    WriteReportLine(run, 1, " ");
    WriteReportLine(run, 1, Line("        " + sentence));
    row += 2;
  }
  return row;
}

// Level 2 to 4 results; returns the screen row of the verdict line.
int ShowDoseResults(Run& run, double* r, double* s, bool* verdict) {
  *r = RoundResult(*r);
  *s = RoundResult(*s);
  *verdict = *r <= 10.0f && *s <= 3.0f;
  // The verdict rests on the rounded figures and both limits are inclusive: 10.0 with 3.0
  // complies, 9.0 with 3.1 due to iodine does not.
  ShowResultsHeading(run);
  const std::string total = "Effective dose equivalent: " + FormatResult(*r, 1) + " mrem/yr.";
  const std::string iodine = "Effective dose equivalent: " + FormatResult(*s, 1) + " mrem/yr due to Iodine.";
  ShowText(run, 4, 8, Line(total));
  int row = 6;
  if (*s > 0.0f) {
    ShowText(run, 6, 8, Line(iodine));
    row = 8;
  }
  WriteReportLine(run, 13, " ");
  WriteReportLine(run, 1, "    RESULTS:");
  WriteReportLine(run, 1, "    --------");
  WriteReportLine(run, 1, " ");
  WriteReportLine(run, 1, Line("        " + total));
  if (*s > 0.0f) {
    WriteReportLine(run, 1, " ");
    WriteReportLine(run, 1, Line("        " + iodine));
  }
  return row;
}

// Speaks for the last pass alone: a facility that failed level 1 and then complied at level 2 is
// reported as in compliance.
void WriteFinalVerdict(Run& run, bool verdict) {
  const ProblemState& p = run.problem;
  if (verdict) {
    WriteReportLine(run, 7, "        This facility is in COMPLIANCE.");
    WriteReportLine(run, 1, " ");
    WriteReportLine(run, 1, "        It may or may not be EXEMPT from reporting to the ZUL.");
    WriteReportLine(run, 1, " ");
    WriteReportLine(run, 1, "        You may contact your regional ZUL office for more information.");
    return;
  }
  WriteReportLine(run, 7, p.windRoseFlag == 1 ? "        This facility is NOT in COMPLIANCE."
                                              : "        This facility is NOT in COMPLIANCE (1).");
  WriteReportLine(run, 1, " ");
  WriteReportLine(run, 1, "        Please send this report to your regional ZUL office.");
  WriteReportLine(run, 1, " ");
  WriteReportLine(run, 1, "        You may contact your regional ZUL office to determine further action.");
  // Explains the mark (1) in the sentence above, which a windRoseFlag of 1 leaves out. Below level
  // 4 the hint is a higher level; at level 4 it is the wind rose.
  if (p.windRoseFlag == 0) {
    WriteReportLine(run, 4, " ");
    WriteReportLine(run, 1, p.currentLevel == 4 ? "        (1) Doses may be lower if you use a wind rose."
                                                : "        (1) You may comply at a higher level.");
  }
}

// Gives the problem state its start values; what the run setup set stays.
void ResetProblem(ProblemState* p) {
  // The fields are copied one by one because assigning the whole state would wipe the title, the
  // date and the report choices. A field added to ProblemState keeps its old value here unless it
  // is listed too.
  ProblemState start;
  p->currentLevel = start.currentLevel;
  p->windRoseFlag = start.windRoseFlag;
  p->unitsAnswer = start.unitsAnswer;
  p->stackCount = start.stackCount;
  p->stack = start.stack;
  p->stackNuclideCount = start.stackNuclideCount;
  p->meanWindSpeed = start.meanWindSpeed;
  p->downwindFraction = start.downwindFraction;
  p->windFrequency = start.windFrequency;
  p->windSpeed = start.windSpeed;
  p->unusual = start.unusual;
}

// The whole run after the start of the console; returns the exit status of
// a normal end.
int Screen(Run& run, const Computations& c) {
  ProblemState& p = run.problem;
  ShowIntroductoryScreen(run);
  RunSetup(run);
  // Must come before enterNuclides, which sets stackCount and may raise currentLevel to 4; a later
  // reset would undo both.
  ResetProblem(&p);
  c.enterNuclides(run);
  int goOn = 1;
  if (p.currentLevel == 4) {
    ClearScreen(run);
    ShowText(run, 5, 8, "This facility possesses radionuclides that require you to");
    ShowText(run, 6, 8, "use level 4 of TALVEN.  You are now at level 4.");
    WaitForEnter(run, 20, 8);
  } else {
    SelectLevel(run, &goOn, &p.windRoseFlag, &p.currentLevel);
  }
  WriteDefaultStacks(run, p.stackCount);

  double r = 0.0;  // the result of the last pass (r = -1.0: Level 1 refused)
  double s = 0.0;
  bool verdict = true;
  for (;;) {
    WriteLevelHeading(run);
    // Kept as a copy because SelectLevel may overwrite p.currentLevel at the end of the pass.
    const int level = p.currentLevel;
    bool concentration = true;
    bool refused = false;
    if (level == 1) {
      LevelOneResult result = c.levelOne(run);
      concentration = result.concentrationMethod;
      r = result.r;
      s = result.s;
      // Level 1 signals a refusal with r = -1, a value floating point holds exactly, so the
      // equality test is reliable.
      refused = r == -1.0f;
    } else {
      if (level == 4) {
        // Clears these entries before gatherInputs, so that what an earlier pass left in them does
        // not carry over into level 4. The wind speed and receptor entries are cleared only when a
        // wind rose is used.
        p.unusual[kUnusualMilkMeatFarm] = {0, 0};
        if (p.windRoseFlag == 1) {
          p.unusual[kUnusualWindSpeed] = {0, 0};
          p.unusual[kUnusualReceptor] = {0, 0};
        }
      }
      c.gatherInputs(run);
      DoseResult result;
      if (level == 2 || level == 3) {
        result = c.screeningDoses(run);
      } else if (p.windRoseFlag == 1) {
        result = c.windRoseDoses(run);
      } else {
        result = c.level4Doses(run);
      }
      r = result.r;
      s = result.s;
    }
    // The flag alone is not enough, since it may be 1 at another level. A wind rose pass gets no
    // NOTES heading and is the last one: it leaves the loop without waiting for Enter or asking
    // for a level.
    const bool windRosePass = level == 4 && p.windRoseFlag == 1;
    if (!refused) {
      if (!windRosePass) {
        WriteReportLine(run, 8, " ");
        WriteReportLine(run, 1, " ");
        WriteReportLine(run, 1, "    NOTES:");
        WriteReportLine(run, 1, "    ------");
      }
      // Set anew in each pass that is not refused, because ShowLevelOneResults never sets it to
      // true; a failure would otherwise stick when level 1 is run again.
      verdict = true;
      ReportUnusualInputs(run);
      int row = level == 1 ? ShowLevelOneResults(run, concentration, &r, &s, &verdict)
                           : ShowDoseResults(run, &r, &s, &verdict);
      // Has to follow the results screen, which rounds r and s through the pointers.
      AddLevelResult(run, level, r, s, verdict, false);
      std::string line = (verdict ? "*** Comply at level " : "*** Failed at level ") + std::to_string(level) + ".";
      ShowText(run, row, 8, Line(line));
      WriteReportLine(run, 1, " ");
      WriteReportLine(run, 1, Line("        " + line));
      WriteReportLine(run, 1, " ");
      if (windRosePass) break;
      WaitForEnter(run, 20, 8);
    } else {
      // A refused level 1 shows no results and leaves verdict alone, but is still recorded, with
      // the refusal flag set.
      AddLevelResult(run, level, r, s, false, true);
    }
    SelectLevel(run, &goOn, &p.windRoseFlag, &p.currentLevel);
    if (goOn != 1) break;
  }

  // Only a refusal in the last pass suppresses the final verdict; after a refusal followed by
  // level 2, r holds the level 2 dose.
  if (r != -1.0f) {
    WriteFinalVerdict(run, verdict);
    AddFinalVerdict(run, verdict);
  }
  if (p.sectorReport || p.pathReport || p.tableReport) WriteDebugLine(run, 0, kPathReport, "CloseReportFile");
  bool written = CloseReportFile(run);
  DeleteScratchFiles(run);
  std::vector<std::string> failures;
  // Failures are collected instead of returned at once, so that a bad report does not keep the
  // picture and the results file from being finished.
  if (!written) {
    failures.push_back("*** The report file " + std::string(TrimRight(run.report.fileName)) +
                       " could not be written completely.");
  }
  if (PictureWanted(run) && !WriteResultsPicture(run)) {
    failures.push_back("*** The picture " + run.results.pictureName + " could not be written.");
  }
  // Receives the report and picture failures found so far. Its own failure can only be added
  // afterwards, and so reaches the terminal but not this call.
  const bool resultsWritten = CloseResultsFile(run, failures);
  if (!resultsWritten) {
    failures.push_back("*** The results file " + run.results.fileName + " could not be written completely.");
  }
  for (const std::string& failure : failures) {
    run.terminal->WriteLine("");
    run.terminal->WriteLine(" " + failure);
  }
  return failures.empty() ? 0 : kExitAbnormal;
}

}  // namespace

// Only the hour changes: 15:04 becomes 3:04 and can no longer be told from 3:04 in the morning.
RunDate ClockDate(int year, int month, int day, int hour, int minute) {
  RunDate date;
  date.year = year;
  date.month = month;
  date.day = day;
  date.hour = hour > 12 ? hour - 12 : hour;
  date.minute = minute;
  return date;
}

int RunProgram(Terminal& terminal, const std::filesystem::path& workDir,
               const std::filesystem::path& tableDir, const RunDate& date, const Settings& settings,
               const Computations& computations, const std::vector<std::string>& tableFolderNote,
               const ResultsOutput& results) {
  Run run;
  run.terminal = &terminal;
  run.workDir = workDir;
  run.tableDir = tableDir;
  run.tableFolderNote = tableFolderNote;
  run.settings = settings;
  run.problem.date = date;
  run.results.file = results.file;
  run.results.fileName = results.fileName;
  run.results.pictureName = results.pictureName;
  // Needs the file and names assigned above, and comes before Screen so that the header precedes
  // the rows of the passes.
  WriteResultsHeader(run);
  try {
    return Screen(run, computations);
  } catch (const RunStopped& stopped) {
    const int status = FinishStoppedRun(run, stopped);
    if (stopped.removeScratchFiles) {
      // Removed without opening them, which could itself end the run.
      std::error_code ignored;
      // With an error_code, remove reports a failure instead of throwing, and a file that does not
      // exist is no error, so the clean-up cannot displace the status obtained above.
      std::filesystem::remove(WorkPath(run, kNuclidesFile), ignored);
      std::filesystem::remove(WorkPath(run, kStacksFile), ignored);
    }
    std::vector<std::string> why = stopped.messageLines;
    // A stop that brings no message still gives the results file a reason, chosen by the exit
    // status.
    if (why.empty()) {
      why.push_back(stopped.exitStatus == kExitRefused ? "the run was refused before the report was created"
                                                       : "the run stopped before the report was created");
    }
    CloseResultsFile(run, why);
    return status;
  }
}

int RunProgram(Terminal& terminal, const std::filesystem::path& workDir, const RunDate& date,
               const Settings& settings, const Computations& computations) {
  return RunProgram(terminal, workDir, workDir, date, settings, computations);
}

}  // namespace talven
