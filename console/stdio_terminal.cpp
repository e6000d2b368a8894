// The real console: standard input and output.
#include "console/stdio_terminal.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>


namespace talven {

namespace {

// ANSI cursor control on a terminal. The cursor is tracked here so that a
// line written at the bottom row scrolls like it does on the screen we model.
class AnsiTerminal : public Terminal {
 public:
  void MoveCursor(int row, int column) override {
    if (row < 0 || row >= kScreenRows || column < 0 || column >= kScreenColumns) return;
    row_ = row;
    column_ = column;
    std::printf("\x1b[%d;%dH", row + 1, column + 1);
  }

  void WriteLine(std::string_view text) override {
    // As on the console the program was made for, the buffer is taller than
    // the screen: a line end on the bottom row leaves the cursor below the
    // screen instead of scrolling it, and what is written there is not shown.
    if (row_ < kScreenRows) {
      size_t room = static_cast<size_t>(kScreenColumns - column_);
      std::string shown(text.substr(0, room));
      std::fwrite(shown.data(), 1, shown.size(), stdout);
      // The rest of the row is erased. Not after a text that reaches the
      // last column: a terminal 80 columns wide keeps its cursor on that
      // column and would erase the text's last character.
      if (shown.size() < room) std::fputs("\x1b[K", stdout);
      ++row_;
      if (row_ < kScreenRows) std::printf("\x1b[%d;1H", row_ + 1);
    }
    column_ = 0;
  }

  void ClearScreen() override {
    std::fputs("\x1b[H\x1b[2J", stdout);
    row_ = 0;
    column_ = 0;
  }

  void Bell() override {
    std::fputc('\a', stdout);
    std::fflush(stdout);
  }

  bool ReadLine(std::string* line) override {
    std::fflush(stdout);
    if (!std::getline(std::cin, *line)) return false;
    column_ = 0;
    if (row_ < kScreenRows) ++row_;
    return true;
  }

 private:
  int row_ = 0;
  int column_ = 0;
};

// A plain transcript for a piped run: every shown text on a line of its own,
// without cursor movements, blank fillers or the bell; a cleared screen shows
// as an empty line.
class TranscriptTerminal : public Terminal {
 public:
  void MoveCursor(int, int) override {}

  void WriteLine(std::string_view text) override {
    size_t end = text.find_last_not_of(' ');
    if (end == std::string_view::npos) return;
    std::fwrite(text.data(), 1, end + 1, stdout);
    std::fputc('\n', stdout);
  }

  void ClearScreen() override { std::fputc('\n', stdout); }

  void Bell() override {}

  bool ReadLine(std::string* line) override {
    std::fflush(stdout);
    return static_cast<bool>(std::getline(std::cin, *line));
  }
};

}  // namespace

std::unique_ptr<Terminal> MakeStdioTerminal() {
  if (isatty(STDOUT_FILENO)) return std::make_unique<AnsiTerminal>();
  return std::make_unique<TranscriptTerminal>();
}

}  // namespace talven
