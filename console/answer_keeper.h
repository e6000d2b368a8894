// The answers of a run as the program takes them. The keeper stands
// between the program and its terminal and follows the screen, so that it
// knows an answer the program refused: after the answer the program
// sounded the alarm or showed a "***" message, and then asked the same
// question again (the same prompt at the same place). A soft limit's "Do
// you want to CHANGE it?" is a question of its own, so an answer it follows
// is not refused.
//
// - Recording (--record FILE): every answer the program accepted is
//   written, in order, as one line of the record; a refused answer is left
//   out. So the record answers the same run again, both as the input of a
//   later run (talven < FILE) and as its answer file (--answers FILE).
// - An answer file (--answers FILE): the lines come from the file, lines
//   beginning with "#" are comments, and the first answer the program
//   refuses ends the input at once (InputEnd::kAnswerRefused), with message
//   lines naming the file's line, the answer, the question and what the
//   program said; the end of the file names its last line.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "run/terminal.h"

namespace talven {

class AnswerKeeper : public Terminal {
 public:
  struct Options {
    std::FILE* record = nullptr;  // accepted answers go here, one a line; null: none recorded
    bool answerFile = false;      // the terminal's lines are an answer file's
    std::string answerFileName;   // its name as given, for the messages
  };

  // Keeps the answers read from `terminal`, which the keeper writes to.
  AnswerKeeper(Terminal& terminal, Options options);

  void MoveCursor(int row, int column) override;
  void WriteLine(std::string_view text) override;
  void ClearScreen() override;
  void Bell() override;
  bool ReadLine(std::string* line) override;
  InputEnd WhyInputEnded() const override;
  std::vector<std::string> InputEndLines() const override;

  // The run has ended: the last answer, which no refusal followed, is
  // recorded. Returns false when the record could not be written.
  bool Finish();

  // The lines that said why the input of an answer file ended at a refused
  // answer; empty when it did not.
  const std::vector<std::string>& refusal() const { return refusal_; }

  // The line of the record that holds the first recorded answer beginning
  // with "#", which an answer file would take as a comment; 0 when none.
  int firstCommentLikeAnswer() const { return firstCommentLike_; }

  // The question the program asks now, as the screen shows it: the text of
  // the cursor's row before the cursor, and for a yes/no question the
  // question above it too.
  std::string QuestionText() const;

 private:
  struct Prompt {
    int row = -1;
    int column = -1;
    std::string text;  // the row before the cursor
    bool operator==(const Prompt&) const = default;
  };

  Prompt CurrentPrompt() const;
  void Put(std::string_view text);
  void Record(const std::string& line);

  Terminal& terminal_;
  Options options_;
  std::array<std::string, kScreenRows> rows_;
  int row_ = 0;
  int column_ = 0;

  // Since the last answer was read: the alarm or a "***" text, and the
  // message texts shown ("***" texts and texts on the message rows).
  bool warned_ = false;
  std::vector<std::string> messages_;

  bool pending_ = false;       // an answer was read whose fate the next question tells
  std::string pendingLine_;    // as read
  int pendingLineNumber_ = 0;  // its line of the answer file
  Prompt pendingPrompt_;       // the question it answered
  std::string pendingQuestion_;

  int linesRead_ = 0;  // lines the terminal gave, comments included
  int recorded_ = 0;   // lines written to the record
  int firstCommentLike_ = 0;
  bool recordFailed_ = false;
  bool ended_ = false;  // the input ended (ReadLine returned false)
  std::vector<std::string> refusal_;
};

}  // namespace talven
