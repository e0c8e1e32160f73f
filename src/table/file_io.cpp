#include "table/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <thread>

#include "table/quiet_thread.h"
#include "table/write_behind.h"

namespace wosnet {

FileSystem& operating_system_files() {
  static FileSystem system(BackgroundThreads::on);
  return system;
}

// Only regular files are opened: a FIFO or device of a table's name is
// refused at once instead of being waited for.
FileDescriptor FileSystem::open_existing(const std::string& name, bool writable) {
  // A file opened for writing must be the folder's own: a symbolic link is
  // not followed there (reading through one, as data.txt, stays allowed).
  const int mode = writable ? O_RDWR | O_NOFOLLOW : O_RDONLY;
  int fd;
  do {
    // O_NONBLOCK keeps the open of a FIFO from waiting for its other end, since the file's type is
    // known only after opening.
    fd = ::open(name.c_str(), mode | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat info {};
  // The check is made on the open descriptor, not the name, so the file checked is the very one
  // that will be used.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    // Set after the close, which may itself change errno. If fstat failed, info is still zeroed
    // and the result is EINVAL.
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // The flag was needed for the open alone; later reads and writes use the descriptor in ordinary
  // blocking mode.
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// The kernel may let go of a killed program's files a little after the
// program is gone (a table it had mapped stayed locked for tens of
// milliseconds after a kill, with transparent huge pages on): a run started
// right after such a kill waits that long before it reports the file in use.
constexpr auto lingering_lock_wait = std::chrono::seconds(1);
constexpr auto lock_retry_pause = std::chrono::milliseconds(5);

bool FileSystem::lock_exclusive(FileDescriptor fd) {
  const auto give_up = std::chrono::steady_clock::now() + lingering_lock_wait;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= give_up) return false;
    std::this_thread::sleep_for(lock_retry_pause);
  }
}

FileDescriptor FileSystem::lock_folder(const std::string& name) {
  const int folder = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return -1;
  while (::flock(folder, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(folder);
    errno = error;
    return -1;
  }
  return folder;
}

// Repeats pread until size bytes are in or the file ends. Asking for 100 bytes at offset 0 of a
// 70-byte file reads 70, then gets 0 and returns 70. An error midway returns -1, and the bytes
// already read are not reported.
std::int64_t FileSystem::read_at(FileDescriptor fd, char* data, std::size_t size, std::int64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t got = ::pread(fd, data + done, size - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t FileSystem::write_at(FileDescriptor fd, const char* data, std::size_t size, std::int64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t put = ::pwrite(fd, data + done, size - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (put < 0) {
      if (errno == EINTR) continue;
      // Unlike read_at, an error returns the count written so far, as on a full disk; callers
      // detect it by comparing with size.
      break;
    }
    // A write that makes no progress ends the loop, which would otherwise spin forever.
    if (put == 0) break;
    done += static_cast<std::size_t>(put);
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t FileSystem::size(FileDescriptor fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

bool FileSystem::truncate(FileDescriptor fd, std::int64_t size) {
  int result;
  do {
    result = ::ftruncate(fd, static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

// Not retried on EINTR: Linux has released the descriptor even then, and a second close could hit
// a number just given to another open.
bool FileSystem::close(FileDescriptor fd) { return ::close(fd) == 0; }

namespace {

// From this size on, freeing a removed file's page cache and blocks can take
// milliseconds (ext4 reads block bitmaps back while the disk is busy).
constexpr off_t kLargeFile = off_t{4} << 20;

// The last reference to a file frees its pages: closed on a thread of its
// own, so that the thread that removed the file goes on at once.
void close_in_background(int fd) {
  try {
    start_quiet_thread([fd] { ::close(fd); }).detach();
  } catch (...) {
    ::close(fd);
  }
}

}  // namespace

// Outputs are created in the folder, never elsewhere, and always as new
// files: the open follows no link and takes no existing entry, so a link or
// file that appears after make_room makes it fail rather than write through.
FileDescriptor FileSystem::create_new(const std::string& name) {
  if (!FileSystem::make_room(name)) return -1;
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The earlier file is opened as a table would be opened for writing (its
// permission bits count, a link is not followed, a FIFO is not waited for)
// and locked as an exclusive open would lock it: a file that could not be
// written in place is not replaced either.
bool FileSystem::make_room(const std::string& name) {
  struct stat entry {};
  if (::lstat(name.c_str(), &entry) != 0) return errno == ENOENT;
  if (S_ISLNK(entry.st_mode)) return ::unlink(name.c_str()) == 0 || errno == ENOENT;
  if (!S_ISREG(entry.st_mode)) {
    errno = S_ISDIR(entry.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  int held;
  do {
    held = ::open(name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  } while (held < 0 && errno == EINTR);
  if (held < 0) return false;
  if (!FileSystem::lock_exclusive(held)) {
    const int error = errno;
    ::close(held);
    errno = error;
    return false;
  }
  const bool removed = ::unlink(name.c_str()) == 0 || errno == ENOENT;
  const int error = errno;
  if (removed && entry.st_size >= kLargeFile) {
    close_in_background(held);
  } else {
    ::close(held);
  }
  errno = error;
  return removed;
}

bool FileSystem::remove(const std::string& name) {
  struct stat info {};
  if (::lstat(name.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  const int held = S_ISREG(info.st_mode) && info.st_size >= kLargeFile
                       ? ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                       : -1;
  const bool removed = ::unlink(name.c_str()) == 0;
  if (held >= 0) {
    if (removed) {
      close_in_background(held);
    } else {
      ::close(held);
    }
  }
  return removed;
}

// An existing target file is replaced in one step; a move to another mounted file system fails.
bool FileSystem::rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool FileSystem::exists(const std::string& name) {
  struct stat info {};
  // stat follows links, so a dangling symbolic link counts as not existing, although remove()
  // would still delete it.
  return ::stat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

namespace {

EntryStatus status_from(int result, const struct stat& info) {
  EntryStatus status;
  if (result != 0) {
    status.error = errno;
    return status;
  }
  using Kind = EntryStatus::Kind;
  const mode_t mode = info.st_mode;
  status.kind = S_ISREG(mode)                     ? Kind::regular
                : S_ISDIR(mode)                   ? Kind::folder
                : S_ISFIFO(mode)                  ? Kind::fifo
                : S_ISCHR(mode) || S_ISBLK(mode)  ? Kind::device
                : S_ISSOCK(mode)                  ? Kind::socket
                                                  : Kind::other;
  status.permissions = static_cast<unsigned>(mode & 0777);
  status.device = static_cast<std::uint64_t>(info.st_dev);
  status.inode = static_cast<std::uint64_t>(info.st_ino);
  return status;
}

}  // namespace

EntryStatus FileSystem::status(const std::string& name) {
  struct stat info {};
  const int result = ::stat(name.c_str(), &info);
  return status_from(result, info);
}

EntryStatus FileSystem::descriptor_status(FileDescriptor fd) {
  struct stat info {};
  const int result = ::fstat(fd, &info);
  return status_from(result, info);
}

FileDescriptor FileSystem::open_to_read(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

std::int64_t FileSystem::read_next(FileDescriptor fd, char* data, std::size_t size) {
  return static_cast<std::int64_t>(::read(fd, data, size));
}

std::int64_t FileSystem::write_next(FileDescriptor fd, const char* data, std::size_t size) {
  return static_cast<std::int64_t>(::write(fd, data, size));
}

bool FileSystem::sync(FileDescriptor fd) {
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result == 0 || errno == EINVAL;
}

bool FileSystem::set_permissions(FileDescriptor fd, unsigned permissions) {
  return ::fchmod(fd, static_cast<mode_t>(permissions & 0777)) == 0;
}

std::vector<std::string> FileSystem::folder_names(const std::string& folder) {
  std::vector<std::string> names;
  DIR* entries = ::opendir(folder.c_str());
  if (entries == nullptr) return names;
  errno = 0;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const int error = errno;
  ::closedir(entries);
  errno = error;
  return names;
}

bool FileSystem::append(const std::string& name, std::string_view bytes) {
  int fd;
  do {
    fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  const int error = errno;
  const bool closed = ::close(fd) == 0;
  if (done < bytes.size()) errno = error;
  return done == bytes.size() && closed;
}

std::optional<std::string> FileSystem::link_target(const std::string& name) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink(name.c_str(), target.data(), target.size());
    if (length < 0) return std::nullopt;
    // A target that fills the buffer may have been cut short.
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

const char* FileSystem::map_for_reading(FileDescriptor fd, std::int64_t size) {
  if (size <= 0) return nullptr;
  // MAP_SHARED is what lets later writes to the file show in the map. The size must stay within
  // the file, because touching a page wholly past its end raises SIGBUS.
  void* data = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
  return data == MAP_FAILED ? nullptr : static_cast<const char*>(data);
}

void FileSystem::will_read(FileDescriptor fd, std::int64_t offset, std::int64_t size) {
  ::posix_fadvise(fd, static_cast<off_t>(offset), static_cast<off_t>(size), POSIX_FADV_WILLNEED);
}

void FileSystem::unmap(const char* data, std::int64_t size) {
  if (data != nullptr) ::munmap(const_cast<char*>(data), static_cast<std::size_t>(size));
}

// --- File ------------------------------------------------------------------

File::File(File&& other) noexcept
    : system_(other.system_),
      fd_(other.fd_),
      name_(std::move(other.name_)),
      queued_(other.queued_),
      queued_from_(other.queued_from_),
      queued_to_(other.queued_to_),
      lost_from_(other.lost_from_),
      error_(other.error_) {
  other.fd_ = -1;
  other.queued_ = false;
  other.lost_from_ = -1;
  other.error_ = 0;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    system_ = other.system_;
    fd_ = other.fd_;
    name_ = std::move(other.name_);
    queued_ = other.queued_;
    queued_from_ = other.queued_from_;
    queued_to_ = other.queued_to_;
    lost_from_ = other.lost_from_;
    error_ = other.error_;
    other.fd_ = -1;
    other.queued_ = false;
    other.lost_from_ = -1;
    other.error_ = 0;
  }
  return *this;
}

File File::open(FileSystem& system, const std::string& name, bool writable, bool exclusive) {
  FileDescriptor fd = system.open_existing(name, writable);
  if (fd < 0) return File(system, -1, name);
  if (exclusive && !system.lock_exclusive(fd)) {
    system.close(fd);
    return File(system, -1, name);
  }
  return File(system, fd, name);
}

File File::create(FileSystem& system, const std::string& name, bool exclusive) {
  FileDescriptor fd = system.create_new(name);
  if (fd < 0) return File(system, -1, name);
  if (exclusive && !system.lock_exclusive(fd)) {
    system.close(fd);
    return File(system, -1, name);
  }
  return File(system, fd, name);
}

bool File::settle_writes() const {
  if (queued_) {
    int error = 0;
    std::int64_t lost = write_behind::settle(fd_, &error);
    queued_ = false;
    if (lost >= 0) {
      lost_from_ = lost_from_ < 0 ? lost : std::min(lost_from_, lost);
      if (error_ == 0) error_ = error;
    }
  }
  return lost_from_ < 0;
}

bool File::failed_with_errno() const {
  if (error_ == 0) error_ = errno;
  return false;
}

std::int64_t File::read_at(char* data, std::size_t size, std::int64_t offset) const {
  if (fd_ < 0) return -1;
  settle_writes_over(offset, static_cast<std::int64_t>(size));
  return system_->read_at(fd_, data, size, offset);
}

void File::will_read(std::int64_t offset, std::int64_t size) const {
  if (fd_ >= 0 && size > 0) system_->will_read(fd_, offset, size);
}

// A write the background writer cannot take (no memory left for its copy,
// its queue or its thread) is written here and now instead.
bool File::write_at(const char* data, std::size_t size, std::int64_t offset) const {
  if (fd_ < 0) return false;
  if (size == 0) return true;
  FileSystem& system = *system_;
  if (write_behind::queued_size(size) && system.writes_in_background()) {
    try {
      return queued(lost_from_ < 0 && write_behind::queue(system, fd_, data, size, offset), offset, size);
    } catch (const std::exception&) {
    }
  }
  return write_directly(system, data, size, offset);
}

bool File::write_taking(std::string& buffer, std::size_t from, std::size_t size, std::int64_t offset) const {
  if (fd_ < 0) return false;
  if (size == 0) return true;
  FileSystem& system = *system_;
  if (write_behind::queued_size(size) && system.writes_in_background()) {
    try {
      return queued(lost_from_ < 0 && write_behind::queue_taking(system, fd_, buffer, from, size, offset), offset,
                    size);
    } catch (const std::exception&) {
    }
  }
  return write_directly(system, buffer.data() + from, size, offset);
}

// Widens the queued span to cover the new write. With 100 bytes at 1000 and then 50 at 5000 it
// runs from 1000 to 5050, gap included, so a read at 2000 waits although no write touches it.
bool File::queued(bool accepted, std::int64_t offset, std::size_t size) const {
  if (accepted) {
    std::int64_t end = offset + static_cast<std::int64_t>(size);
    queued_from_ = queued_ ? std::min(queued_from_, offset) : offset;
    queued_to_ = queued_ ? std::max(queued_to_, end) : end;
    queued_ = true;
    return true;
  }
  if (lost_from_ < 0) {
    queued_ = true;  // an earlier queued write failed: collect where
    settle_writes();
  }
  return false;
}

// Small writes (headers, end bytes) go after the queued ones, also after a
// loss, so that what reached the disk can still be closed as a valid file.
bool File::write_directly(FileSystem& system, const char* data, std::size_t size, std::int64_t offset) const {
  settle_writes();
  errno = 0;
  return system.write_at(fd_, data, size, offset) == static_cast<std::int64_t>(size) || failed_with_errno();
}

bool File::write_now(const char* data, std::size_t size, std::int64_t offset) const {
  if (fd_ < 0) return false;
  errno = 0;
  return size == 0 || system_->write_at(fd_, data, size, offset) == static_cast<std::int64_t>(size) ||
         failed_with_errno();
}

std::int64_t File::size() const {
  if (fd_ < 0) return -1;
  settle_writes();
  return system_->size(fd_);
}

bool File::truncate(std::int64_t new_size) const {
  if (fd_ < 0) return false;
  settle_writes();
  errno = 0;
  return system_->truncate(fd_, new_size) || failed_with_errno();
}

// The error number is kept: a failure found here is reported after it.
bool File::close() {
  if (fd_ < 0) return true;
  bool written = settle_writes();
  errno = 0;
  bool closed = system_->close(fd_) || failed_with_errno();
  fd_ = -1;
  queued_ = false;
  lost_from_ = -1;
  return written && closed;
}

// --- FileMap ---------------------------------------------------------------

FileMap::FileMap(const File& file, std::int64_t size)
    : system_(file.is_open() ? &file.system() : nullptr),
      data_(file.is_open() ? system_->map_for_reading(file.descriptor(), size) : nullptr),
      size_(data_ != nullptr ? size : 0) {}

FileMap& FileMap::operator=(FileMap&& other) noexcept {
  if (this != &other) {
    release();
    system_ = other.system_;
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void FileMap::release() {
  if (data_ != nullptr) system_->unmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

// --- BufferedWriter --------------------------------------------------------

BufferedWriter::BufferedWriter(const File& file, std::int64_t offset, std::size_t block)
    : file_(&file), file_offset_(offset), block_(std::max<std::size_t>(block, 1)) {
  // The buffer grows to a block as bytes come: a small file never costs one.
  buffer_.reserve(std::min<std::size_t>(block_, 1 << 16));
}

// Flushes first when the bytes would overflow the block. With a block of 1000 and 900 held, adding
// 200 writes the 900 and keeps 200; adding 1500 writes the 900 and then the 1500 directly, without
// copying them into the buffer.
bool BufferedWriter::append(const char* data, std::size_t size) {
  if (failed_) return false;
  if (buffer_.size() + size > block_) {
    if (!flush()) return false;
    if (size >= block_) {
      if (!file_->write_at(data, size, file_offset_)) {
        failed_ = true;
        return false;
      }
      file_offset_ += static_cast<std::int64_t>(size);
      return true;
    }
  }
  buffer_.append(data, size);
  return true;
}

bool BufferedWriter::append_byte(char byte) {
  if (failed_) return false;
  // A full block is written only when another byte arrives, so the last block always waits for
  // flush().
  if (buffer_.size() >= block_ && !flush()) return false;
  buffer_.push_back(byte);
  return true;
}

// Must be called at the end, since destruction does not write what is still held. True may mean
// only queued, so the file's close() has to be checked as well.
bool BufferedWriter::flush() {
  if (failed_) return false;
  if (buffer_.empty()) return true;
  // Taken before the write, which may leave a different buffer of another size behind.
  std::int64_t size = static_cast<std::int64_t>(buffer_.size());
  if (!file_->write_taking(buffer_, 0, buffer_.size(), file_offset_)) {
    failed_ = true;
    return false;
  }
  file_offset_ += size;
  // Needed even after the buffer was taken, as its replacement may hold leftover bytes.
  buffer_.clear();
  return true;
}

// --- BufferedReader --------------------------------------------------------

BufferedReader::BufferedReader(const File& file, std::int64_t offset, std::int64_t end, std::size_t block)
    : file_(&file), offset_(offset), end_(end), block_(std::max<std::size_t>(block, 1)) {}

// Returns what is left of the current block and reads the next only when all of it is consumed.
// From offset 32 to end 100 with a block of 50, it reads 50 bytes and then 18. A refill reuses the
// buffer, so earlier views must no longer be used.
std::string_view BufferedReader::peek() {
  if (position_ < filled_) return {buffer_.data() + position_, filled_ - position_};
  if (failed_) return {};
  // Advances by the bytes actually read, so after a short read the next one starts right behind
  // them.
  offset_ += static_cast<std::int64_t>(filled_);
  filled_ = 0;
  position_ = 0;
  if (offset_ >= end_) return {};
  std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(end_ - offset_, static_cast<std::int64_t>(block_)));
  if (buffer_.size() < want) buffer_.resize(want);
  std::int64_t got = file_->read_at(buffer_.data(), want, offset_);
  if (got < 0) {
    failed_ = true;
    return {};
  }
  filled_ = static_cast<std::size_t>(got);
  // Moving the end here makes later calls return empty without reading again.
  if (filled_ == 0) end_ = offset_;  // the file is shorter than expected
  return {buffer_.data(), filled_};
}

}  // namespace wosnet
