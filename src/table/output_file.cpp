#include "table/output_file.h"

#include <cerrno>
#include <string>

#include "table/layer_failures.h"

namespace wosnet {

namespace {

// The system's reason for the last failed open or create, if it gave one; a
// lock that another open holds reads as what it means to the user.
std::string reason_of_last_failure() {
  if (errno == EWOULDBLOCK) return "in use by another program";
  return system_reason(errno);
}

}  // namespace

FileHandle create_output_file(FileSystem& files, std::string_view name) {
  for (;;) {
    errno = 0;
    const FileHandle handle = file_create(files, name);
    if (handle >= 0) return handle;
    ask_retry(FailureKind::create, name, reason_of_last_failure());
  }
}

File create_file_asking_retry(FileSystem& files, const std::string& name, bool exclusive) {
  for (;;) {
    errno = 0;
    File file = File::create(files, name, exclusive);
    if (file.is_open()) return file;
    ask_retry(FailureKind::create, name, reason_of_last_failure());
  }
}

File open_file_asking_retry(FileSystem& files, const std::string& name, bool writable, bool exclusive) {
  for (;;) {
    errno = 0;
    File file = File::open(files, name, writable, exclusive);
    if (file.is_open()) return file;
    ask_retry(FailureKind::open, name, reason_of_last_failure());
  }
}


void write_output(FileHandle handle, std::string_view bytes, std::string_view name) {
  if (bytes.empty()) return;
  errno = 0;
  if (file_write(handle, bytes) == static_cast<std::int64_t>(bytes.size())) return;
  const int error = errno;
  file_close(handle);
  fail_write(name, error);
}

void close_output_file(FileHandle handle, std::string_view name) {
  errno = 0;
  if (!file_close(handle)) fail_write(name, errno);
}

}  // namespace wosnet
