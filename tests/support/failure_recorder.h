// A failure handler for tests: records every failure raised and answers
// with a choice the test sets.
#pragma once

#include <functional>
#include <vector>

#include "table/failure.h"

namespace wosnet::testing {

// Installed for its lifetime; the default handler (which stops) is back
// once it goes. A stop still throws RunStopped.
class FailureRecorder {
 public:
  explicit FailureRecorder(FailureChoice answer_with = FailureChoice::go_on) : answer(answer_with) {
    set_failure_handler([this](const Failure& failure) {
      failures.push_back(failure);
      if (before_answer) before_answer();
      return answer;
    });
  }
  ~FailureRecorder() { set_failure_handler({}); }
  FailureRecorder(const FailureRecorder&) = delete;
  FailureRecorder& operator=(const FailureRecorder&) = delete;

  std::vector<Failure> failures;
  FailureChoice answer;
  // Runs before each answer, for example to mend the cause before a retry.
  std::function<void()> before_answer;
};

}  // namespace wosnet::testing
