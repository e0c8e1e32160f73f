// A disk whose reads of one file fail, for tests: the operating system's
// files, except that every read of the file of that name that reaches past
// its first bytes fails with EIO.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>

#include "support/installed_file_system.h"
#include "table/file_io.h"

namespace wosnet::testing {

class FailingReads : public InstalledFileSystem {
 public:
  // Installed for its lifetime (the file system before it is back afterwards).
  // With `read_ahead`, the import reads its input on a thread of its own, as
  // with the operating system's files.
  FailingReads(std::string name, std::int64_t readable, bool read_ahead = false)
      : name_(std::move(name)), readable_(readable), read_ahead_(read_ahead) {}

  FileDescriptor open_existing(const std::string& name, bool writable) override {
    const FileDescriptor fd = FileSystem::open_existing(name, writable);
    if (name == name_) failing_ = fd;
    return fd;
  }
  std::int64_t read_at(FileDescriptor fd, char* data, std::size_t size, std::int64_t offset) override {
    if (fd == failing_ && offset + static_cast<std::int64_t>(size) > readable_) {
      errno = EIO;
      return -1;
    }
    return FileSystem::read_at(fd, data, size, offset);
  }
  bool reads_in_background() const override { return read_ahead_; }

 private:
  std::string name_;
  std::int64_t readable_;
  bool read_ahead_;
  FileDescriptor failing_ = -1;
};

}  // namespace wosnet::testing
