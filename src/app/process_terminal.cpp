#include "app/process_terminal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace wosnet {

namespace {

constexpr int kTerminalRefreshMs = 40;
constexpr int kLogRefreshMs = 200;
constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr unsigned kStopGraceSeconds = 5;

// What the signal handler needs, set up before it is installed.
struct SignalState {
  std::atomic<bool> waiting_for_key{false};
  std::atomic<int> caught{0};
  std::atomic<int> last_used_row{-1};
  std::atomic<bool> restored{false};
  // The terminal lost its picture (the program was stopped and continued,
  // or the window changed size): the next drawing draws every cell.
  std::atomic<bool> redraw_needed{false};
  int wake_pipe[2] = {-1, -1};
  bool raw_mode = false;
  bool draws_screen = false;
  int terminal_fd = -1;  // the terminal the program reads or draws on; -1: none
  termios saved{};
  termios raw{};
};

SignalState signal_state;

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal is gone; nothing more to show
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Only async-signal-safe calls: colours, cursor and position written from a
// fixed buffer, so that the shell's prompt comes below the picture.
void hand_back_drawn_screen() {
  if (!signal_state.draws_screen) return;
  char bytes[48];
  int length = 0;
  // CAN ends an escape sequence the display refresher may have left half written.
  for (char byte : std::string_view("\x18\x1b[0m\x1b[")) bytes[length++] = byte;
  int row = signal_state.last_used_row.load() + 1;
  if (row < 1) row = 1;
  char digits[8];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + row % 10);
    row /= 10;
  } while (row > 0 && count < 8);
  while (count > 0) bytes[length++] = digits[--count];
  for (char byte : std::string_view(";1H\r\n\x1b[?25h")) bytes[length++] = byte;
  ssize_t ignored = ::write(STDOUT_FILENO, bytes, static_cast<std::size_t>(length));
  (void)ignored;
}

// Only async-signal-safe calls: the terminal settings, then the screen.
void emergency_restore() {
  if (signal_state.restored.exchange(true)) return;
  if (signal_state.raw_mode) tcsetattr(STDIN_FILENO, TCSANOW, &signal_state.saved);
  hand_back_drawn_screen();
}

void wake_the_key_wait() {
  const char wake = 1;
  ssize_t ignored = ::write(signal_state.wake_pipe[1], &wake, 1);
  (void)ignored;
}

bool in_the_foreground() {
  return signal_state.terminal_fd >= 0 && tcgetpgrp(signal_state.terminal_fd) == getpgrp();
}

// The line the run control writes after an interruption, for the runs that
// a signal ends at once.
void say_interrupted() {
  constexpr std::string_view line = "wosnet: interrupted; the results in this folder are incomplete\n";
  ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
}

extern "C" void on_terminating_signal(int signal_number) {
  if (signal_state.waiting_for_key.load()) {
    // Safe to wind down in order: the program is only waiting for a key.
    signal_state.caught = signal_number;
    wake_the_key_wait();
    return;
  }
  // While the run works it is asked to stop at its next row, so that it
  // closes its tables whole. A second signal, or a run that does not get
  // there in time (a long computation between two rows), ends it at once.
  int none = 0;
  if (signal_state.caught.compare_exchange_strong(none, signal_number)) {
    request_stop();
    alarm(kStopGraceSeconds);
    return;
  }
  emergency_restore();
  say_interrupted();
  _exit(128 + signal_number);
}

extern "C" void on_stop_overdue(int) {
  emergency_restore();
  say_interrupted();
  _exit(128 + signal_state.caught.load());
}

// After a stop, or when the window changed size: raw mode again (after a
// stop) and the whole picture drawn again, since the shell wrote over it.
// A program continued in the background leaves the terminal to the shell
// until it is brought to the foreground, which continues it once more.
void take_the_terminal_again(bool after_stop) {
  if (signal_state.restored.load() || !in_the_foreground()) return;
  if (after_stop && signal_state.raw_mode) tcsetattr(STDIN_FILENO, TCSADRAIN, &signal_state.raw);
  signal_state.redraw_needed = true;
  wake_the_key_wait();
}

extern "C" void on_terminal_continued(int signal_number) {
  const int saved_errno = errno;
  take_the_terminal_again(signal_number == SIGCONT);
  errno = saved_errno;
}

// Ctrl+Z: the shell gets its terminal back as the program found it, then
// the program stops as it would without this handler. It goes on from here
// when continued, and the continue handler takes the terminal again.
extern "C" void on_terminal_stop(int) {
  const int saved_errno = errno;
  if (!signal_state.restored.load()) {
    if (signal_state.raw_mode) tcsetattr(STDIN_FILENO, TCSADRAIN, &signal_state.saved);
    hand_back_drawn_screen();
  }
  struct sigaction own {};
  struct sigaction stop_by_default {};
  stop_by_default.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &stop_by_default, &own);
  sigset_t stop_only;
  sigset_t blocked;
  sigemptyset(&stop_only);
  sigaddset(&stop_only, SIGTSTP);
  raise(SIGTSTP);  // pending until unblocked: the program stops right there
  sigprocmask(SIG_UNBLOCK, &stop_only, &blocked);
  sigprocmask(SIG_SETMASK, &blocked, nullptr);
  sigaction(SIGTSTP, &own, nullptr);
  // Also where no stop came (a process group without a shell to continue it).
  take_the_terminal_again(true);
  errno = saved_errno;
}

[[noreturn]] void stop_for_signal() { throw Interrupted(signal_state.caught.load()); }

// Whether the terminal can show the 80x25 screen. A smaller one gets the
// screens as plain lines, which it wraps and scrolls itself, so nothing is
// ever drawn at a position outside it. An unknown size counts as big enough.
bool terminal_holds_the_screen() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return true;
  return size.ws_row >= kScreenRows && size.ws_col >= kScreenColumns;
}

// A terminal that cannot take cursor movement and colours: TERM unset or
// empty (a job started without a terminal type), or "dumb" (editors' shell
// buffers, some serial consoles). It gets the plain lines.
bool terminal_type_draws() {
  const char* type = std::getenv("TERM");
  return type != nullptr && *type != '\0' && std::string_view(type) != "dumb";
}

constexpr std::string_view kTooSmallNote =
    "wosnet: this terminal is smaller than 80 columns by 25 rows; the screens follow as plain lines.\r\n";

bool locale_is_utf8() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    std::string text(value);
    for (char& byte : text) byte = static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 32 : byte);
    return text.find("UTF-8") != std::string::npos || text.find("UTF8") != std::string::npos;
  }
  return false;
}

void install_signal_handlers() {
  struct sigaction action {};
  action.sa_handler = on_terminating_signal;
  sigfillset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a waiting poll returns at once
  for (int signal_number : kHandledSignals) sigaction(signal_number, &action, nullptr);
  action.sa_handler = on_stop_overdue;
  sigaction(SIGALRM, &action, nullptr);
  // Calls under way go on after these (a resize must not fail a write); the
  // key wait's poll returns all the same and draws the picture again.
  action.sa_flags = SA_RESTART;
  action.sa_handler = on_terminal_stop;
  sigaction(SIGTSTP, &action, nullptr);
  action.sa_handler = on_terminal_continued;
  sigaction(SIGCONT, &action, nullptr);
  sigaction(SIGWINCH, &action, nullptr);
  set_stop_action(stop_for_signal);
  std::signal(SIGPIPE, SIG_IGN);
  std::set_terminate([] {
    emergency_restore();
    std::abort();
  });
}

void remove_signal_handlers() {
  set_stop_action(nullptr);
  alarm(0);
  for (int signal_number : kHandledSignals) std::signal(signal_number, SIG_DFL);
  for (int signal_number : {SIGALRM, SIGTSTP, SIGCONT, SIGWINCH}) std::signal(signal_number, SIG_DFL);
}

}  // namespace

std::shared_ptr<ProcessTerminal> ProcessTerminal::open(bool without_keys, bool shows_nothing) {
  return std::shared_ptr<ProcessTerminal>(new ProcessTerminal(without_keys, shows_nothing));
}

ProcessTerminal::ProcessTerminal(bool without_keys, bool shows_nothing)
    : shows_nothing_(shows_nothing),
      draws_screen_(!shows_nothing && isatty(STDOUT_FILENO) == 1 && terminal_type_draws() &&
                    terminal_holds_the_screen()),
      utf8_locale_(locale_is_utf8()),
      ansi_(utf8_locale_),
      decoder_([this](int wait_ms) { return read_byte(wait_ms); }),
      input_at_end_(without_keys) {
  signal_state.restored = false;
  signal_state.caught = 0;
  signal_state.draws_screen = draws_screen_;
  signal_state.raw_mode = false;
  signal_state.redraw_needed = false;
  signal_state.terminal_fd = isatty(STDIN_FILENO) == 1 ? STDIN_FILENO : isatty(STDOUT_FILENO) == 1 ? STDOUT_FILENO : -1;
  if (!shows_nothing_ && !draws_screen_ && isatty(STDOUT_FILENO) == 1 && terminal_type_draws()) {
    write_all(STDOUT_FILENO, kTooSmallNote);
  }
  if (pipe2(signal_state.wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    signal_state.wake_pipe[0] = signal_state.wake_pipe[1] = -1;
  }
  // Handlers first, so that no signal finds the terminal raw and nobody to restore it.
  install_signal_handlers();
  if (isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &signal_state.saved) == 0) {
    termios raw = signal_state.saved;
    // Single keys without echo; Ctrl+C still raises SIGINT.
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    signal_state.raw = raw;
    signal_state.raw_mode = true;  // restoring the saved mode is harmless if this fails
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) signal_state.raw_mode = false;
  }
}

ProcessTerminal::~ProcessTerminal() {
  restore();
  remove_signal_handlers();
  for (int& fd : signal_state.wake_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void ProcessTerminal::restore() {
  if (restored_) return;
  restored_ = true;
  if (signal_state.restored.exchange(true)) return;
  if (draws_screen_) {
    write_all(STDOUT_FILENO, ansi_.leave());
  } else if (!shows_nothing_) {
    log_.finish();
    write_all(STDOUT_FILENO, log_.take());
  }
  if (signal_state.raw_mode) tcsetattr(STDIN_FILENO, TCSANOW, &signal_state.saved);
}

void ProcessTerminal::show(const Screen& screen) {
  if (restored_ || shows_nothing_) return;
  if (draws_screen_) {
    if (signal_state.redraw_needed.exchange(false)) ansi_.invalidate();
    write_all(STDOUT_FILENO, ansi_.draw(screen));
    signal_state.last_used_row = ansi_.last_used_row();
  } else {
    write_all(STDOUT_FILENO, log_.take());
  }
}

Key ProcessTerminal::read_key() { return decoder_.next(); }

void ProcessTerminal::screen_cleared() {
  if (!draws_screen_ && !shows_nothing_) log_.screen_cleared();
}

void ProcessTerminal::text_placed(int row, int column, std::string_view text) {
  if (!draws_screen_ && !shows_nothing_) log_.text_placed(row, column, text);
}

void ProcessTerminal::stream_written(std::string_view bytes) {
  if (!draws_screen_ && !shows_nothing_) log_.stream_written(bytes);
}

void ProcessTerminal::set_status_line(std::string_view text) { ansi_.set_status_line(text); }

bool ProcessTerminal::shows_utf8() const { return draws_screen_ && utf8_locale_; }

int ProcessTerminal::refresh_interval_ms() const { return draws_screen_ ? kTerminalRefreshMs : kLogRefreshMs; }

int ProcessTerminal::read_byte(int wait_ms) {
  if (input_position_ < input_length_) return input_[input_position_++];
  if (input_at_end_) return KeyDecoder::kEndOfBytes;
  for (;;) {
    if (signal_state.caught != 0) throw Interrupted(signal_state.caught);
    pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {signal_state.wake_pipe[0], POLLIN, 0}};
    signal_state.waiting_for_key = true;
    if (signal_state.caught != 0) {
      signal_state.waiting_for_key = false;
      throw Interrupted(signal_state.caught);
    }
    const int ready = ::poll(watched, 2, wait_ms);
    const int poll_error = errno;
    signal_state.waiting_for_key = false;
    if (signal_state.caught != 0) throw Interrupted(signal_state.caught);
    if (ready > 0 && (watched[1].revents & POLLIN) != 0) {
      char woken[64];
      while (::read(signal_state.wake_pipe[0], woken, sizeof woken) > 0) {
      }
    }
    // Drawn again at once: the user sees the form again before typing on.
    if (draws_screen_ && signal_state.redraw_needed) refresh_display();
    if (ready < 0) {
      if (poll_error == EINTR) continue;
      input_at_end_ = true;
      return KeyDecoder::kEndOfBytes;
    }
    if (ready == 0) return KeyDecoder::kNoByte;
    if ((watched[0].revents & POLLNVAL) != 0) {
      input_at_end_ = true;
      return KeyDecoder::kEndOfBytes;
    }
    if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    const ssize_t count = ::read(STDIN_FILENO, input_, sizeof input_);
    if (count > 0) {
      input_length_ = static_cast<int>(count);
      input_position_ = 1;
      return input_[0];
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    input_at_end_ = true;  // end of the stream, or the terminal hung up
    return KeyDecoder::kEndOfBytes;
  }
}

}  // namespace wosnet
