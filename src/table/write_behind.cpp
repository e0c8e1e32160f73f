#include "table/write_behind.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "table/quiet_thread.h"

namespace wosnet::write_behind {

namespace {

constexpr std::size_t spare_buffers_kept = 16;
constexpr std::size_t largest_spare = std::size_t{4} << 20;
// Smaller buffers are freed rather than kept: handed to a table's row window
// they would have to grow again.
constexpr std::size_t smallest_spare = std::size_t{64} << 10;

struct Job {
  FileSystem* system;
  FileDescriptor fd;
  std::int64_t offset;
  std::string bytes;
  std::size_t from;
  std::size_t size;
  std::size_t held;  // memory counted for the job: its buffer's capacity
};

struct Target {
  int queued = 0;
  bool writing = false;  // a writer thread has one of its jobs
  std::int64_t lost_from = -1;
  int lost_error = 0;  // errno of the first write that did not go in
};

class Writer {
 public:
  // Without the memory to queue a write (its copy, the queue, the thread),
  // the exception leaves nothing counted and the caller's buffer as it was.
  bool queue(FileSystem& system, FileDescriptor fd, const char* data, std::size_t size, std::int64_t offset) {
    std::string bytes;
    if (!reserve(fd, size, &bytes)) return false;
    try {
      bytes.assign(data, size);
      Job job{&system, fd, offset, std::move(bytes), 0, size, size};
      push(job);
    } catch (...) {
      unreserve(fd, size);
      throw;
    }
    return true;
  }

  bool queue_taking(FileSystem& system, FileDescriptor fd, std::string& buffer, std::size_t from, std::size_t size,
                    std::int64_t offset) {
    std::string spare;
    const std::size_t held = buffer.capacity();
    if (!reserve(fd, held, &spare)) return false;
    Job job{&system, fd, offset, std::move(spare), from, size, held};
    std::swap(buffer, job.bytes);
    try {
      push(job);
    } catch (...) {
      std::swap(buffer, job.bytes);
      unreserve(fd, held);
      throw;
    }
    return true;
  }

  std::size_t held_memory() {
    std::lock_guard<std::mutex> lock(mutex_);
    return queued_memory_;
  }

  std::int64_t settle(FileDescriptor fd, int* error) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (error != nullptr) *error = 0;
    auto found = targets_.find(fd);
    if (found == targets_.end()) return -1;
    work_done_.wait(lock, [&] { return found->second.queued == 0; });
    std::int64_t lost_from = found->second.lost_from;
    if (error != nullptr) *error = found->second.lost_error;
    targets_.erase(found);
    return lost_from;
  }

 private:
  void start_threads() {
    if (!threads_.empty()) return;
    const std::size_t count = writer_threads();
    threads_.reserve(count);
    for (std::size_t started = 0; started < count; ++started) {
      threads_.push_back(start_quiet_thread([this] { write_jobs(); }));
    }
  }

  // Counts the memory in and hands out a spare buffer; false when an earlier
  // queued write to fd did not go in.
  bool reserve(FileDescriptor fd, std::size_t held, std::string* spare) {
    std::unique_lock<std::mutex> lock(mutex_);
    start_threads();
    work_done_.wait(lock, [&] { return queued_memory_ < most_queued_memory; });
    Target& target = targets_[fd];
    if (target.lost_from >= 0) return false;
    queued_memory_ += held;
    ++target.queued;
    if (!spares_.empty()) {
      *spare = std::move(spares_.back());
      spares_.pop_back();
    }
    return true;
  }

  // Queues the job, counting its buffer as it is now (a copy may have landed
  // in a larger spare); when that fails, the job and the count are left as they were.
  void push(Job& job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const std::size_t counted = job.held;
      job.held = job.bytes.capacity();
      try {
        jobs_.push_back(std::move(job));
      } catch (...) {
        job.held = counted;
        throw;
      }
      queued_memory_ = queued_memory_ - counted + jobs_.back().held;
    }
    work_ready_.notify_one();
  }

  // Takes back a reservation whose job could not be queued.
  void unreserve(FileDescriptor fd, std::size_t held) {
    std::lock_guard<std::mutex> lock(mutex_);
    --targets_[fd].queued;
    queued_memory_ -= held;
    work_done_.notify_all();
  }

  // The oldest job of a file no other thread is writing: a file's jobs are
  // queued in order, so its first one in the queue is the next to go.
  std::deque<Job>::iterator next_free_job() {
    return std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& job) { return !targets_[job.fd].writing; });
  }

  void write_jobs() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      auto next = jobs_.end();
      work_ready_.wait(lock, [&] { return (next = next_free_job()) != jobs_.end(); });
      Job job = std::move(*next);
      jobs_.erase(next);
      // Stays in the map while it has a job queued; rehashing keeps references.
      Target& target = targets_[job.fd];
      target.writing = true;
      lock.unlock();
      errno = 0;
      bool complete = job.system->write_at(job.fd, job.bytes.data() + job.from, job.size, job.offset) ==
                      static_cast<std::int64_t>(job.size);
      // errno is this thread's own: the reason goes back with the loss.
      const int error = complete ? 0 : errno;
      lock.lock();
      target.writing = false;
      if (!complete) {
        if (target.lost_error == 0) target.lost_error = error;
        target.lost_from = target.lost_from < 0 ? job.offset : std::min(target.lost_from, job.offset);
      }
      --target.queued;
      queued_memory_ -= job.held;
      if (spares_.size() < spare_buffers_kept && job.bytes.capacity() >= smallest_spare &&
          job.bytes.capacity() <= largest_spare) {
        spares_.push_back(std::move(job.bytes));
      }
      work_done_.notify_all();
      // A job of this file queued meanwhile may go to another thread now.
      if (threads_.size() > 1) work_ready_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable work_done_;
  std::deque<Job> jobs_;
  std::unordered_map<FileDescriptor, Target> targets_;
  std::vector<std::string> spares_;
  std::size_t queued_memory_ = 0;
  std::vector<std::thread> threads_;
};

// Never destroyed: tables closed by destructors at exit still settle through it.
Writer& writer() {
  static Writer* instance = new Writer;
  return *instance;
}

}  // namespace

// Writes to different files go on side by side where processors are to
// spare; one file's writes stay in order, one at a time.
std::size_t writer_threads() { return processors_to_spare() ? 2 : 1; }

bool queue(FileSystem& system, FileDescriptor fd, const char* data, std::size_t size, std::int64_t offset) {
  return writer().queue(system, fd, data, size, offset);
}

bool queue_taking(FileSystem& system, FileDescriptor fd, std::string& buffer, std::size_t from, std::size_t size,
                  std::int64_t offset) {
  return writer().queue_taking(system, fd, buffer, from, size, offset);
}

std::size_t queued_memory() { return writer().held_memory(); }

std::int64_t settle(FileDescriptor fd, int* error) { return writer().settle(fd, error); }

}  // namespace wosnet::write_behind
