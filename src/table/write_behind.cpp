#include "table/write_behind.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace wosnet::write_behind {

namespace {

// Enough to keep the writer busy through a long computation between writes,
// little beside the memory of the machine.
constexpr std::size_t most_queued_bytes = std::size_t{64} << 20;
constexpr std::size_t spare_blocks_kept = 16;

struct Block {
  std::unique_ptr<char[]> bytes;
  std::size_t capacity = 0;
};

struct Job {
  FileSystem* system;
  FileDescriptor fd;
  std::int64_t offset;
  std::size_t size;
  Block block;
};

struct Target {
  int queued = 0;
  std::int64_t lost_from = -1;
};

class Writer {
 public:
  bool queue(FileSystem& system, FileDescriptor fd, const char* data, std::size_t size, std::int64_t offset) {
    Block block;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      start_thread();
      work_done_.wait(lock, [&] { return queued_bytes_ < most_queued_bytes; });
      Target& target = targets_[fd];
      if (target.lost_from >= 0) return false;
      queued_bytes_ += size;
      ++target.queued;
      block = spare_block(size);
    }
    std::memcpy(block.bytes.get(), data, size);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(Job{&system, fd, offset, size, std::move(block)});
    }
    work_ready_.notify_one();
    return true;
  }

  std::int64_t settle(FileDescriptor fd) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto found = targets_.find(fd);
    if (found == targets_.end()) return -1;
    work_done_.wait(lock, [&] { return found->second.queued == 0; });
    std::int64_t lost_from = found->second.lost_from;
    targets_.erase(found);
    return lost_from;
  }

  bool pending(FileDescriptor fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = targets_.find(fd);
    return found != targets_.end() && found->second.queued > 0;
  }

 private:
  // The writer takes none of the signals the program handles: they reach
  // the thread that runs the phases.
  void start_thread() {
    if (thread_.joinable()) return;
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    for (int kept : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGXFSZ}) sigdelset(&all, kept);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    thread_ = std::thread([this] { write_jobs(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }

  Block spare_block(std::size_t size) {
    for (std::size_t i = spares_.size(); i-- > 0;) {
      if (spares_[i].capacity >= size) {
        Block block = std::move(spares_[i]);
        spares_.erase(spares_.begin() + static_cast<std::ptrdiff_t>(i));
        return block;
      }
    }
    return Block{std::make_unique_for_overwrite<char[]>(size), size};
  }

  void write_jobs() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_ready_.wait(lock, [&] { return !jobs_.empty(); });
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      bool complete = job.system->write_at(job.fd, job.block.bytes.get(), job.size, job.offset) ==
                      static_cast<std::int64_t>(job.size);
      lock.lock();
      Target& target = targets_[job.fd];
      if (!complete) target.lost_from = target.lost_from < 0 ? job.offset : std::min(target.lost_from, job.offset);
      --target.queued;
      queued_bytes_ -= job.size;
      if (spares_.size() < spare_blocks_kept) spares_.push_back(std::move(job.block));
      work_done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable work_done_;
  std::deque<Job> jobs_;
  std::unordered_map<FileDescriptor, Target> targets_;
  std::vector<Block> spares_;
  std::size_t queued_bytes_ = 0;
  std::thread thread_;
};

// Never destroyed: tables closed by destructors at exit still settle through it.
Writer& writer() {
  static Writer* instance = new Writer;
  return *instance;
}

}  // namespace

bool queue(FileSystem& system, FileDescriptor fd, const char* data, std::size_t size, std::int64_t offset) {
  return writer().queue(system, fd, data, size, offset);
}

std::int64_t settle(FileDescriptor fd) { return writer().settle(fd); }

bool pending(FileDescriptor fd) { return writer().pending(fd); }

}  // namespace wosnet::write_behind
