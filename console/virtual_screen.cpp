#include "console/virtual_screen.h"

namespace talven {

VirtualScreen::VirtualScreen(std::vector<std::string> answers)
    : answers_(answers.begin(), answers.end()) {
  ClearScreen();
}

void VirtualScreen::MoveCursor(int row, int column) {
  if (row < 0 || row >= kScreenRows || column < 0 || column >= kScreenColumns) return;
  row_ = row;
  column_ = column;
}

void VirtualScreen::Put(std::string_view text) {
  if (row_ >= kScreenRows) return;  // below the screen: not shown
  for (char c : text) {
    if (column_ >= kScreenColumns) break;  // beyond the right edge: not shown
    rows_[row_][column_++] = c;
  }
}

void VirtualScreen::NewLine() {
  // The console buffer is taller than the screen: a line end on the bottom
  // row leaves the cursor below it and nothing scrolls.
  column_ = 0;
  if (row_ < kScreenRows) ++row_;
}

void VirtualScreen::WriteLine(std::string_view text) {
  Put(text);
  // The rest of the row is blanked, as the terminal does: nothing of a
  // longer earlier text or of an earlier answer stays behind the new text.
  if (row_ < kScreenRows) rows_[row_].replace(column_, kScreenColumns - column_, kScreenColumns - column_, ' ');
  NewLine();
  size_t end = text.find_last_not_of(' ');
  if (end != std::string_view::npos) transcript_.emplace_back(text.substr(0, end + 1));
}

void VirtualScreen::ClearScreen() {
  for (auto& row : rows_) row = std::string(kScreenColumns, ' ');
  row_ = 0;
  column_ = 0;
}

void VirtualScreen::Bell() { ++bells_; }

bool VirtualScreen::ReadLine(std::string* line) {
  Snapshot snapshot;
  snapshot.rows = rows_;
  snapshot.cursorRow = row_;
  snapshot.cursorColumn = column_;
  snapshots_.push_back(snapshot);
  if (answers_.empty()) return false;
  *line = answers_.front();
  answers_.pop_front();
  // The typed answer shows at the cursor, like a terminal's echo.
  Put(*line);
  NewLine();
  return true;
}

void VirtualScreen::AddAnswers(const std::vector<std::string>& answers) {
  answers_.insert(answers_.end(), answers.begin(), answers.end());
}

std::string VirtualScreen::Row(int row) const { return rows_[row]; }

std::string VirtualScreen::RowText(int row) const {
  size_t end = rows_[row].find_last_not_of(' ');
  return end == std::string::npos ? std::string() : rows_[row].substr(0, end + 1);
}

std::string VirtualScreen::Dump() const {
  std::string out;
  for (int r = 0; r < kScreenRows; ++r) {
    out += RowText(r);
    out += '\n';
  }
  return out;
}

}  // namespace talven
