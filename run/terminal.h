// The text console as the run sees it: a cursor, lines written at the
// cursor, a clear, a bell and keyboard lines. The program talks to the real
// terminal (console/stdio_terminal.h); tests use a virtual screen
// (console/virtual_screen.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace talven {

inline constexpr int kScreenRows = 26;     // rows 0..25
inline constexpr int kScreenColumns = 80;  // columns 0..79

// Why the keyboard input ended (Terminal::ReadLine returned false).
enum class InputEnd {
  kEndOfInput,     // the input itself ended: the end of a file or pipe, a read error
  kInterrupted,    // Ctrl-C (SIGINT)
  kTerminated,     // SIGTERM
  kHangUp,         // the terminal was closed or the connection lost (SIGHUP)
  kScreenClosed,   // the screen can no longer be written (a pipe whose reader went away)
  kAnswerRefused,  // an answer of an answer file (--answers) was refused
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Moves the cursor to (row, column). A position outside the 80x26 screen
  // is ignored: the cursor stays where it was.
  virtual void MoveCursor(int row, int column) = 0;

  // Writes the text at the cursor as one output line (the part beyond
  // column 79 is not shown) and blanks the rest of the row, so that no tail
  // of a longer earlier text or of an earlier answer stays behind it; the
  // cursor then stands at the start of the next row. The buffer is taller than the screen: after the bottom row the
  // cursor is below the screen, nothing scrolls and nothing more is shown
  // until the cursor is moved.
  virtual void WriteLine(std::string_view text) = 0;

  // Blanks the whole screen; the cursor goes to (0, 0).
  virtual void ClearScreen() = 0;

  // The alarm; returns at once.
  virtual void Bell() = 0;

  // Reads one keyboard line, without its line end, into *line. Returns
  // false at the end of the input.
  virtual bool ReadLine(std::string* line) = 0;

  // After ReadLine returned false: why the input ended.
  virtual InputEnd WhyInputEnded() const { return InputEnd::kEndOfInput; }

  // After ReadLine returned false: the message lines that say so, when this
  // terminal has lines of its own for it (an answer file names its line);
  // empty for the standard message of WhyInputEnded.
  virtual std::vector<std::string> InputEndLines() const { return {}; }
};

}  // namespace talven
