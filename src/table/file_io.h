// The one door through which the program touches the file system: tables,
// memo files, index files, SDF text and plain files, and also the run's look
// for data.txt, the join of downloads, the program's own data files and the
// phase times, all go through a FileSystem that is passed in (main gives the
// run the operating system's), so tests can pass a failing one instead (a
// disk that fills up, a file that cannot be opened) or wrap the real one
// (forwarding_file_system.h). An open File keeps the one it was opened through.
//
// Everything is positional (read_at / write_at): no operation depends on a
// shared file position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wosnet {

using FileDescriptor = int;  // -1: none

// Whether the program's own threads may call a file system: large writes
// then go to the background writer (write_behind.h), which calls write_at
// from its own thread, and the import reads its input ahead on a thread of
// its own. A file system whose calls are not safe from several threads at
// once says off.
enum class BackgroundThreads { off, on };

// What a name or an open descriptor stands for, as the system's stat says.
struct EntryStatus {
  enum class Kind { none, regular, folder, fifo, device, socket, other };
  Kind kind = Kind::none;  // none: the status could not be had, for the reason in error
  int error = 0;           // the system's error number when kind is none
  unsigned permissions = 0;  // the permission bits (0777 at most)
  // Two entries with the same device and inode are one file.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  bool found() const { return kind != Kind::none; }
};

// The operating system's file calls, as a set the tests can replace. The
// operating system's own is made with the background threads on; any other
// (a test's, the memory one) chooses where it is made, off unless it says so.
class FileSystem {
 public:
  explicit FileSystem(BackgroundThreads threads = BackgroundThreads::off) : threads_(threads) {}
  virtual ~FileSystem() = default;
  // Opens an existing regular file (through a symbolic link only for
  // reading); -1 when it does not exist or cannot be opened.
  virtual FileDescriptor open_existing(const std::string& name, bool writable);
  // Creates a new, empty regular file for reading and writing, after
  // make_room: never an earlier file emptied or written over in place, so
  // that no other name of it (a hard link, a backup) sees a byte of the new
  // one. -1 when make_room refuses or the name is taken meanwhile.
  virtual FileDescriptor create_new(const std::string& name);
  // Frees the name for a new file: a symbolic link of that name is removed
  // (never followed), and so is a regular file that this program could open
  // for writing and that no other open holds locked (its other names keep
  // their bytes). True when the name is free. A folder, FIFO or device of
  // that name, a file that may not be written (its permission bits) or one
  // in use stays, and errno says why.
  virtual bool make_room(const std::string& name);
  // Takes an exclusive lock that no other open of the file can share.
  virtual bool lock_exclusive(FileDescriptor fd);
  // Opens a folder ("." for the working one) and takes its exclusive lock,
  // which no other open of the folder can share, without waiting: the
  // descriptor that holds it until it is closed. -1 when the folder cannot
  // be opened or locked, with errno EWOULDBLOCK when another holds the lock.
  virtual FileDescriptor lock_folder(const std::string& name);
  // Bytes read (short only at the end of the file); -1 on failure.
  virtual std::int64_t read_at(FileDescriptor fd, char* data, std::size_t size, std::int64_t offset);
  // Bytes written; anything short of size is a failure.
  virtual std::int64_t write_at(FileDescriptor fd, const char* data, std::size_t size, std::int64_t offset);
  virtual std::int64_t size(FileDescriptor fd);  // -1 on failure
  virtual bool truncate(FileDescriptor fd, std::int64_t size);
  virtual bool close(FileDescriptor fd);
  // Removes an entry that is not a directory. A large file's pages are freed
  // on a thread of its own, after the name is gone.
  virtual bool remove(const std::string& name);
  virtual bool rename(const std::string& from, const std::string& to);
  // True for an existing entry of that name that is not a directory.
  virtual bool exists(const std::string& name);
  // The status of the entry of that name (following symbolic links), or of
  // an open descriptor.
  virtual EntryStatus status(const std::string& name);
  virtual EntryStatus descriptor_status(FileDescriptor fd);
  // Opens an entry for reading from its start on, in blocks (read_next):
  // a regular file, a pipe or a FIFO (waiting for its writer) as well. -1
  // when it cannot be opened, with errno EISDIR for a folder; a signal that
  // cuts the open short is not retried (EINTR), so that the caller can
  // look at it.
  virtual FileDescriptor open_to_read(const std::string& name);
  // Reads the next bytes of a descriptor that open_to_read gave: how many
  // (short at will, 0 at the end), -1 on failure; not retried after a
  // signal either (EINTR).
  virtual std::int64_t read_next(FileDescriptor fd, char* data, std::size_t size);
  // Writes the next bytes to a descriptor (a file that create_new gave, or
  // one the program was handed, such as standard output to a pipe): how
  // many went in (short at will), -1 on failure; not retried after a
  // signal (EINTR), so that the caller can look at it.
  virtual std::int64_t write_next(FileDescriptor fd, const char* data, std::size_t size);
  // Makes the bytes written so far durable; true also where the descriptor
  // cannot be synchronised (a pipe), as there is nothing to keep.
  virtual bool sync(FileDescriptor fd);
  // Sets a file's permission bits (0777 at most) through its descriptor.
  virtual bool set_permissions(FileDescriptor fd, unsigned permissions);
  // The names of the entries of a folder ("." and ".." left out), in no
  // particular order; empty, with errno, when it cannot be read.
  virtual std::vector<std::string> folder_names(const std::string& folder);
  // Adds the bytes at the end of the file of that name, which is created
  // when there is none (following a symbolic link, as a log file is
  // written). False when they did not all go in.
  virtual bool append(const std::string& name, std::string_view bytes);
  // What the symbolic link of that name points to, not followed further
  // (the running program is /proc/self/exe's); nullopt, with errno, when
  // the name is no link or cannot be read.
  virtual std::optional<std::string> link_target(const std::string& name);
  // Maps the first size bytes of the file for reading; nullptr when it cannot
  // (callers then read with read_at). Writes through write_at show in the map.
  virtual const char* map_for_reading(FileDescriptor fd, std::int64_t size);
  virtual void unmap(const char* data, std::int64_t size);
  // A hint that the bytes [offset, offset + size) will be read soon: those
  // no longer in memory are read in meanwhile. Nothing is reported.
  virtual void will_read(FileDescriptor fd, std::int64_t offset, std::int64_t size);
  // Whether large writes may go to the background writer, and whether
  // read_at may be called from a thread of the program's own: the choice
  // made with the file system (a wrapper forwards its inner one's).
  virtual bool writes_in_background() const { return threads_ == BackgroundThreads::on; }
  virtual bool reads_in_background() const { return threads_ == BackgroundThreads::on; }

 private:
  BackgroundThreads threads_;
};

// The operating system's file system, with the background threads on.
FileSystem& operating_system_files();


// An open file with its name, closed on destruction. Reports nothing itself:
// callers turn false results into failures naming name().
class File {
 public:
  File() = default;
  // A descriptor that `system` gave (-1 for none), closed through it.
  File(FileSystem& system, FileDescriptor fd, std::string name)
      : system_(&system), fd_(fd), name_(std::move(name)) {}
  ~File() { close(); }
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing file; optionally locked for exclusive use.
  static File open(FileSystem& system, const std::string& name, bool writable, bool exclusive);
  // Creates the file new (FileSystem::create_new), optionally locked for
  // exclusive use.
  static File create(FileSystem& system, const std::string& name, bool exclusive);

  bool is_open() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }
  FileDescriptor descriptor() const { return fd_; }
  // The file system the file was opened through; every call on it goes there.
  FileSystem& system() const { return *system_; }

  // Reads up to size bytes; the count read, -1 on failure.
  std::int64_t read_at(char* data, std::size_t size, std::int64_t offset) const;
  // See FileSystem::will_read.
  void will_read(std::int64_t offset, std::int64_t size) const;
  // Large writes may be queued for the background writer: true then means
  // queued, and a write that later fails shows in lost_write_offset() and
  // in the result of close(). False when the bytes cannot go in.
  bool write_at(const char* data, std::size_t size, std::int64_t offset) const;
  bool write_at(std::string_view bytes, std::int64_t offset) const {
    return write_at(bytes.data(), bytes.size(), offset);
  }
  // As write_at for buffer[from, from + size), but a queued write takes the
  // buffer instead of a copy: a buffer of unspecified size and contents is
  // then left in its place.
  bool write_taking(std::string& buffer, std::size_t from, std::size_t size, std::int64_t offset) const;
  // Writes on the calling thread, never through the background writer: for
  // a file that one thread of the program's own writes alone (the input's
  // read-ahead writes data2.txt), never mixed with queued writes.
  bool write_now(const char* data, std::size_t size, std::int64_t offset) const;
  std::int64_t size() const;
  bool truncate(std::int64_t size) const;
  // Closes after the queued writes; false when any write did not go in.
  bool close();

  // Waits for the queued writes; false when any write to the file was lost.
  // Reading, sizing, truncating and closing settle by themselves.
  bool settle_writes() const;
  // As settle_writes, waiting only when a queued write may touch the bytes
  // [offset, offset + size).
  bool settle_writes_over(std::int64_t offset, std::int64_t size) const {
    return has_queued_writes_over(offset, size) ? settle_writes() : lost_from_ < 0;
  }
  // Whether a queued write may touch those bytes (a map of them may not show it yet).
  bool has_queued_writes_over(std::int64_t offset, std::int64_t size) const {
    return queued_ && offset < queued_to_ && queued_from_ < offset + size;
  }
  // The lowest offset of a queued write that did not go in, -1 when none.
  std::int64_t lost_write_offset() const { return lost_from_; }
  // The system's error number for the first write, truncation or close of
  // the file that failed (a queued write's included, once settled); 0 when
  // none failed. It stays after close(), for the failure's message.
  int error_number() const { return error_; }

 private:
  bool queued(bool accepted, std::int64_t offset, std::size_t size) const;
  bool write_directly(FileSystem& system, const char* data, std::size_t size, std::int64_t offset) const;
  // Keeps errno as the file's error when it is the first one; returns false.
  bool failed_with_errno() const;

  FileSystem* system_ = nullptr;  // set whenever fd_ is
  FileDescriptor fd_ = -1;
  std::string name_;
  mutable bool queued_ = false;
  mutable std::int64_t queued_from_ = 0;  // the bytes the queued writes span
  mutable std::int64_t queued_to_ = 0;
  mutable std::int64_t lost_from_ = -1;
  mutable int error_ = 0;
};

// A read-only map of a file's first bytes (writes through write_at show in
// it), unmapped when dropped or replaced.
class FileMap {
 public:
  FileMap() = default;
  // Maps the first size bytes; empty when the file system gives no map.
  FileMap(const File& file, std::int64_t size);
  ~FileMap() { release(); }
  FileMap(FileMap&& other) noexcept
      : system_(other.system_), data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  FileMap& operator=(FileMap&& other) noexcept;
  FileMap(const FileMap&) = delete;
  FileMap& operator=(const FileMap&) = delete;

  bool empty() const { return data_ == nullptr; }
  const char* data() const { return data_; }
  std::int64_t size() const { return size_; }

 private:
  void release();

  FileSystem* system_ = nullptr;
  const char* data_ = nullptr;
  std::int64_t size_ = 0;
};

// Collects sequential output and writes it in large blocks.
class BufferedWriter {
 public:
  static constexpr std::size_t default_block = 1 << 20;

  BufferedWriter(const File& file, std::int64_t offset, std::size_t block = default_block);
  // Adds bytes at the current end; false once a block write has failed.
  bool append(const char* data, std::size_t size);
  bool append(std::string_view bytes) { return append(bytes.data(), bytes.size()); }
  bool append_byte(char byte);
  bool flush();
  bool failed() const { return failed_; }
  // Offset of the next byte appended.
  std::int64_t offset() const { return file_offset_ + static_cast<std::int64_t>(buffer_.size()); }

 private:
  const File* file_;
  std::int64_t file_offset_;
  std::size_t block_;
  std::string buffer_;
  bool failed_ = false;
};

// Reads a file sequentially in large blocks.
class BufferedReader {
 public:
  static constexpr std::size_t default_block = 1 << 20;

  BufferedReader(const File& file, std::int64_t offset, std::int64_t end, std::size_t block = default_block);
  // The next unread bytes (at most one block); empty at the end. The caller
  // consumes some with consume().
  std::string_view peek();
  void consume(std::size_t count) { position_ += count; }
  bool failed() const { return failed_; }

 private:
  const File* file_;
  std::int64_t offset_;  // file offset of buffer_[0]
  std::int64_t end_;
  std::size_t block_;
  std::vector<char> buffer_;
  std::size_t filled_ = 0;
  std::size_t position_ = 0;
  bool failed_ = false;
};

}  // namespace wosnet
