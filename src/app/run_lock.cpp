#include "app/run_lock.h"

#include <cerrno>

namespace wosnet {

bool lock_working_folder(FileSystem& files) {
  static FileDescriptor held = -1;  // kept until the process ends
  if (held >= 0) return true;
  held = files.lock_folder(".");
  // A folder that cannot be opened or locked at all: the run reports what fails.
  return held >= 0 || errno != EWOULDBLOCK;
}

}  // namespace wosnet
