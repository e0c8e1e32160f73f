// A test's file system, installed for its lifetime: the one before it is
// back afterwards, however the test ends. Test file systems derive from one
// of the two and override the calls they watch or change:
// - InstalledFileSystem is the operating system's file calls, with the
//   background threads as the test chooses (off unless it says on);
// - InstalledWrapper hands every call to the file system in use when it is
//   made (the operating system's, unless a test installed another), the
//   background threads included: around the operating system's files, the
//   program runs with the threads it runs with for a user.
#pragma once

#include "table/file_io.h"
#include "table/forwarding_file_system.h"

namespace wosnet::testing {

class InstalledFileSystem : public FileSystem {
 public:
  explicit InstalledFileSystem(BackgroundThreads threads = BackgroundThreads::off)
      : FileSystem(threads), previous_(install_file_system(this)) {}
  ~InstalledFileSystem() override { install_file_system(previous_); }
  InstalledFileSystem(const InstalledFileSystem&) = delete;
  InstalledFileSystem& operator=(const InstalledFileSystem&) = delete;

 private:
  FileSystem* previous_;
};

class InstalledWrapper : public ForwardingFileSystem {
 public:
  InstalledWrapper() : ForwardingFileSystem(file_system()), previous_(install_file_system(this)) {}
  ~InstalledWrapper() override { install_file_system(previous_); }
  InstalledWrapper(const InstalledWrapper&) = delete;
  InstalledWrapper& operator=(const InstalledWrapper&) = delete;

 private:
  FileSystem* previous_;
};

}  // namespace wosnet::testing
