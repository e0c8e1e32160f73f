// A fault in one call of a file system, for tests: every call goes to the
// inner file system, except that the call picked fails with the error given
// for the names that hold the text given (a call on a descriptor: for a
// descriptor opened or created under such a name; rename: for its new name). Passed in where the code
// under test takes its file system, around the operating system's files or a
// memory one.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "table/file_io.h"
#include "table/forwarding_file_system.h"

namespace wosnet::testing {

class FailingCall : public ForwardingFileSystem {
 public:
  enum class Call { open_to_read, read_next, create_new, write_next, sync, rename, map_for_reading, link_target };

  FailingCall(FileSystem& inner, Call call, std::string name_part, int error)
      : ForwardingFileSystem(inner), call_(call), name_part_(std::move(name_part)), error_(error) {}

  FileDescriptor open_to_read(const std::string& name) override {
    if (fails(Call::open_to_read, name)) return -1;
    return watched(inner().open_to_read(name), name);
  }
  std::int64_t read_next(FileDescriptor fd, char* data, std::size_t size) override {
    if (fails(Call::read_next, fd)) return -1;
    return inner().read_next(fd, data, size);
  }
  FileDescriptor create_new(const std::string& name) override {
    if (fails(Call::create_new, name)) return -1;
    return watched(inner().create_new(name), name);
  }
  std::int64_t write_next(FileDescriptor fd, const char* data, std::size_t size) override {
    if (fails(Call::write_next, fd)) return -1;
    return inner().write_next(fd, data, size);
  }
  bool sync(FileDescriptor fd) override { return !fails(Call::sync, fd) && inner().sync(fd); }
  bool rename(const std::string& from, const std::string& to) override {
    return !fails(Call::rename, to) && inner().rename(from, to);
  }
  const char* map_for_reading(FileDescriptor fd, std::int64_t size) override {
    if (fails(Call::map_for_reading, fd)) return nullptr;
    return inner().map_for_reading(fd, size);
  }
  std::optional<std::string> link_target(const std::string& name) override {
    if (fails(Call::link_target, name)) return std::nullopt;
    return inner().link_target(name);
  }
  bool close(FileDescriptor fd) override {
    watched_.erase(fd);
    return inner().close(fd);
  }

 private:
  bool fails(Call call, const std::string& name) const {
    if (call != call_ || name.find(name_part_) == std::string::npos) return false;
    errno = error_;
    return true;
  }
  bool fails(Call call, FileDescriptor fd) const {
    if (call != call_ || !watched_.contains(fd)) return false;
    errno = error_;
    return true;
  }
  FileDescriptor watched(FileDescriptor fd, const std::string& name) {
    if (fd >= 0 && name.find(name_part_) != std::string::npos) watched_.insert(fd);
    return fd;
  }

  Call call_;
  std::string name_part_;
  int error_;
  std::set<FileDescriptor> watched_;
};

}  // namespace wosnet::testing
