// An 80x26 screen in memory that follows the console's cursor rules, fed
// with scripted answer lines. Tests drive whole runs with it and look at
// what a row says.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "run/terminal.h"

namespace talven {

class VirtualScreen : public Terminal {
 public:
  explicit VirtualScreen(std::vector<std::string> answers = {});

  // Terminal.
  void MoveCursor(int row, int column) override;
  void WriteLine(std::string_view text) override;
  void ClearScreen() override;
  void Bell() override;
  bool ReadLine(std::string* line) override;

  // Adds answer lines after the ones already scripted.
  void AddAnswers(const std::vector<std::string>& answers);

  // Row `row` as shown, 80 characters; RowText without trailing blanks.
  std::string Row(int row) const;
  std::string RowText(int row) const;
  // The whole screen, rows without trailing blanks, one per line.
  std::string Dump() const;

  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  int bellCount() const { return bells_; }
  size_t answersLeft() const { return answers_.size(); }

  // The screen as it was when each answer was asked for, before the answer
  // was echoed: one entry per ReadLine call, in order.
  struct Snapshot {
    std::array<std::string, kScreenRows> rows;  // 80 characters each
    int cursorRow = 0;
    int cursorColumn = 0;
  };
  const std::vector<Snapshot>& snapshots() const { return snapshots_; }

  // Every non-blank text written, without trailing blanks, in order: what
  // the user saw, including lines later cleared.
  const std::vector<std::string>& transcript() const { return transcript_; }

 private:
  void Put(std::string_view text);
  void NewLine();

  std::array<std::string, kScreenRows> rows_;
  int row_ = 0;
  int column_ = 0;
  int bells_ = 0;
  std::deque<std::string> answers_;
  std::vector<Snapshot> snapshots_;
  std::vector<std::string> transcript_;
};

}  // namespace talven
