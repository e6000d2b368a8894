// A terminal that records the answers: every keyboard line read through it
// is also written, in order, as one line of a text file, so that the file
// given as the input of a later run ("talven < FILE") answers every question
// the same way.
#pragma once

#include <cstdio>

#include "run/terminal.h"

namespace talven {

class AnswerRecorder : public Terminal {
 public:
  // Records the lines read from `terminal` into the open file `file`, which
  // the caller closes after the run.
  AnswerRecorder(Terminal& terminal, std::FILE* file) : terminal_(terminal), file_(file) {}

  void MoveCursor(int row, int column) override { terminal_.MoveCursor(row, column); }
  void WriteLine(std::string_view text) override { terminal_.WriteLine(text); }
  void ClearScreen() override { terminal_.ClearScreen(); }
  void Bell() override { terminal_.Bell(); }

  // Reads a line from the terminal and writes it to the file at once (a run
  // ended by Ctrl-C keeps the answers it had).
  bool ReadLine(std::string* line) override;
  InputEnd WhyInputEnded() const override { return terminal_.WhyInputEnded(); }

 private:
  Terminal& terminal_;
  std::FILE* file_;
};

}  // namespace talven
