// A phase run beside the others: on a thread of its own when the process
// may use two processors or more, else at once on the caller's thread (so
// that a machine with one processor runs the phases in their usual order).
// The phase must hold its own tables and files; progress, questions after a
// failure and a signal's stop reach it as they reach the run's own thread.
#pragma once

#include <exception>
#include <system_error>
#include <functional>
#include <thread>

namespace wosnet {

// Whether the process may run on two processors or more.
bool two_processors_free();

class PhaseBeside {
 public:
  // Starts the phase, beside the caller when `beside` (and two_processors_free());
  // else runs it now, and a failure of it leaves the constructor.
  PhaseBeside(std::function<void()> phase, bool beside);
  // Waits for the phase; a failure of it is dropped (the caller is failing already).
  ~PhaseBeside();
  PhaseBeside(const PhaseBeside&) = delete;
  PhaseBeside& operator=(const PhaseBeside&) = delete;

  // Waits for the phase to end and rethrows its failure, if any.
  void wait();

 private:
  std::function<void()> phase_;
  std::thread thread_;
  std::exception_ptr failure_;
};

}  // namespace wosnet
