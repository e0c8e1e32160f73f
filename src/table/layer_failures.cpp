#include "table/layer_failures.h"

namespace wosnet {

namespace {

[[noreturn]] void stop(Failure failure) {
  std::string message(failure_description(failure.kind));
  if (!failure.subject.empty()) message += ": " + failure.subject;
  raise_failure(std::move(failure));
  // raise_failure only returns a choice the failure allows; none was allowed.
  throw RunStopped(message);
}

}  // namespace

void fail_write(std::string_view file, int error) {
  stop(Failure{FailureKind::write, std::string(file), system_reason(error), false, false});
}

void fail_write(const File& file) { fail_write(file.name(), file.error_number()); }

void fail_read(std::string_view file, std::string_view reason) {
  stop(Failure{FailureKind::read, std::string(file), std::string(reason), false, false});
}

void fail_corruption(std::string_view file, std::string_view reason) {
  stop(Failure{FailureKind::corruption, std::string(file), std::string(reason), false, false});
}

void fail_and_stop(FailureKind kind, std::string_view subject, std::string_view detail) {
  stop(Failure{kind, std::string(subject), std::string(detail), false, false});
}

void ask_retry(FailureKind kind, std::string_view subject, std::string_view detail) {
  raise_failure(Failure{kind, std::string(subject), std::string(detail), true, false});
}

void report_and_go_on(FailureKind kind, std::string_view subject) {
  raise_failure(Failure{kind, std::string(subject), {}, false, true});
}

}  // namespace wosnet
