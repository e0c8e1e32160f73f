// Batches handed from one thread to another, oldest first: the import's
// threads pass their work (documents to lay out, lines laid out, spare
// buffers) through two such queues, one each way.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace wosnet {

template <class Batch>
class BatchQueue {
 public:
  // Room for `capacity` batches from the start: a push within it never
  // needs memory.
  explicit BatchQueue(std::size_t capacity) { batches_.reserve(capacity); }

  void push(std::unique_ptr<Batch> batch) {
    {
      std::lock_guard lock(mutex_);
      batches_.push_back(std::move(batch));
    }
    changed_.notify_one();
  }
  // Waits for the oldest batch; null once stop() was called.
  std::unique_ptr<Batch> take() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || !batches_.empty(); });
    if (stopped_) return nullptr;
    std::unique_ptr<Batch> batch = std::move(batches_.front());
    batches_.erase(batches_.begin());
    return batch;
  }
  bool empty() {
    std::lock_guard lock(mutex_);
    return batches_.empty();
  }
  // Wakes a waiting take(), and every later one, with null.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<Batch>> batches_;
  bool stopped_ = false;
};

}  // namespace wosnet
