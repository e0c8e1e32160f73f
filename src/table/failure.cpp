#include "table/failure.h"

#include <mutex>
#include <system_error>
#include <utility>

namespace wosnet {

namespace {

FailureHandler& installed_handler() {
  static FailureHandler handler;
  return handler;
}

}  // namespace

std::string system_reason(int error) { return error == 0 ? std::string() : std::generic_category().message(error); }

std::string_view failure_description(FailureKind kind) {
  switch (kind) {
    case FailureKind::data_width: return "Data width error";
    case FailureKind::data_type: return "Data type error";
    case FailureKind::open: return "Open error";
    case FailureKind::create: return "Create error";
    case FailureKind::write: return "Write error";
    case FailureKind::read: return "Read error";
    case FailureKind::corruption: return "Corruption detected";
    case FailureKind::no_table: return "Workarea not in use";
    case FailureKind::unknown_field: return "Variable does not exist";
    case FailureKind::not_indexed: return "Workarea not indexed";
    case FailureKind::exclusive_required: return "Exclusive required";
    case FailureKind::argument: return "Argument error";
    case FailureKind::input_limit: return "Input too large";
  }
  return "Error";
}

void set_failure_handler(FailureHandler handler) { installed_handler() = std::move(handler); }

FailureChoice raise_failure(Failure failure) {
  FailureChoice choice = FailureChoice::stop;
  {
    // A phase that runs beside another asks its question after the other's, never at once.
    static std::mutex one_question_at_a_time;
    std::lock_guard guard(one_question_at_a_time);
    if (installed_handler()) choice = installed_handler()(failure);
  }
  if (choice == FailureChoice::retry && !failure.can_retry) choice = FailureChoice::stop;
  if (choice == FailureChoice::go_on && !failure.can_go_on) choice = FailureChoice::stop;
  if (choice == FailureChoice::stop) {
    std::string message(failure_description(failure.kind));
    if (!failure.subject.empty()) message += ": " + failure.subject;
    if (!failure.detail.empty()) message += " (" + failure.detail + ")";
    throw RunStopped(message);
  }
  return choice;
}

namespace detail {

constinit std::atomic<unsigned> stop_requests{0};
constinit thread_local unsigned stop_requests_taken = 0;

namespace {
constinit std::atomic<StopAction> stop_action{nullptr};
}  // namespace

void stop_now() {
  stop_requests_taken = stop_requests.load();  // once: winding down moves rows too
  if (StopAction action = stop_action.load()) action();
  throw RunStopped("interrupted");
}

}  // namespace detail

void request_stop() noexcept { detail::stop_requests.fetch_add(1); }

unsigned stop_requests_taken_here() { return detail::stop_requests_taken; }

void take_stop_requests_as(unsigned taken) { detail::stop_requests_taken = taken; }

void set_stop_action(StopAction action) { detail::stop_action.store(action); }

}  // namespace wosnet
