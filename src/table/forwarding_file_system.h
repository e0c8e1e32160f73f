// A file system that hands every call to another one: the base for one that
// changes a few calls (a fault injected into the files a test picks) and
// leaves the rest, the background threads included, as the inner one has
// them. Wrapped around the operating system's files, the program runs with
// its own threads, as it does for a user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/file_io.h"

namespace wosnet {

// Each override makes one call to the same method of the inner file system, with the arguments
// unchanged, and passes back whatever it returns, failures included. The only state is the
// reference to that inner file system, so descriptors and mappings belong to it and mean the same
// on both sides. A derived class overrides the calls it wants to change and reaches the original
// behaviour through inner().
class ForwardingFileSystem : public FileSystem {
 public:
  // Only the reference is kept, so the inner file system must outlive this object.
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

  // The descriptor comes back untranslated, and the later calls hand it straight to the inner file
  // system. An override that returns a descriptor of its own must therefore also override the
  // calls that take one.
  FileDescriptor open_existing(const std::string& name, bool writable) override {
    return inner_.open_existing(name, writable);
  }
  FileDescriptor create_new(const std::string& name) override { return inner_.create_new(name); }
  bool make_room(const std::string& name) override { return inner_.make_room(name); }
  bool lock_exclusive(FileDescriptor fd) override { return inner_.lock_exclusive(fd); }
  FileDescriptor lock_folder(const std::string& name) override { return inner_.lock_folder(name); }
  std::int64_t read_at(FileDescriptor fd, char* data, std::size_t size, std::int64_t offset) override {
    return inner_.read_at(fd, data, size, offset);
  }
  // Overriding this leaves write_next and append as they are, since each goes to the inner file
  // system by itself; a change meant for all writing needs all three.
  std::int64_t write_at(FileDescriptor fd, const char* data, std::size_t size, std::int64_t offset) override {
    return inner_.write_at(fd, data, size, offset);
  }
  std::int64_t size(FileDescriptor fd) override { return inner_.size(fd); }
  bool truncate(FileDescriptor fd, std::int64_t size) override { return inner_.truncate(fd, size); }
  bool close(FileDescriptor fd) override { return inner_.close(fd); }
  bool remove(const std::string& name) override { return inner_.remove(name); }
  bool rename(const std::string& from, const std::string& to) override { return inner_.rename(from, to); }
  bool exists(const std::string& name) override { return inner_.exists(name); }
  EntryStatus status(const std::string& name) override { return inner_.status(name); }
  EntryStatus descriptor_status(FileDescriptor fd) override { return inner_.descriptor_status(fd); }
  FileDescriptor open_to_read(const std::string& name) override { return inner_.open_to_read(name); }
  std::int64_t read_next(FileDescriptor fd, char* data, std::size_t size) override {
    return inner_.read_next(fd, data, size);
  }
  std::int64_t write_next(FileDescriptor fd, const char* data, std::size_t size) override {
    return inner_.write_next(fd, data, size);
  }
  bool sync(FileDescriptor fd) override { return inner_.sync(fd); }
  bool set_permissions(FileDescriptor fd, unsigned permissions) override {
    return inner_.set_permissions(fd, permissions);
  }
  std::vector<std::string> folder_names(const std::string& folder) override { return inner_.folder_names(folder); }
  bool append(const std::string& name, std::string_view bytes) override { return inner_.append(name, bytes); }
  std::optional<std::string> link_target(const std::string& name) override { return inner_.link_target(name); }
  // The pointer is the inner file system's own, and unmap gives it back there, so an override that
  // returns other memory must override unmap as well.
  const char* map_for_reading(FileDescriptor fd, std::int64_t size) override {
    return inner_.map_for_reading(fd, size);
  }
  void unmap(const char* data, std::int64_t size) override { inner_.unmap(data, size); }
  void will_read(FileDescriptor fd, std::int64_t offset, std::int64_t size) override {
    inner_.will_read(fd, offset, size);
  }
  // The inner file system's answer stands for the wrapper too, so an override has to suit the
  // threads that answer implies.
  bool writes_in_background() const override { return inner_.writes_in_background(); }
  bool reads_in_background() const override { return inner_.reads_in_background(); }

 protected:
  // Const applies to the reference and not to what it refers to, so const overrides can still make
  // changing calls through it.
  FileSystem& inner() const { return inner_; }

 private:
  FileSystem& inner_;
};

}  // namespace wosnet
