#include "app/error_handler.h"

#include <optional>
#include <set>
#include <string>
#include <utility>

#include "console/console.h"

namespace wosnet {

namespace {

constexpr int kMessageRow = 22;
constexpr int kQuestionRow = 23;
constexpr int kTextColumn = 1;

// The same failure again and again (a count too wide for its field in each
// of 20,000 rows) is answered once for all: after one G, the next time it
// comes the question offers A, and after A it goes on without asking.
using FailureOfField = std::pair<FailureKind, std::string>;

struct RepeatedFailures {
  std::set<FailureOfField> gone_on_once;
  std::set<FailureOfField> gone_on_for_all;
};

RepeatedFailures& repeated_failures() {
  static RepeatedFailures failures;
  return failures;
}

// Only for failures that may go on and not be retried: each repeat is the
// same damage to another row, never a step that would work a second time.
bool may_go_on_for_all(const Failure& failure) {
  return failure.can_go_on && !failure.can_retry &&
         repeated_failures().gone_on_once.contains({failure.kind, failure.subject});
}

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
  if (may_go_on_for_all(failure)) return "Go on (G), go on for all (A) or stop (S)? ";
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
        case 'a':
        case 'A':
          if (may_go_on_for_all(failure)) {
            repeated_failures().gone_on_for_all.insert({failure.kind, failure.subject});
            return FailureChoice::go_on;
          }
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
  if (failure.can_go_on && repeated_failures().gone_on_for_all.contains({failure.kind, failure.subject})) {
    return FailureChoice::go_on;
  }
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
    if (*choice == FailureChoice::go_on) repeated_failures().gone_on_once.insert({failure.kind, failure.subject});
    if (*choice != FailureChoice::stop) restore_screen(before);
    return *choice;
  }
}

void install_error_handler() {
  repeated_failures() = RepeatedFailures{};
  set_failure_handler(ask_about_failure);
}

}  // namespace wosnet
