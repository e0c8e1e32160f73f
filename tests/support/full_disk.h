// A disk that fills up, for tests: a file system (the operating system's
// unless another is given) whose files picked by name run out of room. A
// write that does not fit stores what fits and fails with ENOSPC. It is a
// FileSystem of its own: a test passes it to what opens the files.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "table/file_io.h"
#include "table/forwarding_file_system.h"

namespace wosnet::testing {

class FullDisk : public ForwardingFileSystem {
 public:
  // Which files are on the full disk.
  enum class Names {
    ending_with,  // every file whose name ends with the given text
    exactly,      // only files of exactly that name
  };
  // What takes room, out of the bytes given to the constructor.
  enum class Room {
    every_write,  // every byte written to those files, rewritten ones too, from one budget
    growth,       // only bytes that make a file longer, from one budget; as on a real
                  // disk, the bytes a file already has (its header, say) can always be rewritten
    file_size,    // nothing is shared: each file cannot grow past that many bytes
  };

  // With `in_background`, large writes go to the background writer and the
  // import reads its input on a thread of its own, as with the operating
  // system's files; without, neither, whatever `inner` would allow.
  FullDisk(std::string name, std::int64_t bytes, Room room = Room::every_write, Names names = Names::ending_with,
           bool in_background = false, FileSystem& inner = operating_system_files())
      : ForwardingFileSystem(inner),
        name_(std::move(name)),
        names_(names),
        room_(room),
        bytes_(bytes),
        in_background_(in_background) {}

  // A new budget for the files that share one.
  void set_budget(std::int64_t bytes) {
    std::lock_guard lock(mutex_);
    bytes_ = bytes;
  }

  FileDescriptor open_existing(const std::string& name, bool writable) override {
    return track(inner().open_existing(name, writable), name);
  }
  FileDescriptor create_new(const std::string& name) override {
    return track(inner().create_new(name), name);
  }
  std::int64_t write_at(FileDescriptor fd, const char* data, std::size_t size, std::int64_t offset) override {
    std::unique_lock lock(mutex_);
    const auto file = full_.find(fd);
    if (file == full_.end()) {
      lock.unlock();
      return inner().write_at(fd, data, size, offset);
    }
    const auto wanted = static_cast<std::int64_t>(size);
    std::int64_t allowed = 0;
    if (room_ == Room::file_size) {
      allowed = std::clamp<std::int64_t>(bytes_ - offset, 0, wanted);
    } else if (room_ == Room::every_write) {
      allowed = std::clamp<std::int64_t>(bytes_, 0, wanted);
      bytes_ -= allowed;
    } else {
      const std::int64_t in_place = std::clamp<std::int64_t>(file->second - offset, 0, wanted);
      const std::int64_t growth = std::min(wanted - in_place, std::max<std::int64_t>(bytes_, 0));
      bytes_ -= growth;
      allowed = in_place + growth;
    }
    const std::int64_t written =
        allowed == 0 ? 0 : inner().write_at(fd, data, static_cast<std::size_t>(allowed), offset);
    if (written > 0) file->second = std::max(file->second, offset + written);
    if (written < wanted) errno = ENOSPC;
    return written;
  }
  bool truncate(FileDescriptor fd, std::int64_t size) override {
    const bool done = inner().truncate(fd, size);
    std::lock_guard lock(mutex_);
    if (const auto file = full_.find(fd); done && file != full_.end()) file->second = size;
    return done;
  }
  bool close(FileDescriptor fd) override {
    {
      std::lock_guard lock(mutex_);
      full_.erase(fd);
    }
    return inner().close(fd);
  }
  bool writes_in_background() const override { return in_background_; }
  bool reads_in_background() const override { return in_background_; }

 private:
  bool picks(const std::string& name) const {
    return names_ == Names::exactly ? name == name_ : name.ends_with(name_);
  }
  FileDescriptor track(FileDescriptor fd, const std::string& name) {
    if (fd >= 0 && picks(name)) {
      const std::int64_t size = inner().size(fd);
      std::lock_guard lock(mutex_);
      full_[fd] = std::max<std::int64_t>(size, 0);
    }
    return fd;
  }

  std::string name_;
  Names names_;
  Room room_;
  std::int64_t bytes_;
  bool in_background_;
  std::mutex mutex_;
  std::map<FileDescriptor, std::int64_t> full_;  // the open files on the full disk, with their sizes
};

}  // namespace wosnet::testing
