/*
 * Builds the dialogue from loops over run.terminal: show a prompt, read a line, clear the rows
 * below, and on a bad answer sound the alarm, explain and ask again. Keyboard input goes through
 * ReadKeyboardLine, where the end of the input ends the run, so the question loops have no such
 * case to handle. Numbers are checked for their form by ParseNumber before they are converted. The
 * fatal table messages meet in StopWithMessages, which fills the screen first and then gives the
 * report its own copy.
 */
#include "console/console.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "run/terminal.h"
#include "run/text_format.h"

namespace talven {

namespace {

bool IsNumberEnd(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr size_t kShownWidth = 71;                  // a text shown at column 8 (columns 9 to 79)
constexpr size_t kReportWidth = 78;                 // a report line
constexpr std::string_view kContinuation = "    ";  // begins the further lines of a wrapped message

// True when `token` has the form [sign] digits [. digits] [E|D [sign] digits]
// with at least one digit in the mantissa.
bool IsNumberForm(std::string_view token) {
  size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  size_t mantissaDigits = 0;
  while (i < token.size() && IsDigit(token[i])) ++i, ++mantissaDigits;
  if (i < token.size() && token[i] == '.') {
    ++i;
    while (i < token.size() && IsDigit(token[i])) ++i, ++mantissaDigits;
  }
  // A lone "." or "E5" has no mantissa digit and fails, while ".5" and "5." pass.
  if (mantissaDigits == 0) return false;
  if (i < token.size() && (token[i] == 'E' || token[i] == 'e' || token[i] == 'D' || token[i] == 'd')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    size_t exponentDigits = 0;
    while (i < token.size() && IsDigit(token[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  return i == token.size();
}

}  // namespace

void PositionCursor(Run& run, int row, int column) { run.terminal->MoveCursor(row, column); }

void ShowText(Run& run, int row, int column, std::string_view text) {
  run.terminal->MoveCursor(row, column);
  std::string line = " ";
  line += text;
  run.terminal->WriteLine(line);
  // WriteLine leaves the cursor on the next row, so it is brought back for the answer. The
  // 25-character yes/no prompt at column 8 puts it at 8 + 25 + 2 = 35.
  run.terminal->MoveCursor(row, column + static_cast<int>(text.size()) + 2);
}

void ClearRows(Run& run, int row) {
  const std::string blanks(77, ' ');
  for (int r = row; r < kScreenRows; ++r) {
    run.terminal->MoveCursor(r, 0);
    run.terminal->WriteLine(blanks);
  }
  run.terminal->MoveCursor(row, 0);
}

void ClearScreen(Run& run) { run.terminal->ClearScreen(); }

void SoundAlarm(Run& run) { run.terminal->Bell(); }

bool AskYesNo(Run& run, int row) {
  for (;;) {
    ShowText(run, row, 8, "Enter Y (YES) or N (NO): ");
    std::string answer = ReadKeyboardLine(run);
    char c = answer.empty() ? ' ' : answer[0];
    // Clearing comes before the answer is judged, so an old message goes on success too, and a new
    // one is drawn after it and stays.
    ClearRows(run, row + 2);
    if (c == 'Y' || c == 'y') return true;
    if (c == 'N' || c == 'n') return false;
    SoundAlarm(run);
    ShowText(run, 23, 8, "*** Enter either a Y or an N.");
  }
}

void ShowNumberHelp(Run& run) {
  SoundAlarm(run);
  ShowText(run, 20, 8, "*** The following are acceptable forms of putting in numbers:");
  ShowText(run, 21, 8, "***   .001  1.E-3  1E-3 1000.  1000  1E3  1.E3  1.E+3  1E+3");
  ShowText(run, 22, 8, "*** The following are NOT acceptable: 001  1X10-3  1,000  1X10+3");
  ShowText(run, 23, 8, "*** Please try typing your input value in again.");
}

void ReportMissingFile(Run& run, std::string_view name) {
  SoundAlarm(run);
  ShowText(run, 23, 8, "*** I can't find file " + Fit(name, 40));
}

void WaitForEnter(Run& run, int row, int column) {
  ShowText(run, row, column, "Press the \"Enter\" key to continue...");
  ReadKeyboardLine(run);
}

std::string ReadKeyboardLine(Run& run) {
  std::string line;
  if (!run.terminal->ReadLine(&line)) EndOfInput(run);
  // Lines are split at the newline, so input with CR LF ends still carries the CR here. It is
  // removed before the loop below would turn it into a trailing blank.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // A control character typed into an answer would reach the screen and the
  // report as it is; it counts as a blank.
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return line;
}

std::string ReadAnswerLine(Run& run, size_t length) { return Fit(ReadKeyboardLine(run), length); }

NumberRead ParseNumber(std::string_view line, float* target, bool* empty) {
  size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  *empty = start == line.size();
  // An empty line also returns kFailed, so a caller has to test *empty before the result, as
  // ReadNumber does.
  if (*empty) return NumberRead::kFailed;
  if (line[start] == '/') return NumberRead::kKeep;
  size_t end = start;
  while (end < line.size() && !IsNumberEnd(line[end])) ++end;
  std::string token(line.substr(start, end - start));
  // strtod alone would accept "inf" or "0x10" and would stop quietly at the X of "1X10-3".
  if (!IsNumberForm(token)) return NumberRead::kFailed;
  for (char& c : token) {
    // strtod knows no D exponent; "1D3" becomes "1E3" and reads as 1000.
    if (c == 'D' || c == 'd') c = 'E';
  }
  errno = 0;
  double value = std::strtod(token.c_str(), nullptr);
  // Tested before the cast, because converting a double beyond the float range is undefined.
  // "1E39" is a finite double but fails here; "1E400" is already infinite.
  if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) return NumberRead::kFailed;
  float read = static_cast<float>(value);
  if (read == 0.0f) read = 0.0f;  // "-0" (or "-1E-50") is zero, not negative zero
  *target = read;
  return NumberRead::kValue;
}

bool ReadNumber(Run& run, float* target) {
  for (;;) {
    std::string line = ReadKeyboardLine(run);
    bool empty = false;
    NumberRead result = ParseNumber(line, target, &empty);
    if (empty) continue;
    // kKeep counts as success, with the caller's value still in *target.
    return result != NumberRead::kFailed;
  }
}

float AskNumber(Run& run, int row, std::string_view prompt, int clearFrom, float start) {
  // Set once, outside the loop: a failed read leaves it alone, so a slash typed after a bad answer
  // still returns `start`.
  float value = start;
  for (;;) {
    ShowText(run, row, 8, prompt);
    bool ok = ReadNumber(run, &value);
    ClearRows(run, clearFrom);
    if (ok) return value;
    ShowNumberHelp(run);
  }
}

int Truncate(float value) {
  if (std::isnan(value)) return 0;
  // As a float, 2147483647 rounds to 2147483648, so >= catches just the values too large for the
  // cast, which would be undefined for them. Values inside the range lose their fraction: 2.9
  // gives 2 and -2.9 gives -2.
  if (value >= 2147483647.0f) return 2147483647;
  if (value <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<int>(value);
}

bool AskToChange(Run& run, int row, std::string_view warning) {
  ShowText(run, row, 8, warning);
  ShowText(run, row + 2, 8, "Do you want to CHANGE it?");
  // AskYesNo clears from two rows below its own, here row + 6, so the warning and the question
  // stay visible while it asks again.
  return AskYesNo(run, row + 4);
}

void StopForMissingTable(Run& run, std::string_view name) {
  std::vector<std::string> messages = {"*** File " + std::string(name) + " not found."};
  messages.insert(messages.end(), run.tableFolderNote.begin(), run.tableFolderNote.end());
  StopWithMessages(run, messages);
}

void StopForDamagedTable(Run& run, std::string_view name, std::string_view detail) {
  StopWithMessages(run, {"*** File " + std::string(name) + " is damaged.", "*** " + std::string(detail)});
}

void StopWithMessages(Run& run, const std::vector<std::string>& messages) {
  ClearScreen(run);
  SoundAlarm(run);
  int row = 5;
  std::vector<std::string> lines;
  for (const std::string& message : messages) {
    // Each message is wrapped twice because the screen and the report differ in width. `row` runs
    // on across the messages, so the next one starts below the last piece of this one.
    for (const std::string& piece : WrapText(message, kShownWidth, kContinuation))
      ShowText(run, row++, 8, piece);
    // In the report a line of 78 characters, blank-padded.
    for (const std::string& piece : WrapText(message, kReportWidth, kContinuation)) {
      lines.push_back(Fit(piece, kReportWidth));
    }
  }
  // `row` is already one past the last piece, so this leaves a blank row between: a single
  // one-line message on row 5 puts the advice on row 7.
  ShowText(run, row + 1, 8, "Please see the User's Guide for further instructions.");
  AbortRunWithLines(run, lines);
}

}  // namespace talven
