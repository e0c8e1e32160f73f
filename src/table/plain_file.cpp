// Plain byte files: handles over the layer's file interface, with a read-ahead
// buffer for reading and a block buffer for writing, so that reading or writing
// a few bytes at a time costs no system call each.
#include "table/plain_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "table/file_io.h"

namespace wosnet {

namespace {

constexpr std::size_t block_size = 64 * 1024;

struct PlainFile {
  File file;
  bool writing = false;
  std::int64_t position = 0;
  std::string pending;          // bytes written after `position - pending.size()`
  std::vector<char> read_ahead;  // file bytes from read_offset
  std::int64_t read_offset = 0;
  bool failed = false;

  bool flush() {
    if (pending.empty()) return !failed;
    std::int64_t at = position - static_cast<std::int64_t>(pending.size());
    if (!failed && !file.write_taking(pending, 0, pending.size(), at)) failed = true;
    pending.clear();
    return !failed;
  }
};

std::vector<std::unique_ptr<PlainFile>>& open_files() {
  static std::vector<std::unique_ptr<PlainFile>> files;
  return files;
}

// Phases that run side by side open and close files at once; a file itself
// is used by one thread at a time.
std::mutex& open_files_lock() {
  static std::mutex lock;
  return lock;
}

PlainFile* lookup(FileHandle handle) {
  std::lock_guard guard(open_files_lock());
  auto& files = open_files();
  if (handle < 1 || static_cast<std::size_t>(handle) > files.size()) return nullptr;
  return files[static_cast<std::size_t>(handle - 1)].get();
}

FileHandle remember(File file, bool writing) {
  if (!file.is_open()) return -1;
  auto entry = std::make_unique<PlainFile>();
  entry->file = std::move(file);
  entry->writing = writing;
  std::lock_guard guard(open_files_lock());
  auto& files = open_files();
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i]) {
      files[i] = std::move(entry);
      return static_cast<FileHandle>(i + 1);
    }
  }
  files.push_back(std::move(entry));
  return static_cast<FileHandle>(files.size());
}

}  // namespace

bool file_exists(FileSystem& files, std::string_view name) { return !name.empty() && files.exists(std::string(name)); }

FileHandle file_open(FileSystem& files, std::string_view name) {
  return remember(File::open(files, std::string(name), false, false), false);
}

FileHandle file_create(FileSystem& files, std::string_view name) {
  return remember(File::create(files, std::string(name), false), true);
}

std::int64_t file_read(FileHandle handle, std::string& buffer, std::int64_t count) {
  PlainFile* file = lookup(handle);
  if (file == nullptr || count <= 0 || static_cast<std::int64_t>(buffer.size()) < count) return 0;
  if (!file->flush()) return 0;
  std::int64_t done = 0;
  while (done < count) {
    std::int64_t cached_end = file->read_offset + static_cast<std::int64_t>(file->read_ahead.size());
    if (file->position >= file->read_offset && file->position < cached_end) {
      std::int64_t take = std::min(count - done, cached_end - file->position);
      std::memcpy(buffer.data() + done, file->read_ahead.data() + (file->position - file->read_offset),
                  static_cast<std::size_t>(take));
      done += take;
      file->position += take;
      continue;
    }
    if (count - done >= static_cast<std::int64_t>(block_size)) {
      std::int64_t got = file->file.read_at(buffer.data() + done, static_cast<std::size_t>(count - done), file->position);
      if (got > 0) {
        done += got;
        file->position += got;
      }
      break;
    }
    file->read_ahead.resize(block_size);
    std::int64_t got = file->file.read_at(file->read_ahead.data(), block_size, file->position);
    file->read_ahead.resize(static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
    file->read_offset = file->position;
    if (got <= 0) break;
  }
  return done;
}

std::int64_t file_write(FileHandle handle, std::string_view text, std::optional<std::int64_t> count) {
  PlainFile* file = lookup(handle);
  if (file == nullptr || !file->writing) return 0;
  if (file->failed) {
    errno = file->file.error_number();
    return 0;
  }
  std::int64_t size = static_cast<std::int64_t>(text.size());
  if (count) size = std::clamp<std::int64_t>(*count, 0, size);
  if (size == 0) return 0;
  file->read_ahead.clear();
  file->pending.append(text.data(), static_cast<std::size_t>(size));
  file->position += size;
  if (file->pending.size() >= block_size && !file->flush()) {
    errno = file->file.error_number();
    return 0;
  }
  return size;
}

bool file_close(FileHandle handle) {
  PlainFile* file = lookup(handle);
  if (file == nullptr) return false;
  bool written = file->flush();
  bool closed = file->file.close();
  const int error = file->file.error_number();
  {
    std::lock_guard guard(open_files_lock());
    open_files()[static_cast<std::size_t>(handle - 1)].reset();
  }
  if (written && closed) return true;
  errno = error;
  return false;
}

void close_every_file() noexcept {
  std::vector<std::unique_ptr<PlainFile>> left;
  {
    std::lock_guard guard(open_files_lock());
    left.swap(open_files());
  }
  for (auto& file : left) {
    if (file) {
      file->flush();
      file->file.close();
    }
  }
}

int file_delete(FileSystem& files, std::string_view name) {
  if (name.empty()) return -1;
  return files.remove(std::string(name)) ? 0 : -1;
}

bool file_make_room(FileSystem& files, std::string_view name) {
  return !name.empty() && files.make_room(std::string(name));
}


}  // namespace wosnet
