// A phase run beside the run's own thread: where it runs, how its failure
// comes back, and that a signal's stop reaches both threads.
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "app/phase_beside.h"
#include "table/failure.h"

namespace wosnet {
namespace {

// The process limited to its first allowed processor while the object lives.
class OneProcessor {
 public:
  OneProcessor() {
    CPU_ZERO(&before_);
    sched_getaffinity(0, sizeof before_, &before_);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &before_)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    sched_setaffinity(0, sizeof one, &one);
  }
  ~OneProcessor() { sched_setaffinity(0, sizeof before_, &before_); }

 private:
  cpu_set_t before_;
};

TEST(PhaseBeside, OnOneProcessorThePhaseRunsFirstOnTheCallersThread) {
  OneProcessor one;
  ASSERT_FALSE(two_processors_free());
  std::thread::id ran_on;
  PhaseBeside phase([&] { ran_on = std::this_thread::get_id(); }, true);
  EXPECT_EQ(ran_on, std::this_thread::get_id());  // already done
  phase.wait();
  // A failure leaves at once, as it would in the usual order.
  EXPECT_THROW(PhaseBeside([] { throw RunStopped("Write error: wc10.vec"); }, true), RunStopped);
}

TEST(PhaseBeside, BesideTheRunAFailureComesBackAtTheWait) {
  if (!two_processors_free()) GTEST_SKIP() << "one processor: nothing runs beside";
  std::atomic<bool> release{false};
  std::thread::id ran_on;
  PhaseBeside phase(
      [&] {
        ran_on = std::this_thread::get_id();
        while (!release.load()) std::this_thread::yield();
        throw RunStopped("Write error: wc10.vec (No space left on device)");
      },
      true);
  release.store(true);  // the caller went on while the phase waited
  try {
    phase.wait();
    ADD_FAILURE() << "the failure was lost";
  } catch (const RunStopped& stopped) {
    EXPECT_STREQ(stopped.what(), "Write error: wc10.vec (No space left on device)");
  }
  EXPECT_NE(ran_on, std::this_thread::get_id());
  phase.wait();  // once given back, it is gone
}

// A signal's request stops the phase beside at its next row and the run's
// own thread at its next row: each takes it once.
TEST(PhaseBeside, AStopRequestReachesBothThreadsOnce) {
  if (!two_processors_free()) GTEST_SKIP() << "one processor: nothing runs beside";
  std::atomic<bool> requested{false};
  PhaseBeside phase(
      [&] {
        while (!requested.load()) std::this_thread::yield();
        for (;;) poll_stop_request();  // rows of a long pass
      },
      true);
  request_stop();
  requested.store(true);
  EXPECT_THROW(poll_stop_request(), RunStopped);
  EXPECT_NO_THROW(poll_stop_request());  // taken: winding down moves rows too
  EXPECT_THROW(phase.wait(), RunStopped);
}

}  // namespace
}  // namespace wosnet
