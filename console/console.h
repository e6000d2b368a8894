// The console dialogue primitives: every screen of the program is drawn and
// every answer read through these operations. Rows 0..25 and columns from 0
// at the top left; prompts usually at column 8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run/run_end.h"
#include "run/run_state.h"

namespace talven {

// Moves the cursor to (row, column).
void PositionCursor(Run& run, int row, int column);

// Writes one blank and the text as one line starting at (row, column), then
// puts the cursor one blank column after the text: (row, column + size + 2).
void ShowText(Run& run, int row, int column, std::string_view text);

// Blanks rows `row` to 25 (a line of 77 blanks from column 0 on each, which
// clears the whole row) and puts the cursor at (row, 0). A row greater than
// 25 only moves the cursor.
void ClearRows(Run& run, int row);

// Clears the whole console.
void ClearScreen(Run& run);

// The alarm tone.
void SoundAlarm(Run& run);

// Asks "Enter Y (YES) or N (NO): " at (row, 8) until the first character of
// the answer is Y, y, N or n; returns true for yes.
bool AskYesNo(Run& run, int row);

// The alarm and the four lines explaining acceptable numbers on rows 20-23.
void ShowNumberHelp(Run& run);

// "*** I can't find file " and the 40-character name at (23, 8), after the
// alarm.
void ReportMissingFile(Run& run, std::string_view name);

// "Press the "Enter" key to continue..." at (row, column), then waits for a
// line, whose content is ignored.
void WaitForEnter(Run& run, int row, int column);

// Reads one keyboard line, control characters (a tab, an escape) taken as
// blanks; the end of the input ends the run (EndOfInput).
std::string ReadKeyboardLine(Run& run);

// Reads one keyboard line cut or blank-padded to `length` characters.
std::string ReadAnswerLine(Run& run, size_t length);

// Outcome of reading a free-form number.
enum class NumberRead {
  kValue,   // a value was read into the target
  kKeep,    // a slash before any value: the target keeps its value
  kFailed,  // the answer is not a number
};

// Interprets one answer line as a free-form number: blanks before the value
// are skipped, the value ends at a blank, comma, slash or the end of the
// line, a sign, digits with an optional point and an optional E or D
// exponent are accepted. `empty` is set when the line holds nothing (the
// caller then reads on). A value beyond the range of a 4-byte real fails.
NumberRead ParseNumber(std::string_view line, float* target, bool* empty);

// Reads a free-form number from the keyboard into *target; lines that hold
// nothing are skipped. Returns false on a failed read (the target is then
// unchanged).
bool ReadNumber(Run& run, float* target);

// The standard numeric question: shows the prompt at (row, 8), reads a
// number, clears rows from `clearFrom`, and on a failed read shows the number
// help and asks again. Returns the value; `start` is the value a lone slash
// keeps.
float AskNumber(Run& run, int row, std::string_view prompt, int clearFrom, float start);

// A real truncated toward zero to a whole number, as the dialogues read
// levels, counts and menu choices; values beyond the integer range stay at
// its ends instead of overflowing.
int Truncate(float value);

// A soft limit: `warning` at (row, 8), "Do you want to CHANGE it?" at
// (row + 2, 8) and the yes/no question at row + 4. Returns true when the
// user wants to change the value.
bool AskToChange(Run& run, int row, std::string_view warning);

// The run-ending operations AbortRun, AbortRunWithLines and StopProgram,
// and the end of the input, are those of run/run_end.h.

// Ends the run because a reference table cannot be found: "*** File NAME not
// found." (and the run's note on its table folder, when it has one) on the
// screen and in the report, which is closed. Does not return.
[[noreturn]] void StopForMissingTable(Run& run, std::string_view name);

// Ends the run because a reference table is damaged: the file named, what is
// wrong with it, on the screen and in the report. Does not return.
[[noreturn]] void StopForDamagedTable(Run& run, std::string_view name, std::string_view detail);

// Ends the run with the "***" messages on a cleared screen from row 5 on
// (after the alarm) and in the report, each wrapped at blanks onto the next
// rows where it is longer than the screen's room at column 8 or a report
// line, then "Please see the User's Guide for further instructions." below
// them. StopForMissingTable and StopForDamagedTable use it. Does not return.
[[noreturn]] void StopWithMessages(Run& run, const std::vector<std::string>& messages);

}  // namespace talven
