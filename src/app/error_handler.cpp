#include "app/error_handler.h"

#include <optional>
#include <string>

#include "console/console.h"

namespace wosnet {

namespace {

constexpr int kMessageRow = 22;
constexpr int kQuestionRow = 23;
constexpr int kTextColumn = 1;

std::string message_of(const Failure& failure) {
  std::string message(failure_description(failure.kind));
  if (!failure.subject.empty()) message += ": " + failure.subject;
  if (!failure.detail.empty()) message += " (" + failure.detail + ")";
  const std::size_t room = kScreenColumns - kTextColumn;
  if (message.size() > room) message.resize(room);
  return message;
}

std::string question_of(const Failure& failure) {
  if (failure.can_retry && failure.can_go_on) return "Retry (R), go on (G) or stop (S)? ";
  if (failure.can_retry) return "Retry (R) or stop (S)? ";
  return "Go on (G) or stop (S)? ";
}

std::optional<FailureChoice> choice_of(const Key& key, const Failure& failure) {
  switch (key.code) {
    case KeyCode::escape:
    case KeyCode::end_of_input: return FailureChoice::stop;
    case KeyCode::character:
      switch (key.byte) {
        case 'r':
        case 'R':
          if (failure.can_retry) return FailureChoice::retry;
          break;
        case 'g':
        case 'G':
          if (failure.can_go_on) return FailureChoice::go_on;
          break;
        case 's':
        case 'S': return FailureChoice::stop;
        default: break;
      }
      break;
    default: break;
  }
  return std::nullopt;
}

}  // namespace

FailureChoice ask_about_failure(const Failure& failure) {
  const Screen before = current_screen();
  clear_row_part(kMessageRow, 0);
  clear_row_part(kQuestionRow, 0);
  put_text(kMessageRow, kTextColumn, message_of(failure));
  if (!failure.can_retry && !failure.can_go_on) {
    refresh_display();
    return FailureChoice::stop;  // the message stays on the final screen
  }
  put_text(kQuestionRow, kTextColumn, question_of(failure));
  for (;;) {
    const std::optional<FailureChoice> choice = choice_of(read_key_press(), failure);
    if (!choice) continue;
    if (*choice != FailureChoice::stop) restore_screen(before);
    return *choice;
  }
}

void install_error_handler() { set_failure_handler(ask_about_failure); }

}  // namespace wosnet
