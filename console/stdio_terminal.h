// The terminal of the running program: standard input and output.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "run/terminal.h"

namespace talven {

// ANSI cursor control when standard output is a terminal, otherwise a plain
// transcript in which every shown text stands on a line of its own. When
// standard output is a terminal smaller than the screens, a note saying so
// goes to standard error first; when standard input is a terminal too, the
// note waits for Enter, read from the keyboard before the run begins (so
// that --record never records it).
//
// While the terminal exists, Ctrl-C (SIGINT), SIGTERM and SIGHUP end the
// keyboard input: the read waiting for a line (or the next one) returns the
// end of the input, so the run ends through its end-of-input path with the
// report closed; WhyInputEnded names the signal. A screen that can no longer
// be written (a pipe whose reader went away) ends the input the same way.
// Output never keeps a signal from ending the run: an ANSI terminal drops
// the rest of its output once it has taken none of it for a second, a
// transcript waits until it is taken, and neither waits any more once a
// signal has come. On destruction
// an ANSI terminal leaves the cursor at the start of the row below the last
// screen, with the attributes reset and the cursor shown.
//
// The keyboard lines are read from `input`: standard input, or an answer
// file's descriptor (--answers), which the size note never waits on.
std::unique_ptr<Terminal> MakeStdioTerminal(int input = 0);

// An ANSI terminal `columns` wide writing to `out` (at once, text by text)
// and reading lines from the file descriptor `input`, without the signal
// handling (tests of what it writes).
std::unique_ptr<Terminal> MakeAnsiTerminal(std::FILE* out, int input, int columns = kScreenColumns);

// The note for a terminal of `rows` x `columns` that is smaller than the
// 26 x 80 screens; empty when it is large enough or its size is unknown (0).
// It ends by asking for Enter when `waitForEnter`, else by going on.
std::string TerminalSizeNote(int rows, int columns, bool waitForEnter = false);

}  // namespace talven
