// Batches pass between two threads oldest first, and a stop wakes a thread
// waiting for one, which then gets none.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "import/batch_queue.h"

namespace wosnet {
namespace {

TEST(BatchQueue, BatchesComeOutInTheOrderTheyWentInOnAnotherThread) {
  BatchQueue<int> queue(4);
  std::vector<int> taken;
  std::thread taker([&] {
    while (std::unique_ptr<int> batch = queue.take()) {
      if (*batch < 0) return;
      taken.push_back(*batch);
    }
  });
  for (int batch = 0; batch < 100; ++batch) queue.push(std::make_unique<int>(batch));
  queue.push(std::make_unique<int>(-1));
  taker.join();
  ASSERT_EQ(taken.size(), 100u);
  for (int batch = 0; batch < 100; ++batch) EXPECT_EQ(taken[static_cast<std::size_t>(batch)], batch);
  EXPECT_TRUE(queue.empty());
}

TEST(BatchQueue, AStopWakesAWaitingTakeWithNothing) {
  BatchQueue<int> queue(1);
  std::unique_ptr<int> taken = std::make_unique<int>(0);
  std::thread taker([&] { taken = queue.take(); });
  queue.stop();
  taker.join();
  EXPECT_EQ(taken, nullptr);
  // Once stopped, a batch pushed is not given out either.
  queue.push(std::make_unique<int>(1));
  EXPECT_EQ(queue.take(), nullptr);
}

}  // namespace
}  // namespace wosnet
