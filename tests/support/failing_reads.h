// A disk whose reads of one file fail, for tests: a file system (the
// operating system's unless another is given) except that every read of the
// file of that name that reaches past its first bytes fails with EIO. It is a
// FileSystem of its own: a test passes it to what opens the files.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>

#include "table/file_io.h"
#include "table/forwarding_file_system.h"

namespace wosnet::testing {

class FailingReads : public ForwardingFileSystem {
 public:
  // With `read_ahead`, the import reads its input on a thread of its own, as
  // with the operating system's files. Large writes never go to the
  // background writer, whatever `inner` would allow.
  FailingReads(std::string name, std::int64_t readable, bool read_ahead = false,
               FileSystem& inner = operating_system_files())
      : ForwardingFileSystem(inner), name_(std::move(name)), readable_(readable), read_ahead_(read_ahead) {}

  FileDescriptor open_existing(const std::string& name, bool writable) override {
    const FileDescriptor fd = inner().open_existing(name, writable);
    if (name == name_) failing_ = fd;
    return fd;
  }
  std::int64_t read_at(FileDescriptor fd, char* data, std::size_t size, std::int64_t offset) override {
    if (fd == failing_ && offset + static_cast<std::int64_t>(size) > readable_) {
      errno = EIO;
      return -1;
    }
    return inner().read_at(fd, data, size, offset);
  }
  bool writes_in_background() const override { return false; }
  bool reads_in_background() const override { return read_ahead_; }

 private:
  std::string name_;
  std::int64_t readable_;
  bool read_ahead_;
  FileDescriptor failing_ = -1;
};

}  // namespace wosnet::testing
