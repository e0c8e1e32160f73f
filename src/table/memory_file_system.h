// A file system held in memory, for runs that must not touch the disk (the
// fuzz targets, tests of the table layer): every file is a byte string kept
// by name; descriptors, exclusive locks, removal of open files and renames
// behave as the operating system's do. A map is a copy that later writes
// through write_at keep up to date. No background writes. Like the
// operating system's, it may be used from several threads at once (phases
// run beside each other).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/file_io.h"

namespace wosnet {

class MemoryFileSystem : public FileSystem {
 public:
  // Every call holds the file system's lock, so the program's own threads
  // (background writes, the input's read-ahead, a phase run beside the
  // others) may use it when it is made with them on.
  explicit MemoryFileSystem(BackgroundThreads threads = BackgroundThreads::off) : FileSystem(threads) {}
  // Creates or replaces a file with the given bytes.
  void put(const std::string& name, std::string_view bytes);
  // A file's bytes; nullopt when there is no file of that name.
  std::optional<std::string> contents(const std::string& name) const;
  // The names of all files, sorted.
  std::vector<std::string> names() const;
  // Removes every file; descriptors still open keep their bytes.
  void clear();
  // Gives an existing file a second name, as a hard link does.
  void link(const std::string& existing, const std::string& name);
  // A symbolic link of that name to target, for link_target (no other call
  // follows it; clear() leaves it).
  void put_link(const std::string& name, const std::string& target) {
    const std::lock_guard lock(mutex_);
    links_[name] = target;
  }
  // How many descriptors are open.
  std::size_t open_count() const {
    const std::lock_guard lock(mutex_);
    return open_.size() + folder_locks_.size();
  }

  FileDescriptor open_existing(const std::string& name, bool writable) override;
  FileDescriptor create_new(const std::string& name) override;
  bool make_room(const std::string& name) override;
  bool lock_exclusive(FileDescriptor fd) override;
  // Every folder is there; its lock is kept by name.
  FileDescriptor lock_folder(const std::string& name) override;
  std::int64_t read_at(FileDescriptor fd, char* data, std::size_t size, std::int64_t offset) override;
  std::int64_t write_at(FileDescriptor fd, const char* data, std::size_t size, std::int64_t offset) override;
  std::int64_t size(FileDescriptor fd) override;
  bool truncate(FileDescriptor fd, std::int64_t size) override;
  bool close(FileDescriptor fd) override;
  bool remove(const std::string& name) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool exists(const std::string& name) override;
  EntryStatus status(const std::string& name) override;
  EntryStatus descriptor_status(FileDescriptor fd) override;
  FileDescriptor open_to_read(const std::string& name) override;
  std::int64_t read_next(FileDescriptor fd, char* data, std::size_t size) override;
  std::int64_t write_next(FileDescriptor fd, const char* data, std::size_t size) override;
  bool sync(FileDescriptor fd) override {
    const std::lock_guard lock(mutex_);
    return find(fd) != nullptr;
  }
  bool set_permissions(FileDescriptor fd, unsigned permissions) override;
  // A name with a '/' lies in the folder named before its last one.
  std::vector<std::string> folder_names(const std::string& folder) override;
  bool append(const std::string& name, std::string_view bytes) override;
  std::optional<std::string> link_target(const std::string& name) override;
  const char* map_for_reading(FileDescriptor fd, std::int64_t size) override;
  void unmap(const char* data, std::int64_t size) override;
  void will_read(FileDescriptor, std::int64_t, std::int64_t) override {}

 private:
  struct Map {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
  };
  struct Node {
    std::string bytes;
    int locks = 0;  // descriptors of this file holding the exclusive lock
    unsigned permissions = 0666;
    std::vector<Map> maps;
  };
  struct Open {
    std::shared_ptr<Node> node;
    bool writable = false;
    bool locked = false;
    std::int64_t position = 0;  // where read_next goes on
  };

  static EntryStatus status_of(const Node& node);
  Open* find(FileDescriptor fd);
  FileDescriptor add(std::shared_ptr<Node> node, bool writable);

  // Held by every public operation; recursive, since some call others.
  mutable std::recursive_mutex mutex_;
  std::map<std::string, std::shared_ptr<Node>> files_;
  std::map<FileDescriptor, Open> open_;
  std::map<std::string, std::string> links_;
  std::map<FileDescriptor, std::string> folder_locks_;  // the folder each lock_folder descriptor holds
  std::map<const char*, std::shared_ptr<Node>> mapped_;  // the file of every map
  // Far above the process's own descriptors, so a mix-up shows at once.
  FileDescriptor next_descriptor_ = 1 << 20;
};

}  // namespace wosnet
