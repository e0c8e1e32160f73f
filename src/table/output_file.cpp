#include "table/output_file.h"

#include <cerrno>
#include <string>

#include "table/layer_failures.h"

namespace wosnet {

FileHandle create_output_file(std::string_view name) {
  for (;;) {
    errno = 0;
    const FileHandle handle = file_create(name);
    if (handle >= 0) return handle;
    ask_retry(FailureKind::create, name, errno != 0 ? system_reason(errno) : "");
  }
}

File create_file_asking_retry(const std::string& name, bool exclusive) {
  for (;;) {
    errno = 0;
    File file = File::create(name, exclusive);
    if (file.is_open()) return file;
    ask_retry(FailureKind::create, name, errno != 0 ? system_reason(errno) : "");
  }
}

void write_output(FileHandle handle, std::string_view bytes, std::string_view name) {
  if (bytes.empty()) return;
  if (file_write(handle, bytes) == static_cast<std::int64_t>(bytes.size())) return;
  file_close(handle);
  fail_write(name);
}

void close_output_file(FileHandle handle, std::string_view name) {
  if (!file_close(handle)) fail_write(name);
}

}  // namespace wosnet
