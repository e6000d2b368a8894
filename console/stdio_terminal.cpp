// The real console: standard input and output.
#include "console/stdio_terminal.h"

#include <sys/ioctl.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <string>

#include "run/text_format.h"

namespace talven {

namespace {

volatile std::sig_atomic_t gInterrupted = 0;

extern "C" void OnInterrupt(int) { gInterrupted = 1; }

// SIGINT and SIGTERM while the run goes on: both are blocked except while a
// read waits for the keyboard, where they interrupt the wait (pselect with
// the waiting mask). Their handler only notes them, so a signal ends the run
// at the read, through the end-of-input path, and never in the middle of a
// report line. A signal that was ignored when the program started stays
// ignored.
class InterruptHandling {
 public:
  InterruptHandling() {
    gInterrupted = 0;
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int i = 0; i < kSignalCount; ++i) {
      struct sigaction action {};
      action.sa_handler = OnInterrupt;
      sigemptyset(&action.sa_mask);
      action.sa_flags = 0;  // no SA_RESTART: the wait returns EINTR
      sigaction(kSignals[i], nullptr, &old_[i]);
      if (old_[i].sa_handler == SIG_IGN) continue;
      sigaction(kSignals[i], &action, nullptr);
      sigaddset(&blocked, kSignals[i]);
    }
    sigprocmask(SIG_BLOCK, &blocked, &oldMask_);
    waitMask_ = oldMask_;
    for (int signal : kSignals) sigdelset(&waitMask_, signal);
  }

  ~InterruptHandling() {
    // A signal that came after the last read (while the run was finishing)
    // is dropped: unblocking it under the old action would kill the program
    // and lose its exit status.
    sigset_t pending;
    sigpending(&pending);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int signal : kSignals) {
      if (sigismember(&pending, signal) == 1) sigaction(signal, &ignore, nullptr);
    }
    sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &old_[i], nullptr);
  }

  InterruptHandling(const InterruptHandling&) = delete;
  InterruptHandling& operator=(const InterruptHandling&) = delete;

  const sigset_t* waitMask() const { return &waitMask_; }

 private:
  static constexpr int kSignalCount = 2;
  static constexpr int kSignals[kSignalCount] = {SIGINT, SIGTERM};
  struct sigaction old_[kSignalCount] {};
  sigset_t oldMask_{};
  sigset_t waitMask_{};
};

// Keyboard lines from a file descriptor. A line is returned without its
// line end; a last line without one counts. The end of the input, a read
// error and an interruption (InterruptHandling) all end the input.
class LineReader {
 public:
  LineReader(int fd, const InterruptHandling* interrupts) : fd_(fd), interrupts_(interrupts) {}

  bool ReadLine(std::string* line) {
    for (;;) {
      if (gInterrupted != 0) return false;
      size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        line->assign(buffer_, 0, end);
        buffer_.erase(0, end + 1);
        return true;
      }
      if (ended_) {
        if (buffer_.empty()) return false;
        *line = buffer_;
        buffer_.clear();
        return true;
      }
      if (!WaitForInput()) continue;
      char chunk[4096];
      ssize_t got = read(fd_, chunk, sizeof chunk);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got <= 0) {
        ended_ = true;
        continue;
      }
      buffer_.append(chunk, static_cast<size_t>(got));
    }
  }

 private:
  // Waits until the descriptor can be read; false when the wait was
  // interrupted (the loop then looks at the interruption) or failed.
  bool WaitForInput() {
    if (interrupts_ == nullptr) return true;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd_, &readable);
    int ready = pselect(fd_ + 1, &readable, nullptr, nullptr, nullptr, interrupts_->waitMask());
    if (ready < 0 && errno != EINTR) ended_ = true;
    return ready > 0;
  }

  int fd_;
  const InterruptHandling* interrupts_;
  std::string buffer_;
  bool ended_ = false;
};

// ANSI cursor control on a terminal. The cursor is tracked here so that a
// line written at the bottom row behaves as it does on the screen we model.
class AnsiTerminal : public Terminal {
 public:
  AnsiTerminal(std::FILE* out, int input, std::unique_ptr<InterruptHandling> interrupts)
      : out_(out), interrupts_(std::move(interrupts)), reader_(input, interrupts_.get()) {
    Blank();
  }

  // The terminal as it was found: the cursor at the start of the row below
  // the lowest row the last screen shows, with the attributes reset and the
  // cursor shown.
  ~AnsiTerminal() override {
    int lowest = kScreenRows - 1;
    while (lowest >= 0 && IsBlank(shown_[lowest])) --lowest;
    if (lowest >= 0) {
      std::fprintf(out_, "\x1b[%d;1H\r\n", lowest + 1);
    } else {
      std::fputs("\x1b[1;1H", out_);
    }
    std::fputs("\x1b[0m\x1b[?25h", out_);
    std::fflush(out_);
  }

  void MoveCursor(int row, int column) override {
    if (row < 0 || row >= kScreenRows || column < 0 || column >= kScreenColumns) return;
    row_ = row;
    column_ = column;
    std::fprintf(out_, "\x1b[%d;%dH", row + 1, column + 1);
  }

  void WriteLine(std::string_view text) override {
    // As on the console the program was made for, the buffer is taller than
    // the screen: a line end on the bottom row leaves the cursor below the
    // screen instead of scrolling it, and what is written there is not shown.
    if (row_ < kScreenRows) {
      size_t room = static_cast<size_t>(kScreenColumns - column_);
      std::string_view shown = text.substr(0, room);
      std::fwrite(shown.data(), 1, shown.size(), out_);
      // The rest of the row is erased. Not after a text that reaches the
      // last column: a terminal 80 columns wide keeps its cursor on that
      // column and would erase the text's last character.
      if (shown.size() < room) std::fputs("\x1b[K", out_);
      Shadow(shown, true);
      ++row_;
      if (row_ < kScreenRows) std::fprintf(out_, "\x1b[%d;1H", row_ + 1);
    }
    column_ = 0;
  }

  void ClearScreen() override {
    std::fputs("\x1b[H\x1b[2J", out_);
    row_ = 0;
    column_ = 0;
    Blank();
  }

  void Bell() override {
    std::fputc('\a', out_);
    std::fflush(out_);
  }

  bool ReadLine(std::string* line) override {
    std::fflush(out_);
    if (!reader_.ReadLine(line)) return false;
    // The terminal echoed the answer and the line end.
    if (row_ < kScreenRows) Shadow(*line, false);
    column_ = 0;
    if (row_ < kScreenRows) ++row_;
    return true;
  }

 private:
  void Blank() {
    for (std::string& row : shown_) row.assign(kScreenColumns, ' ');
  }

  // Notes a text written at the cursor row (and, for an output line, the
  // erased rest of the row) in the copy of the screen.
  void Shadow(std::string_view text, bool eraseRest) {
    std::string& row = shown_[row_];
    size_t at = static_cast<size_t>(column_);
    size_t count = std::min(text.size(), row.size() - at);
    row.replace(at, count, text.substr(0, count));
    if (eraseRest) row.replace(at + count, row.size() - at - count, row.size() - at - count, ' ');
  }

  std::FILE* out_;
  std::unique_ptr<InterruptHandling> interrupts_;
  LineReader reader_;
  int row_ = 0;
  int column_ = 0;
  std::array<std::string, kScreenRows> shown_;  // what the screen shows, to find its lowest row in use
};

// A plain transcript for a piped run: every shown text on a line of its own,
// without cursor movements, blank fillers or the bell; a cleared screen shows
// as an empty line.
class TranscriptTerminal : public Terminal {
 public:
  explicit TranscriptTerminal(std::unique_ptr<InterruptHandling> interrupts)
      : interrupts_(std::move(interrupts)), reader_(STDIN_FILENO, interrupts_.get()) {}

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
    return reader_.ReadLine(line);
  }

 private:
  std::unique_ptr<InterruptHandling> interrupts_;
  LineReader reader_;
};

}  // namespace

std::string TerminalSizeNote(int rows, int columns) {
  if (rows <= 0 || columns <= 0) return "";
  if (rows >= kScreenRows && columns >= kScreenColumns) return "";
  return Printf(
      "talven: this terminal has %d rows and %d columns; the screens need %d rows and %d columns,\n"
      "talven: so parts of them will not show. Going on.\n",
      rows, columns, kScreenRows, kScreenColumns);
}

std::unique_ptr<Terminal> MakeStdioTerminal() {
  auto interrupts = std::make_unique<InterruptHandling>();
  if (!isatty(STDOUT_FILENO)) return std::make_unique<TranscriptTerminal>(std::move(interrupts));
  struct winsize size {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
    std::string note = TerminalSizeNote(size.ws_row, size.ws_col);
    if (!note.empty()) {
      std::fputs(note.c_str(), stderr);
      std::fflush(stderr);
    }
  }
  return std::make_unique<AnsiTerminal>(stdout, STDIN_FILENO, std::move(interrupts));
}

std::unique_ptr<Terminal> MakeAnsiTerminal(std::FILE* out, int input) {
  return std::make_unique<AnsiTerminal>(out, input, nullptr);
}

}  // namespace talven
