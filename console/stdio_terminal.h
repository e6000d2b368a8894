// The terminal of the running program: standard input and output.
#pragma once

#include <memory>

#include "run/terminal.h"

namespace talven {

// ANSI cursor control when standard output is a terminal, otherwise a plain
// transcript in which every shown text stands on a line of its own.
std::unique_ptr<Terminal> MakeStdioTerminal();

}  // namespace talven
