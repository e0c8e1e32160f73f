// The console's screen operations, switches and terminal, and the display
// refresher that keeps a real terminal current while the program computes.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <thread>
#include <utility>

#include <pthread.h>

#include "console/console_internal.h"
#include "table/table_handle.h"

namespace wosnet {

namespace console_internal {

namespace {

// Draws the screen at most every refresh interval while output keeps coming,
// so that line output of large files costs no terminal write per line and
// the last lines before a long computation still appear.
class DisplayRefresher {
 public:
  ~DisplayRefresher() { stop(); }

  void start(int interval_ms) {
    stop();
    interval_ = std::chrono::milliseconds(interval_ms);
    stopping_ = false;
    pending_ = false;
    // Signals are for the program's thread, which restores the terminal.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    thread_ = std::thread([this] { run(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }

  void stop() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard guard(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  bool running() const { return thread_.joinable(); }

  void note_change() {
    if (!running() || pending_.exchange(true)) return;
    std::lock_guard guard(mutex_);
    wake_.notify_all();
  }

  // The display was just brought up to date by the program's thread.
  void note_shown() { pending_ = false; }

 private:
  void run() {
    for (;;) {
      std::unique_lock waiting(mutex_);
      wake_.wait(waiting, [this] { return stopping_ || pending_.load(); });
      if (stopping_) return;
      // Let changes gather for one interval, then draw them all at once.
      if (wake_.wait_for(waiting, interval_, [this] { return stopping_; })) return;
      waiting.unlock();
      ConsoleState& console = state();
      std::lock_guard drawing(console.lock);
      if (pending_.exchange(false) && console.terminal) console.terminal->show(console.screen);
    }
  }

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::atomic<bool> pending_{false};
  std::chrono::milliseconds interval_{40};
};

DisplayRefresher& refresher() {
  static DisplayRefresher instance;
  return instance;
}

}  // namespace

ConsoleState& state() {
  static ConsoleState instance;
  return instance;
}

void screen_changed() { refresher().note_change(); }

Key next_key() {
  ConsoleState& console = state();
  std::shared_ptr<Terminal> terminal;
  {
    std::lock_guard guard(console.lock);
    terminal = console.terminal;
    if (terminal) terminal->show(console.screen);
    refresher().note_shown();
  }
  if (console.input_ended || !terminal) {
    console.input_ended = true;
    return key_of(KeyCode::end_of_input);
  }
  Key key = terminal->read_key();
  if (key.code == KeyCode::end_of_input) console.input_ended = true;
  return key;
}

}  // namespace console_internal

using console_internal::state;

void install_terminal(std::shared_ptr<Terminal> terminal) {
  console_internal::refresher().stop();
  auto& console = state();
  std::lock_guard guard(console.lock);
  if (console.terminal) console.terminal->show(console.screen);
  console.terminal = std::move(terminal);
  console.screen.utf8 = console.terminal && console.terminal->shows_utf8();
  if (console.terminal && console.terminal->refresh_interval_ms() > 0) {
    console_internal::refresher().start(console.terminal->refresh_interval_ms());
  }
}

const Screen& current_screen() { return state().screen; }

void refresh_display() {
  auto& console = state();
  std::lock_guard guard(console.lock);
  if (console.terminal) console.terminal->show(console.screen);
  console_internal::refresher().note_shown();
}

void restore_screen(const Screen& screen) {
  auto& console = state();
  std::lock_guard guard(console.lock);
  const bool utf8 = console.screen.utf8;
  console.screen = screen;
  console.screen.utf8 = utf8;
  console_internal::screen_changed();
}

void show_status_line(std::string_view text) {
  auto& console = state();
  std::lock_guard guard(console.lock);
  if (console.terminal) console.terminal->set_status_line(text);
  console_internal::screen_changed();
}

void clear_screen() {
  auto& console = state();
  std::lock_guard guard(console.lock);
  console_internal::blank_screen(console.screen);
  if (console.terminal) console.terminal->screen_cleared();
  console_internal::screen_changed();
}

void clear_row_part(int row, int column) {
  if (row < 0 || row >= kScreenRows) return;
  auto& console = state();
  std::lock_guard guard(console.lock);
  if (column < 0) column = 0;
  for (int c = column; c < kScreenColumns; ++c) console.screen.cells[row][c] = Cell{};
  console.screen.cursor_row = row;
  console.screen.cursor_column = std::min(column, kScreenColumns - 1);
  console_internal::screen_changed();
}

void move_cursor(int row, int column) {
  auto& console = state();
  std::lock_guard guard(console.lock);
  console_internal::draw_cells(console.screen, row, column, {}, false);
  console_internal::screen_changed();
}

void put_text(int row, int column, std::string_view text) {
  auto& console = state();
  std::lock_guard guard(console.lock);
  console_internal::draw_cells(console.screen, row, column, text, false);
  if (console.terminal && !text.empty()) console.terminal->text_placed(row, column, text);
  console_internal::screen_changed();
}

namespace {

constexpr std::string_view kLineBreak = "\r\n";

void write_to_screen(std::string_view bytes) {
  auto& console = state();
  std::lock_guard guard(console.lock);
  console_internal::write_stream(console.screen, bytes);
  if (console.terminal) console.terminal->stream_written(bytes);
  console_internal::screen_changed();
}

}  // namespace

void line_output(std::string_view text) {
  if (state().console_on) {
    auto& console = state();
    std::lock_guard guard(console.lock);
    write_to_screen(kLineBreak);
    if (!text.empty()) write_to_screen(text);
  }
  console_internal::write_to_files(kLineBreak);
  if (!text.empty()) console_internal::write_to_files(text);
}

void plain_output(std::string_view text) {
  if (text.empty()) return;
  if (state().console_on) write_to_screen(text);
  console_internal::write_to_files(text);
}

void set_console_switch(bool on) { state().console_on = on; }
bool console_switch() { return state().console_on; }

void release_all() {
  set_echo_switch(false);
  close_echo_file();
}

bool input_ended() { return state().input_ended; }

void reset_console() {
  install_terminal(nullptr);
  console_internal::reset_files();
  auto& console = state();
  std::lock_guard guard(console.lock);
  console_internal::blank_screen(console.screen);
  console.console_on = true;
  console.input_ended = false;
}

}  // namespace wosnet
