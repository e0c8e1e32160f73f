// The terminal the program runs at: keys from standard input (a terminal in
// raw mode, or any byte stream such as a pipe), the screen on standard
// output (drawn with ANSI sequences on a terminal, logged as plain lines
// otherwise). The terminal is handed back as it was found on every way out:
// the normal end, a stop, an exception and SIGINT, SIGTERM or SIGHUP.
#pragma once

#include <memory>
#include <string_view>

#include "app/ansi_screen.h"
#include "app/plain_log.h"
#include "console/console.h"
#include "console/console_keys.h"
#include "table/failure.h"

namespace wosnet {

// A signal ended the run, while it waited for a key or, while it worked, at
// its next row; the program closes its tables and exits with 128 + the
// signal's number.
class Interrupted : public RunStopped {
 public:
  explicit Interrupted(int signal_number)
      : RunStopped("interrupted by signal " + std::to_string(signal_number)), signal_number_(signal_number) {}
  int signal_number() const { return signal_number_; }

 private:
  int signal_number_;
};

class ProcessTerminal : public Terminal {
 public:
  // Takes over standard input and output and installs the signal handlers.
  // Only one may exist at a time. Without keys, standard input is never
  // read: every key read is the end of the input. Showing nothing, standard
  // output gets neither the screen nor its log (a --batch run writes its
  // summary there instead).
  static std::shared_ptr<ProcessTerminal> open(bool without_keys = false, bool shows_nothing = false);
  ~ProcessTerminal() override;
  ProcessTerminal(const ProcessTerminal&) = delete;
  ProcessTerminal& operator=(const ProcessTerminal&) = delete;

  void show(const Screen& screen) override;
  Key read_key() override;
  void screen_cleared() override;
  void text_placed(int row, int column, std::string_view text) override;
  void stream_written(std::string_view bytes) override;
  void set_status_line(std::string_view text) override;
  bool shows_utf8() const override;
  int refresh_interval_ms() const override;

  // Hands the terminal back: raw mode off, colours reset, cursor visible
  // below the last used row, the screen's picture left in place. Idempotent.
  void restore();

 private:
  ProcessTerminal(bool without_keys, bool shows_nothing);
  int read_byte(int wait_ms);

  bool shows_nothing_;
  bool draws_screen_;  // standard output is a terminal
  bool utf8_locale_;
  AnsiScreen ansi_;
  PlainLog log_;
  KeyDecoder decoder_;
  unsigned char input_[4096];
  int input_length_ = 0;
  int input_position_ = 0;
  bool input_at_end_ = false;
  bool restored_ = false;
};

}  // namespace wosnet
