// A test's file system, installed for its lifetime: the one before it is
// back afterwards, however the test ends. Test file systems derive from it
// and override the calls they watch or change.
#pragma once

#include "table/file_io.h"

namespace wosnet::testing {

class InstalledFileSystem : public FileSystem {
 public:
  InstalledFileSystem() : previous_(install_file_system(this)) {}
  ~InstalledFileSystem() override { install_file_system(previous_); }
  InstalledFileSystem(const InstalledFileSystem&) = delete;
  InstalledFileSystem& operator=(const InstalledFileSystem&) = delete;

 private:
  FileSystem* previous_;
};

}  // namespace wosnet::testing
