#include "app/run_lock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace wosnet {

bool lock_working_folder() {
  static int held = -1;  // kept open until the process ends
  if (held >= 0) return true;
  const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return true;  // an unreadable folder: the run reports what fails
  while (::flock(folder, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const bool taken = errno == EWOULDBLOCK;
    ::close(folder);
    return !taken;
  }
  held = folder;
  return true;
}

}  // namespace wosnet
