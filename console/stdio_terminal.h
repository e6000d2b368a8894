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
// goes to standard error first.
//
// While the terminal exists, Ctrl-C (SIGINT) and SIGTERM end the keyboard
// input: the read waiting for a line (or the next one) returns the end of the
// input, so the run ends through its end-of-input path with the report
// closed. On destruction an ANSI terminal leaves the cursor at the start of
// the row below the last screen, with the attributes reset and the cursor
// shown.
std::unique_ptr<Terminal> MakeStdioTerminal();

// An ANSI terminal writing to `out` and reading lines from the file
// descriptor `input`, without the signal handling (tests of what it writes).
std::unique_ptr<Terminal> MakeAnsiTerminal(std::FILE* out, int input);

// The note for a terminal of `rows` x `columns` that is smaller than the
// 26 x 80 screens; empty when it is large enough or its size is unknown (0).
std::string TerminalSizeNote(int rows, int columns);

}  // namespace talven
