// A terminal for tests: keys come from a script, and the screen is kept as
// it was each time a key was read, so a test can look at every prompt.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace wosnet {

class ScriptedTerminal : public Terminal {
 public:
  explicit ScriptedTerminal(std::vector<Key> keys = {}) : keys_(std::move(keys)) {}

  // Makes a terminal with these keys (bytes as a pipe would send them, see
  // keys_from_bytes) the console's terminal.
  static std::shared_ptr<ScriptedTerminal> install(std::string_view key_bytes);
  static std::shared_ptr<ScriptedTerminal> install(std::vector<Key> keys);

  void add_keys(const std::vector<Key>& keys);
  // Runs just before the key with this index (from 0) is handed out, for
  // example to create a file while a prompt waits.
  void before_key(std::size_t index, std::function<void()> action);

  // The screen as it was when each key was asked for; the last one is the
  // request that found the script at its end.
  const std::vector<Screen>& screens_at_keys() const { return screens_; }
  std::size_t keys_handed_out() const { return next_; }
  const std::string& status_line() const { return status_line_; }

  void show(const Screen& screen) override { last_shown_ = screen; }
  Key read_key() override;
  void set_status_line(std::string_view text) override { status_line_ = text; }

 private:
  std::vector<Key> keys_;
  std::map<std::size_t, std::function<void()>> actions_;
  std::vector<Screen> screens_;
  std::size_t next_ = 0;
  Screen last_shown_;
  std::string status_line_;
};

}  // namespace wosnet
