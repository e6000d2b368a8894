// The terminals themselves: the virtual screen's and the ANSI terminal's
// clearing of a row's rest, what the ANSI terminal writes when it is done,
// its reading of lines and the note on a small terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/stdio_terminal.h"
#include "console/virtual_screen.h"
#include "run/text_format.h"
#include "tests/harness/scripted_run.h"

namespace talven {
namespace {

TEST(VirtualScreenTest, AShorterTextOverALongerOneLeavesNoTail) {
  VirtualScreen screen({"xx-999", "co-60"});
  talven::Run run;
  run.terminal = &screen;
  ShowText(run, 5, 0, std::string(79, 'z'));
  ShowText(run, 5, 8, "short");
  EXPECT_EQ(screen.Row(5), Fit(" zzzzzzz short", 80));  // the left part stays, the rest is blank
  // An answer asked again on the same row: the prompt clears the old one.
  ShowText(run, 9, 8, "NUCLIDE  3: ");
  std::string answer = ReadKeyboardLine(run);
  EXPECT_EQ(screen.Row(9), Fit("         NUCLIDE  3:  xx-999", 80));
  ShowText(run, 9, 8, "NUCLIDE  3: ");
  EXPECT_EQ(screen.Row(9), Fit("         NUCLIDE  3:", 80));
  answer = ReadKeyboardLine(run);
  EXPECT_EQ(screen.Row(9), Fit("         NUCLIDE  3:  co-60", 80));
}

// A pipe whose read end the terminal reads; the write end gets `input`.
struct Pipe {
  int fds[2] = {-1, -1};
  explicit Pipe(const std::string& input) {
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    if (write(fds[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
      throw std::runtime_error("write");
    }
    close(fds[1]);
  }
  ~Pipe() { close(fds[0]); }
};

// What an ANSI terminal wrote into a temporary file, once destroyed.
std::string Written(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string out;
  int c;
  while ((c = std::fgetc(file)) != EOF) out += static_cast<char>(c);
  return out;
}

TEST(AnsiTerminalTest, ErasesTheRestOfARowExceptAfterTheLastColumn) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  Pipe input("");
  {
    auto terminal = MakeAnsiTerminal(file, input.fds[0]);
    terminal->MoveCursor(3, 8);
    terminal->WriteLine(" Release rate");
    terminal->MoveCursor(4, 0);
    terminal->WriteLine(std::string(80, 'x'));  // reaches the last column
    terminal->MoveCursor(5, 70);
    terminal->WriteLine(std::string(20, 'y'));  // cut at the last column
    std::fflush(file);
    EXPECT_EQ(Written(file), "\x1b[4;9H Release rate\x1b[K\x1b[5;1H" + std::string("\x1b[5;1H") +
                                 std::string(80, 'x') + "\x1b[6;1H\x1b[6;71H" + std::string(10, 'y') +
                                 "\x1b[7;1H");
  }
  std::fclose(file);
}

TEST(AnsiTerminalTest, LeavesTheCursorBelowTheLastScreenWithAttributesReset) {
  struct Case {
    const char* what;
    std::function<void(Terminal&)> draw;
    std::string end;  // what the terminal writes when it is done
  } cases[] = {
      {"a text on row 12, blanks below it",
       [](Terminal& t) {
         t.MoveCursor(12, 8);
         t.WriteLine(" The last text");
         for (int r = 13; r < kScreenRows; ++r) {
           t.MoveCursor(r, 0);
           t.WriteLine(std::string(77, ' '));
         }
       },
       "\x1b[13;1H\r\n\x1b[0m\x1b[?25h"},
      {"an answer echoed on row 20",
       [](Terminal& t) {
         t.MoveCursor(20, 8);
         t.WriteLine(" Enter Y (YES) or N (NO): ");
         t.MoveCursor(20, 35);
         std::string line;
         t.ReadLine(&line);
       },
       "\x1b[21;1H\r\n\x1b[0m\x1b[?25h"},
      {"a text on the bottom row",
       [](Terminal& t) {
         t.MoveCursor(25, 0);
         t.WriteLine("bottom");
       },
       "\x1b[26;1H\r\n\x1b[0m\x1b[?25h"},
      {"a cleared screen",
       [](Terminal& t) {
         t.MoveCursor(5, 0);
         t.WriteLine("gone");
         t.ClearScreen();
       },
       "\x1b[1;1H\x1b[0m\x1b[?25h"},
  };
  for (const Case& c : cases) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    Pipe input("n\n");
    size_t before = 0;
    {
      auto terminal = MakeAnsiTerminal(file, input.fds[0]);
      c.draw(*terminal);
      std::fflush(file);
      before = static_cast<size_t>(std::ftell(file));
    }
    std::string all = Written(file);
    std::fclose(file);
    EXPECT_EQ(all.substr(before), c.end) << c.what;
  }
}

TEST(AnsiTerminalTest, ReadsLinesUntilTheEndOfTheInput) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  // Lines longer than one read, an empty line, a carriage return kept for
  // the caller, a last line without its line end.
  std::string longLine(10000, 'a');
  Pipe input(longLine + "\n\nrate\r\nlast");
  auto terminal = MakeAnsiTerminal(file, input.fds[0]);
  std::string line;
  ASSERT_TRUE(terminal->ReadLine(&line));
  EXPECT_EQ(line, longLine);
  ASSERT_TRUE(terminal->ReadLine(&line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(terminal->ReadLine(&line));
  EXPECT_EQ(line, "rate\r");
  ASSERT_TRUE(terminal->ReadLine(&line));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(terminal->ReadLine(&line));
  EXPECT_FALSE(terminal->ReadLine(&line));
  terminal.reset();
  std::fclose(file);
}

// An answer longer than the room after its prompt (a title of 80
// characters typed after a prompt that ends at column 50): the terminal's
// echo wrapped onto the rows below, where its tail stayed under the later
// texts of the screen. After the answer the part of the echo beyond column
// 79 is erased, as the screens show an answer only up to there, and the
// cursor goes to the start of the row below the answer.
TEST(AnsiTerminalTest, AnAnswerBeyondTheLastColumnLeavesNoTail) {
  struct Case {
    const char* what;
    int columns;  // the terminal's width
    int row, column;
    size_t length;
    std::string written;  // after the answer
  } cases[] = {
      {"80 characters at column 50: one row below", 80, 1, 50, 80, "\x1b[3;1H\x1b[2K\x1b[3;1H"},
      {"200 characters at column 50: three rows below", 80, 10, 50, 200,
       "\x1b[12;1H\x1b[2K\x1b[13;1H\x1b[2K\x1b[14;1H\x1b[2K\x1b[12;1H"},
      {"a terminal 132 wide: no wrap, the row beyond column 79", 132, 1, 50, 80, "\x1b[2;81H\x1b[K\x1b[3;1H"},
      {"an answer up to column 79", 80, 1, 50, 30, ""},
  };
  for (const Case& c : cases) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    Pipe input(std::string(c.length, 'T') + "\n");
    auto terminal = MakeAnsiTerminal(file, input.fds[0], c.columns);
    terminal->MoveCursor(c.row, c.column);
    const size_t before = Written(file).size();
    std::string line;
    ASSERT_TRUE(terminal->ReadLine(&line));
    EXPECT_EQ(Written(file).substr(before), c.written) << c.what;
    std::fclose(file);
  }
}

TEST(TerminalSizeNoteTest, OnlyASmallerTerminalIsNamed) {
  struct Case {
    int rows, columns;
    bool note;
  } cases[] = {{26, 80, false}, {50, 132, false}, {24, 80, true}, {26, 79, true},
               {10, 40, true},  {0, 0, false},    {0, 80, false}};
  for (const Case& c : cases) {
    std::string note = TerminalSizeNote(c.rows, c.columns);
    EXPECT_EQ(!note.empty(), c.note) << c.rows << " x " << c.columns;
    if (c.note) {
      EXPECT_NE(note.find(Printf("has %d rows and %d columns", c.rows, c.columns)), std::string::npos)
          << note;
      EXPECT_NE(note.find("need 26 rows and 80 columns"), std::string::npos) << note;
      EXPECT_NE(note.find("will not show. Going on.\n"), std::string::npos) << note;
      const std::string waiting = TerminalSizeNote(c.rows, c.columns, true);
      EXPECT_NE(waiting.find("will not show. Press Enter to go on, or Ctrl-C to stop.\n"), std::string::npos)
          << waiting;
    }
  }
}

}  // namespace
}  // namespace talven
