// The real console: standard input and output.
#include "console/stdio_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <string>

#include "run/text_format.h"

namespace talven {

namespace {

// The first of the handled signals that came; 0 while none has.
volatile std::sig_atomic_t gSignal = 0;

extern "C" void OnSignal(int signal) {
  if (gSignal == 0) gSignal = signal;
}

// SIGINT (Ctrl-C), SIGTERM and SIGHUP (the terminal closed, a connection
// lost) while the run goes on: all three are blocked except while the
// terminal waits, for a keyboard line or for the screen to take output,
// where they interrupt the wait (pselect and ppoll with the waiting mask).
// Their handler only notes them, so a signal ends the run at the read,
// through the end-of-input path with the report closed, and never in the
// middle of a report line. A signal that was ignored when the program
// started (SIGHUP under nohup) stays ignored. SIGPIPE is ignored for the rest
// of the process: a screen pipe whose reader went away makes the writes
// fail instead of killing the program.
class SignalHandling {
 public:
  SignalHandling() {
    gSignal = 0;
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int i = 0; i < kSignalCount; ++i) {
      struct sigaction action {};
      action.sa_handler = OnSignal;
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

  ~SignalHandling() {
    // A signal that came after the last wait (while the run was finishing)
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

  SignalHandling(const SignalHandling&) = delete;
  SignalHandling& operator=(const SignalHandling&) = delete;

  const sigset_t* waitMask() const { return &waitMask_; }

 private:
  static constexpr int kSignalCount = 3;
  static constexpr int kSignals[kSignalCount] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction old_[kSignalCount] {};
  sigset_t oldMask_{};
  sigset_t waitMask_{};
};

bool SignalCame() { return gSignal != 0; }

// Has the handler note a signal that came while the signals were blocked.
void TakePendingSignals(const SignalHandling* signals) {
  if (signals == nullptr) return;
  timespec now{};
  pselect(0, nullptr, nullptr, nullptr, &now, signals->waitMask());
}

// Whether the descriptor is a terminal that hung up (its modes can no
// longer be read).
bool HungUp(int fd) {
  termios modes{};
  return tcgetattr(fd, &modes) != 0 && errno == EIO;
}

InputEnd SignalEnd() {
  switch (gSignal) {
    case SIGINT:
      return InputEnd::kInterrupted;
    case SIGTERM:
      return InputEnd::kTerminated;
    case SIGHUP:
      return InputEnd::kHangUp;
    default:
      return InputEnd::kEndOfInput;
  }
}

// How long the screen may keep the program waiting for it to take output.
enum class ScreenWait {
  kWithinASecond,  // a terminal: once it has taken nothing for a second, the rest is dropped
  kUntilTaken,     // a transcript (a pipe or a file): nothing is dropped
};

// What the program shows, on its way to the screen's file descriptor. Text
// is collected and written when a line is to be read, the bell sounds, a
// good amount has gathered, or the terminal is done. A write never blocks
// the program beyond its limit, and never keeps a signal from ending the
// run: each write is made without blocking, and the wait for the screen to
// take more is interrupted by the signals (after one has come, nothing more
// is waited for). A screen that can no longer be written (a pipe whose
// reader went away, a terminal that hung up) is closed: from then on
// everything is dropped.
class ScreenOutput {
 public:
  ScreenOutput(int fd, ScreenWait wait, const SignalHandling* signals)
      : fd_(fd), wait_(wait), signals_(signals) {}

  // Without signal handling (the tests' terminal) every text is written at
  // once.
  void Put(std::string_view text) {
    if (closed_) return;
    pending_.append(text);
    if (signals_ == nullptr || pending_.size() >= kGathered) Flush();
  }

  // Writes what is pending, waiting as the screen's limit allows: on a
  // terminal, until it has taken nothing for a second (a slow line that
  // goes on taking output is waited for); not at all after a signal, nor
  // again on a terminal that let output wait a second, until it takes output
  // again. On a terminal the rest is then dropped.
  void Flush() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    size_t untaken = pending_.size();
    while (!WriteAvailable()) {
      if (SignalCame() || (wait_ == ScreenWait::kWithinASecond && stalled_)) break;
      if (pending_.size() < untaken) {  // it took some: a second more for the rest
        untaken = pending_.size();
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
      }
      std::chrono::nanoseconds left = std::chrono::nanoseconds::max();
      if (wait_ == ScreenWait::kWithinASecond) {
        left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::nanoseconds::zero()) break;
      }
      WaitUntilWritable(left);
    }
    stalled_ = !pending_.empty();
    pending_.clear();
  }

  // Writes what the screen takes now, without waiting; true when nothing is
  // left pending.
  bool WriteAvailable() {
    if (closed_ || pending_.empty()) return true;
    const int flags = fcntl(fd_, F_GETFL);
    const bool blocking = flags >= 0 && (flags & O_NONBLOCK) == 0;
    if (blocking) fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    size_t written = 0;
    while (written < pending_.size()) {
      const ssize_t n = write(fd_, pending_.data() + written, pending_.size() - written);
      if (n > 0) {
        written += static_cast<size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        break;
      } else {
        closed_ = true;  // EPIPE, EIO after a hang-up, ...
        break;
      }
    }
    if (blocking) fcntl(fd_, F_SETFL, flags);
    pending_.erase(0, written);
    if (closed_) pending_.clear();
    return pending_.empty();
  }

  bool closed() const { return closed_; }
  bool pending() const { return !pending_.empty(); }
  int fd() const { return fd_; }

 private:
  static constexpr size_t kGathered = 16384;  // bytes that are written without waiting for a read

  // Waits until the descriptor takes output, a signal comes or `left` has
  // passed.
  void WaitUntilWritable(std::chrono::nanoseconds left) {
    pollfd screen{fd_, POLLOUT, 0};
    timespec limit{};
    timespec* timeout = nullptr;
    if (left != std::chrono::nanoseconds::max()) {
      limit.tv_sec = static_cast<time_t>(left.count() / 1000000000);
      limit.tv_nsec = static_cast<long>(left.count() % 1000000000);
      timeout = &limit;
    }
    ppoll(&screen, 1, timeout, signals_ != nullptr ? signals_->waitMask() : nullptr);
  }

  int fd_;
  ScreenWait wait_;
  const SignalHandling* signals_;
  std::string pending_;
  bool stalled_ = false;  // the terminal let the last output wait a second
  bool closed_ = false;
};

// Keyboard lines from a file descriptor. A line is returned without its
// line end; a last line without one counts. The end of the input, a read
// error, a signal (SignalHandling) and a screen that was closed all end the
// input. While it waits for a line it goes on writing the screen's pending
// output as the screen takes it.
class LineReader {
 public:
  LineReader(int fd, const SignalHandling* signals) : fd_(fd), signals_(signals) {}

  bool ReadLine(std::string* line, ScreenOutput* screen) {
    for (;;) {
      if (SignalCame()) {
        why_ = SignalEnd();
        return false;
      }
      if (screen != nullptr && screen->closed()) return Ended(InputEnd::kScreenClosed, screen->fd());
      size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        line->assign(buffer_, 0, end);
        buffer_.erase(0, end + 1);
        return true;
      }
      if (ended_) {
        if (buffer_.empty()) return Ended(InputEnd::kEndOfInput, fd_);
        *line = buffer_;
        buffer_.clear();
        return true;
      }
      if (!WaitForInput(screen)) continue;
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

  InputEnd why() const { return why_; }

 private:
  // The input ends for `reason`, unless a signal came meanwhile (a hang-up
  // ends the reads and sends SIGHUP at once) or the terminal `fd` hung up:
  // then that is why. Returns false.
  bool Ended(InputEnd reason, int fd) {
    TakePendingSignals(signals_);
    if (SignalCame()) {
      why_ = SignalEnd();
    } else if (HungUp(fd)) {
      why_ = InputEnd::kHangUp;
    } else {
      why_ = reason;
    }
    return false;
  }

  // Waits until the descriptor can be read, writing the screen's pending
  // output meanwhile; false when the wait was interrupted or the screen
  // took output (the loop then looks again) or the wait failed.
  bool WaitForInput(ScreenOutput* screen) {
    if (signals_ == nullptr) return true;
    fd_set readable;
    fd_set writable;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_SET(fd_, &readable);
    int top = fd_;
    const bool writing = screen != nullptr && screen->pending();
    if (writing) {
      FD_SET(screen->fd(), &writable);
      top = std::max(top, screen->fd());
    }
    int ready =
        pselect(top + 1, &readable, writing ? &writable : nullptr, nullptr, nullptr, signals_->waitMask());
    if (ready < 0 && errno != EINTR) ended_ = true;
    if (ready > 0 && writing && FD_ISSET(screen->fd(), &writable)) {
      screen->WriteAvailable();
      if (!FD_ISSET(fd_, &readable)) return false;
    }
    return ready > 0;
  }

  int fd_;
  const SignalHandling* signals_;
  std::string buffer_;
  bool ended_ = false;
  InputEnd why_ = InputEnd::kEndOfInput;
};

// ANSI cursor control on a terminal. The cursor is tracked here so that a
// line written at the bottom row behaves as it does on the screen we model.
class AnsiTerminal : public Terminal {
 public:
  AnsiTerminal(int out, int columns, std::unique_ptr<SignalHandling> signals,
               std::unique_ptr<LineReader> reader)
      : signals_(std::move(signals)),
        screen_(out, ScreenWait::kWithinASecond, signals_.get()),
        reader_(std::move(reader)),
        columns_(columns > 0 ? columns : kScreenColumns) {
    Blank();
  }

  // The terminal as it was found: the cursor at the start of the row below
  // the lowest row the last screen shows, with the attributes reset and the
  // cursor shown.
  ~AnsiTerminal() override {
    int lowest = kScreenRows - 1;
    while (lowest >= 0 && IsBlank(shown_[lowest])) --lowest;
    if (lowest >= 0) {
      screen_.Put(Printf("\x1b[%d;1H\r\n", lowest + 1));
    } else {
      screen_.Put("\x1b[1;1H");
    }
    screen_.Put("\x1b[0m\x1b[?25h");
    screen_.Flush();
  }

  void MoveCursor(int row, int column) override {
    if (row < 0 || row >= kScreenRows || column < 0 || column >= kScreenColumns) return;
    row_ = row;
    column_ = column;
    screen_.Put(Printf("\x1b[%d;%dH", row + 1, column + 1));
  }

  void WriteLine(std::string_view text) override {
    // As on the console the program was made for, the buffer is taller than
    // the screen: a line end on the bottom row leaves the cursor below the
    // screen instead of scrolling it, and what is written there is not shown.
    if (row_ < kScreenRows) {
      size_t room = static_cast<size_t>(kScreenColumns - column_);
      std::string_view shown = text.substr(0, room);
      screen_.Put(shown);
      // The rest of the row is erased. Not after a text that reaches the
      // last column: a terminal 80 columns wide keeps its cursor on that
      // column and would erase the text's last character.
      if (shown.size() < room) screen_.Put("\x1b[K");
      Shadow(shown, true);
      ++row_;
      if (row_ < kScreenRows) screen_.Put(Printf("\x1b[%d;1H", row_ + 1));
    }
    column_ = 0;
  }

  void ClearScreen() override {
    screen_.Put("\x1b[H\x1b[2J");
    row_ = 0;
    column_ = 0;
    Blank();
  }

  void Bell() override {
    screen_.Put("\a");
    screen_.Flush();
  }

  bool ReadLine(std::string* line) override {
    screen_.WriteAvailable();
    if (!reader_->ReadLine(line, &screen_)) return false;
    // The terminal echoed the answer and the line end.
    if (row_ < kScreenRows) {
      Shadow(*line, false);
      EraseEchoBeyondTheScreen(line->size());
    }
    column_ = 0;
    if (row_ < kScreenRows) ++row_;
    return true;
  }

  InputEnd WhyInputEnded() const override { return reader_->why(); }

 private:
  void Blank() {
    for (std::string& row : shown_) row.assign(kScreenColumns, ' ');
  }

  // An answer longer than the room after its prompt: the terminal's echo
  // ran past column 79 and wrapped onto the rows below, where its tail would
  // stay on every later text that does not reach so far. The screens show
  // an answer up to column 79 only, as the virtual screen does: the part
  // beyond it on the answer's row (on a terminal wider than the screen) and
  // the rows the echo wrapped onto are erased, and the cursor goes to the
  // start of the row below the answer.
  void EraseEchoBeyondTheScreen(size_t length) {
    const size_t end = static_cast<size_t>(column_) + length;  // the column after the echo, unwrapped
    if (end <= static_cast<size_t>(kScreenColumns)) return;
    const size_t width = static_cast<size_t>(columns_);
    if (width > static_cast<size_t>(kScreenColumns)) {
      screen_.Put(Printf("\x1b[%d;%dH\x1b[K", row_ + 1, kScreenColumns + 1));
    }
    const int wrapped = static_cast<int>((end - 1) / width);
    for (int k = 1; k <= wrapped && row_ + k < kScreenRows; ++k) {
      screen_.Put(Printf("\x1b[%d;1H\x1b[2K", row_ + k + 1));
    }
    if (row_ + 1 < kScreenRows) screen_.Put(Printf("\x1b[%d;1H", row_ + 2));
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

  std::unique_ptr<SignalHandling> signals_;
  ScreenOutput screen_;
  std::unique_ptr<LineReader> reader_;
  int columns_;  // the terminal's width, where its echo wraps
  int row_ = 0;
  int column_ = 0;
  std::array<std::string, kScreenRows> shown_;  // what the screen shows, to find its lowest row in use
};

// A plain transcript for a piped run: every shown text on a line of its own,
// without cursor movements, blank fillers or the bell; a cleared screen shows
// as an empty line. Nothing of it is dropped while it can be written.
class TranscriptTerminal : public Terminal {
 public:
  TranscriptTerminal(std::unique_ptr<SignalHandling> signals, std::unique_ptr<LineReader> reader)
      : signals_(std::move(signals)),
        screen_(STDOUT_FILENO, ScreenWait::kUntilTaken, signals_.get()),
        reader_(std::move(reader)) {}

  ~TranscriptTerminal() override { screen_.Flush(); }

  void MoveCursor(int, int) override {}

  void WriteLine(std::string_view text) override {
    size_t end = text.find_last_not_of(' ');
    if (end == std::string_view::npos) return;
    screen_.Put(text.substr(0, end + 1));
    screen_.Put("\n");
  }

  void ClearScreen() override { screen_.Put("\n"); }

  void Bell() override {}

  bool ReadLine(std::string* line) override {
    screen_.Flush();
    return reader_->ReadLine(line, &screen_);
  }

  InputEnd WhyInputEnded() const override { return reader_->why(); }

 private:
  std::unique_ptr<SignalHandling> signals_;
  ScreenOutput screen_;
  std::unique_ptr<LineReader> reader_;
};

// Writes a note to standard error as the screen writes its output: never
// kept from ending by a signal, and dropped when the terminal does not take
// it within a second.
void WriteNote(const std::string& note, const SignalHandling* signals) {
  ScreenOutput out(STDERR_FILENO, ScreenWait::kWithinASecond, signals);
  out.Put(note);
  out.Flush();
}

}  // namespace

std::string TerminalSizeNote(int rows, int columns, bool waitForEnter) {
  if (rows <= 0 || columns <= 0) return "";
  if (rows >= kScreenRows && columns >= kScreenColumns) return "";
  return Printf(
      "talven: this terminal has %d rows and %d columns; the screens need %d rows and %d columns,\n"
      "talven: so parts of them will not show. %s\n",
      rows, columns, kScreenRows, kScreenColumns,
      waitForEnter ? "Press Enter to go on, or Ctrl-C to stop." : "Going on.");
}

std::unique_ptr<Terminal> MakeStdioTerminal(int input) {
  auto signals = std::make_unique<SignalHandling>();
  auto reader = std::make_unique<LineReader>(input, signals.get());
  if (!isatty(STDOUT_FILENO)) {
    return std::make_unique<TranscriptTerminal>(std::move(signals), std::move(reader));
  }
  struct winsize size {};
  int columns = kScreenColumns;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
    if (size.ws_col > 0) columns = size.ws_col;
    // The note waits for Enter only when the answers come from the keyboard
    // itself; the line is read here, before any recorder of the answers, so
    // it is never one of them.
    const bool keyboard = isatty(input) != 0;
    std::string note = TerminalSizeNote(size.ws_row, size.ws_col, keyboard);
    if (!note.empty()) {
      WriteNote(note, signals.get());
      std::string line;
      if (keyboard) reader->ReadLine(&line, nullptr);
    }
  }
  return std::make_unique<AnsiTerminal>(STDOUT_FILENO, columns, std::move(signals), std::move(reader));
}

std::unique_ptr<Terminal> MakeAnsiTerminal(std::FILE* out, int input, int columns) {
  std::fflush(out);
  return std::make_unique<AnsiTerminal>(fileno(out), columns, nullptr,
                                        std::make_unique<LineReader>(input, nullptr));
}

}  // namespace talven
