// The whole program on a disk that fills up while one file is written:
//
//   app_tool_full_disk NAME BYTES
//
// runs wosnet in the working folder (keys from standard input, screen on
// standard output, as the program itself) with files called NAME unable to
// grow beyond BYTES bytes, as on a disk that is full: a write past that size
// stores what fits and fails with ENOSPC, while bytes within it can still be
// rewritten and the file cut shorter. The exit status is the program's.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "app/run.h"
#include "table/file_io.h"

namespace {

using namespace wosnet;

class FullDisk : public FileSystem {
 public:
  FullDisk(std::string name, std::int64_t limit) : name_(std::move(name)), limit_(limit) {}

  FileDescriptor open_existing(const std::string& name, bool writable) override {
    return track(FileSystem::open_existing(name, writable), name);
  }
  FileDescriptor open_or_create(const std::string& name) override {
    return track(FileSystem::open_or_create(name), name);
  }
  std::int64_t write_at(FileDescriptor fd, const char* data, std::size_t size, std::int64_t offset) override {
    if (std::find(failing_.begin(), failing_.end(), fd) == failing_.end()) {
      return FileSystem::write_at(fd, data, size, offset);
    }
    const std::int64_t room = std::max<std::int64_t>(limit_ - offset, 0);
    const std::size_t allowed = std::min<std::size_t>(size, static_cast<std::size_t>(room));
    const std::int64_t written = allowed == 0 ? 0 : FileSystem::write_at(fd, data, allowed, offset);
    if (written < static_cast<std::int64_t>(size)) errno = ENOSPC;
    return written;
  }
  bool close(FileDescriptor fd) override {
    std::erase(failing_, fd);
    return FileSystem::close(fd);
  }

 private:
  FileDescriptor track(FileDescriptor fd, const std::string& name) {
    if (fd >= 0 && name == name_) failing_.push_back(fd);
    return fd;
  }

  std::string name_;
  std::int64_t limit_;
  std::vector<FileDescriptor> failing_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: app_tool_full_disk NAME BYTES\n", stderr);
    return 2;
  }
  FullDisk disk(argv[1], std::strtoll(argv[2], nullptr, 10));
  install_file_system(&disk);
  char* program[] = {argv[0]};
  const int status = run_program(std::span<char* const>(program, 1));
  install_file_system(nullptr);
  return status;
}
