// The run's failure channel: every table, index, memo, text and console file
// failure is raised here and answered by the run's error handler, which the
// run control installs (it shows the message and asks for the choice).
#pragma once

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace wosnet {

enum class FailureKind {
  data_width,          // "Data width error"
  data_type,           // "Data type error"
  open,                // "Open error"
  create,              // "Create error"
  write,               // "Write error"
  read,                // "Read error"
  corruption,          // "Corruption detected"
  no_table,            // "Workarea not in use"
  unknown_field,       // "Variable does not exist"
  not_indexed,         // "Workarea not indexed"
  exclusive_required,  // "Exclusive required"
  argument,            // "Argument error"
  input_limit,         // "Input too large" (more documents than record numbers can hold)
};

enum class FailureChoice { retry, go_on, stop };

struct Failure {
  FailureKind kind;
  std::string subject;  // the file or field concerned
  std::string detail;   // optional: the operation or the system's reason
  bool can_retry = false;
  bool can_go_on = false;
};

std::string_view failure_description(FailureKind kind);

// The system's text for an error number ("No such file or directory"), the
// detail of a failure the system reported; empty for 0, when the system gave
// no reason ("Success" would be none).
std::string system_reason(int error);

// Thrown when the user (or the default handler) chooses to stop the run.
// The run control catches it, restores the terminal and exits non-zero.
class RunStopped : public std::runtime_error {
 public:
  explicit RunStopped(const std::string& message) : std::runtime_error(message) {}
};

using FailureHandler = std::function<FailureChoice(const Failure&)>;

// Installs the handler; an empty handler restores the default, which stops.
void set_failure_handler(FailureHandler handler);

// Reports a failure. Returns retry or go_on (only when the failure allows it);
// a stop choice throws RunStopped after the handler has returned.
FailureChoice raise_failure(Failure failure);

// A stop asked for from outside the run: a signal while the run works. The
// signal handler only counts the request (async-signal-safe); the table
// layer looks at it at every row movement and then runs the stop action,
// which throws, so the run winds down between two rows and closes its tables
// whole. Each thread that works on tables (a phase run beside the others)
// takes each request once.
void request_stop() noexcept;
using StopAction = void (*)();
// Installs the action (nullptr: a requested stop throws RunStopped).
void set_stop_action(StopAction action);

namespace detail {
extern constinit std::atomic<unsigned> stop_requests;
extern constinit thread_local unsigned stop_requests_taken;
[[noreturn]] void stop_now();
}  // namespace detail

// The requests this thread has taken, and a new thread's start from the
// count of the thread that started it: what that one had taken is not the
// new thread's to take either.
unsigned stop_requests_taken_here();
void take_stop_requests_as(unsigned taken);

// Runs the stop action (once on each thread) when a stop has been requested.
inline void poll_stop_request() {
  if (detail::stop_requests.load(std::memory_order_relaxed) != detail::stop_requests_taken) [[unlikely]] {
    detail::stop_now();
  }
}

}  // namespace wosnet
