#include "support/scripted_terminal.h"

#include "console/console_keys.h"

namespace wosnet {

std::shared_ptr<ScriptedTerminal> ScriptedTerminal::install(std::string_view key_bytes) {
  return install(keys_from_bytes(key_bytes));
}

std::shared_ptr<ScriptedTerminal> ScriptedTerminal::install(std::vector<Key> keys) {
  auto terminal = std::make_shared<ScriptedTerminal>(std::move(keys));
  install_terminal(terminal);
  return terminal;
}

void ScriptedTerminal::add_keys(const std::vector<Key>& keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }

void ScriptedTerminal::before_key(std::size_t index, std::function<void()> action) {
  actions_[index] = std::move(action);
}

Key ScriptedTerminal::read_key() {
  // The console shows the screen before every key read.
  screens_.push_back(last_shown_);
  if (auto action = actions_.extract(next_)) action.mapped()();
  if (next_ >= keys_.size()) return key_of(KeyCode::end_of_input);
  return keys_[next_++];
}

}  // namespace wosnet
