/*
 * Passes the program's screen operations on to the wrapped terminal and mirrors the text and
 * cursor in rows_, row_ and column_, so that a prompt can be recognised when it comes back. An
 * answer stays pending after it is read, since its fate shows only at the next ReadLine: a warning
 * and then the same prompt mean refused, anything else means accepted and recorded. The warning
 * flag and messages are reset before a new line is read, so they belong to one answer. Finish has
 * to follow the run, or the last pending answer is missing from the record.
 */
#include "console/answer_keeper.h"

#include <algorithm>

namespace talven {

namespace {

constexpr int kFirstMessageRow = 20;  // the "***" messages of a dialogue stand on rows 20 to 23
constexpr int kLastMessageRow = 23;
constexpr size_t kMessagesKept = 8;
constexpr std::string_view kYesNoPrompt = "Enter Y (YES) or N (NO):";

// The text with control characters as blanks, runs of blanks as one and no
// blanks at its ends: a screen text or an answer as a message quotes it.
std::string Quoted(std::string_view text) {
  std::string out;
  for (char c : text) {
    // The cast keeps bytes from 0x80 up, which are negative where char is signed, from being taken
    // for control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool IsWarning(std::string_view text) {
  const size_t start = text.find_first_not_of(' ');
  return start != std::string_view::npos && text.substr(start, 3) == "***";
}

}  // namespace

AnswerKeeper::AnswerKeeper(Terminal& terminal, Options options)
    : terminal_(terminal), options_(std::move(options)) {
  for (std::string& row : rows_) row.assign(kScreenColumns, ' ');
}

void AnswerKeeper::MoveCursor(int row, int column) {
  terminal_.MoveCursor(row, column);
  // The terminal still gets such a move, but the mirrored cursor stays put; column_ is thus below
  // kScreenColumns, which Put's subtraction needs.
  if (row < 0 || row >= kScreenRows || column < 0 || column >= kScreenColumns) return;
  row_ = row;
  column_ = column;
}

void AnswerKeeper::Put(std::string_view text) {
  if (row_ < kScreenRows) {
    std::string& row = rows_[static_cast<size_t>(row_)];
    const size_t at = static_cast<size_t>(column_);
    const size_t shown = std::min(text.size(), row.size() - at);
    // Replacing up to the row's end erases what a longer earlier text left there.
    row.replace(at, row.size() - at, text.substr(0, shown));
    row.resize(kScreenColumns, ' ');
    ++row_;
  }
  column_ = 0;
}

void AnswerKeeper::WriteLine(std::string_view text) {
  terminal_.WriteLine(text);
  // Put advances row_, so the row the text stands on is noted first.
  const int row = row_;
  Put(text);
  const std::string quoted = Quoted(text);
  if (quoted.empty()) return;
  const bool warning = IsWarning(text);
  if (warning) warned_ = true;
  if ((warning || (row >= kFirstMessageRow && row <= kLastMessageRow)) && messages_.size() < kMessagesKept) {
    messages_.push_back(quoted);
  }
}

void AnswerKeeper::ClearScreen() {
  terminal_.ClearScreen();
  for (std::string& row : rows_) row.assign(kScreenColumns, ' ');
  row_ = 0;
  column_ = 0;
}

void AnswerKeeper::Bell() {
  terminal_.Bell();
  warned_ = true;
}

AnswerKeeper::Prompt AnswerKeeper::CurrentPrompt() const {
  Prompt prompt;
  prompt.row = row_;
  prompt.column = column_;
  if (row_ < kScreenRows)
    prompt.text = rows_[static_cast<size_t>(row_)].substr(0, static_cast<size_t>(column_));
  return prompt;
}

std::string AnswerKeeper::QuestionText() const {
  const std::string prompt = Quoted(CurrentPrompt().text);
  // Yes/no questions share one prompt, so the nearest non-blank row above tells them apart, as in
  // "Do you want to CHANGE it? (Enter Y (YES) or N (NO):)".
  if (prompt != kYesNoPrompt) return prompt;
  for (int r = row_ - 1; r >= 0; --r) {
    const std::string above = Quoted(rows_[static_cast<size_t>(r)]);
    if (!above.empty()) return above + " (" + prompt + ")";
  }
  return prompt;
}

void AnswerKeeper::Record(const std::string& line) {
  if (options_.record == nullptr) return;
  ++recorded_;
  if (firstCommentLike_ == 0 && !line.empty() && line[0] == '#') firstCommentLike_ = recorded_;
  std::fwrite(line.data(), 1, line.size(), options_.record);
  std::fputc('\n', options_.record);
  if (std::fflush(options_.record) != 0) recordFailed_ = true;
}

bool AnswerKeeper::ReadLine(std::string* line) {
  const Prompt now = CurrentPrompt();
  if (pending_) {
    pending_ = false;
    // Both conditions count: a warning followed by a different prompt leaves the answer accepted.
    const bool refused = warned_ && now == pendingPrompt_;
    if (refused && options_.answerFile) {
      refusal_.push_back("*** Line " + std::to_string(pendingLineNumber_) + " of the answer file " +
                         options_.answerFileName + ": the answer \"" + Quoted(pendingLine_) + "\" to \"" +
                         pendingQuestion_ + "\" was refused.");
      for (const std::string& message : messages_) refusal_.push_back("    " + message);
      refusal_.push_back("*** A run from an answer file (--answers) stops at its first refused answer.");
      ended_ = true;
      return false;
    }
    if (!refused) Record(pendingLine_);
  }
  warned_ = false;
  messages_.clear();
  std::string read;
  for (;;) {
    if (!terminal_.ReadLine(&read)) {
      ended_ = true;
      return false;
    }
    ++linesRead_;
    if (options_.answerFile && !read.empty() && read[0] == '#') continue;
    break;
  }
  pending_ = true;
  pendingLine_ = read;
  pendingLineNumber_ = linesRead_;
  pendingPrompt_ = now;
  pendingQuestion_ = QuestionText();
  // The answer shows where it was typed, and the cursor goes to the next row.
  column_ = 0;
  if (row_ < kScreenRows) ++row_;
  *line = read;
  return true;
}

InputEnd AnswerKeeper::WhyInputEnded() const {
  return refusal_.empty() ? terminal_.WhyInputEnded() : InputEnd::kAnswerRefused;
}

std::vector<std::string> AnswerKeeper::InputEndLines() const {
  if (!refusal_.empty()) return refusal_;
  // A reader's reason can be kEndOfInput before anything has ended, as LineReader's is, so ended_
  // must confirm it.
  if (options_.answerFile && ended_ && terminal_.WhyInputEnded() == InputEnd::kEndOfInput) {
    return {"*** The answer file " + options_.answerFileName + " ended after line " +
            std::to_string(linesRead_) + " before the problem was complete."};
  }
  return terminal_.InputEndLines();
}

bool AnswerKeeper::Finish() {
  if (pending_) {
    // Clearing the flag keeps a second call from recording the answer twice.
    pending_ = false;
    Record(pendingLine_);
  }
  return !recordFailed_;
}

}  // namespace talven
