#include "app/phase_beside.h"

#include <sched.h>

#include <utility>

#include "table/failure.h"

namespace wosnet {

bool two_processors_free() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
  return CPU_COUNT(&allowed) >= 2;
}

PhaseBeside::PhaseBeside(std::function<void()> phase, bool beside) : phase_(std::move(phase)) {
  if (beside && two_processors_free()) {
    const unsigned stops_taken = stop_requests_taken_here();
    try {
      thread_ = std::thread([this, stops_taken] {
        take_stop_requests_as(stops_taken);
        try {
          phase_();
        } catch (...) {
          failure_ = std::current_exception();
        }
      });
      return;
    } catch (const std::system_error&) {
      // No thread to be had: the phase runs here and now.
    }
  }
  // In the usual order, a failure goes on at once.
  phase_();
}

PhaseBeside::~PhaseBeside() {
  if (thread_.joinable()) thread_.join();
}

void PhaseBeside::wait() {
  if (thread_.joinable()) thread_.join();
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

}  // namespace wosnet
