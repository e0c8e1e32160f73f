#include "table/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>

namespace wosnet {

namespace {

// The largest file a memory file system holds: larger writes fail as on a full disk.
constexpr std::int64_t kMaximumSize = std::int64_t{1} << 32;

}  // namespace

void MemoryFileSystem::put(const std::string& name, std::string_view bytes) {
  const std::lock_guard lock(mutex_);
  auto node = std::make_shared<Node>();
  node->bytes.assign(bytes);
  files_[name] = std::move(node);
}

std::optional<std::string> MemoryFileSystem::contents(const std::string& name) const {
  const std::lock_guard lock(mutex_);
  auto found = files_.find(name);
  if (found == files_.end()) return std::nullopt;
  return found->second->bytes;
}

std::vector<std::string> MemoryFileSystem::names() const {
  const std::lock_guard lock(mutex_);
  std::vector<std::string> result;
  for (const auto& [name, node] : files_) result.push_back(name);
  return result;
}

void MemoryFileSystem::clear() {
  const std::lock_guard lock(mutex_);
  files_.clear();
}

void MemoryFileSystem::link(const std::string& existing, const std::string& name) {
  const std::lock_guard lock(mutex_);
  files_[name] = files_.at(existing);
}

MemoryFileSystem::Open* MemoryFileSystem::find(FileDescriptor fd) {
  auto found = open_.find(fd);
  if (found != open_.end()) return &found->second;
  errno = EBADF;
  return nullptr;
}

FileDescriptor MemoryFileSystem::add(std::shared_ptr<Node> node, bool writable) {
  const FileDescriptor fd = next_descriptor_++;
  open_[fd] = Open{std::move(node), writable, false, 0};
  return fd;
}

FileDescriptor MemoryFileSystem::open_existing(const std::string& name, bool writable) {
  const std::lock_guard lock(mutex_);
  auto found = files_.find(name);
  if (found == files_.end()) {
    errno = ENOENT;
    return -1;
  }
  return add(found->second, writable);
}

FileDescriptor MemoryFileSystem::create_new(const std::string& name) {
  const std::lock_guard lock(mutex_);
  if (name.empty()) {
    errno = ENOENT;
    return -1;
  }
  if (!make_room(name)) return -1;
  auto node = std::make_shared<Node>();
  files_[name] = node;
  return add(std::move(node), true);
}

bool MemoryFileSystem::make_room(const std::string& name) {
  const std::lock_guard lock(mutex_);
  auto found = files_.find(name);
  if (found == files_.end()) return true;
  if (found->second->locks > 0) {
    errno = EWOULDBLOCK;
    return false;
  }
  files_.erase(found);
  return true;
}

bool MemoryFileSystem::lock_exclusive(FileDescriptor fd) {
  const std::lock_guard lock(mutex_);
  Open* file = find(fd);
  if (file == nullptr) return false;
  if (file->locked) return true;
  if (file->node->locks > 0) {
    errno = EWOULDBLOCK;
    return false;
  }
  file->locked = true;
  ++file->node->locks;
  return true;
}

FileDescriptor MemoryFileSystem::lock_folder(const std::string& name) {
  const std::lock_guard lock(mutex_);
  for (const auto& [fd, folder] : folder_locks_) {
    if (folder == name) {
      errno = EWOULDBLOCK;
      return -1;
    }
  }
  const FileDescriptor fd = next_descriptor_++;
  folder_locks_[fd] = name;
  return fd;
}

std::int64_t MemoryFileSystem::read_at(FileDescriptor fd, char* data, std::size_t size, std::int64_t offset) {
  const std::lock_guard lock(mutex_);
  Open* file = find(fd);
  if (file == nullptr || offset < 0) return -1;
  const std::string& bytes = file->node->bytes;
  if (offset >= static_cast<std::int64_t>(bytes.size())) return 0;
  const std::size_t count = std::min(size, bytes.size() - static_cast<std::size_t>(offset));
  std::memcpy(data, bytes.data() + offset, count);
  return static_cast<std::int64_t>(count);
}

std::int64_t MemoryFileSystem::write_at(FileDescriptor fd, const char* data, std::size_t size, std::int64_t offset) {
  const std::lock_guard lock(mutex_);
  Open* file = find(fd);
  if (file == nullptr || offset < 0) return -1;
  if (!file->writable) {
    errno = EBADF;
    return -1;
  }
  if (offset + static_cast<std::int64_t>(size) > kMaximumSize) {
    errno = ENOSPC;
    return 0;
  }
  std::string& bytes = file->node->bytes;
  const std::size_t end = static_cast<std::size_t>(offset) + size;
  if (bytes.size() < end) bytes.resize(end, '\0');
  std::memcpy(bytes.data() + offset, data, size);
  for (Map& map : file->node->maps) {
    if (static_cast<std::size_t>(offset) >= map.size) continue;
    std::memcpy(map.data.get() + offset, data, std::min(size, map.size - static_cast<std::size_t>(offset)));
  }
  return static_cast<std::int64_t>(size);
}

std::int64_t MemoryFileSystem::size(FileDescriptor fd) {
  const std::lock_guard lock(mutex_);
  Open* file = find(fd);
  return file == nullptr ? -1 : static_cast<std::int64_t>(file->node->bytes.size());
}

bool MemoryFileSystem::truncate(FileDescriptor fd, std::int64_t new_size) {
  const std::lock_guard lock(mutex_);
  Open* file = find(fd);
  if (file == nullptr || !file->writable || new_size < 0 || new_size > kMaximumSize) return false;
  file->node->bytes.resize(static_cast<std::size_t>(new_size), '\0');
  return true;
}

bool MemoryFileSystem::close(FileDescriptor fd) {
  const std::lock_guard lock(mutex_);
  if (folder_locks_.erase(fd) != 0) return true;
  Open* file = find(fd);
  if (file == nullptr) return false;
  if (file->locked) --file->node->locks;
  open_.erase(fd);
  return true;
}

bool MemoryFileSystem::remove(const std::string& name) {
  const std::lock_guard lock(mutex_);
  if (files_.erase(name) == 0) {
    errno = ENOENT;
    return false;
  }
  return true;
}

bool MemoryFileSystem::rename(const std::string& from, const std::string& to) {
  const std::lock_guard lock(mutex_);
  auto found = files_.find(from);
  if (found == files_.end()) {
    errno = ENOENT;
    return false;
  }
  std::shared_ptr<Node> node = std::move(found->second);
  files_.erase(found);
  files_[to] = std::move(node);
  return true;
}

bool MemoryFileSystem::exists(const std::string& name) {
  const std::lock_guard lock(mutex_);
  return files_.count(name) != 0;
}

// Every file is a regular one, with the permission bits it was given
// (anyone may read and write it all the same); a node's address is its
// inode, so that two names of one file show as one.
EntryStatus MemoryFileSystem::status_of(const Node& node) {
  EntryStatus status;
  status.kind = EntryStatus::Kind::regular;
  status.permissions = node.permissions;
  status.inode = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&node));
  return status;
}

EntryStatus MemoryFileSystem::status(const std::string& name) {
  const std::lock_guard lock(mutex_);
  auto found = files_.find(name);
  if (found != files_.end()) return status_of(*found->second);
  EntryStatus none;
  none.error = ENOENT;
  return none;
}

EntryStatus MemoryFileSystem::descriptor_status(FileDescriptor fd) {
  const std::lock_guard lock(mutex_);
  if (const Open* file = find(fd)) return status_of(*file->node);
  EntryStatus none;
  none.error = EBADF;
  return none;
}

FileDescriptor MemoryFileSystem::open_to_read(const std::string& name) {
  const std::lock_guard lock(mutex_);
  return open_existing(name, false);
}

std::int64_t MemoryFileSystem::read_next(FileDescriptor fd, char* data, std::size_t size) {
  const std::lock_guard lock(mutex_);
  Open* file = find(fd);
  if (file == nullptr) return -1;
  const std::int64_t count = read_at(fd, data, size, file->position);
  if (count > 0) file->position += count;
  return count;
}

std::int64_t MemoryFileSystem::write_next(FileDescriptor fd, const char* data, std::size_t size) {
  const std::lock_guard lock(mutex_);
  Open* file = find(fd);
  if (file == nullptr) return -1;
  const std::int64_t count = write_at(fd, data, size, file->position);
  if (count > 0) file->position += count;
  return count;
}

bool MemoryFileSystem::set_permissions(FileDescriptor fd, unsigned permissions) {
  const std::lock_guard lock(mutex_);
  Open* file = find(fd);
  if (file == nullptr) return false;
  file->node->permissions = permissions & 0777;
  return true;
}

std::vector<std::string> MemoryFileSystem::folder_names(const std::string& folder) {
  const std::lock_guard lock(mutex_);
  const std::string prefix = folder.empty() || folder == "." ? std::string() : folder + "/";
  std::vector<std::string> result;
  for (const auto& [name, node] : files_) {
    if (name.starts_with(prefix) && name.find('/', prefix.size()) == std::string::npos) {
      result.push_back(name.substr(prefix.size()));
    }
  }
  return result;
}

bool MemoryFileSystem::append(const std::string& name, std::string_view bytes) {
  const std::lock_guard lock(mutex_);
  std::shared_ptr<Node>& node = files_[name];
  if (node == nullptr) node = std::make_shared<Node>();
  if (static_cast<std::int64_t>(node->bytes.size() + bytes.size()) > kMaximumSize) {
    errno = ENOSPC;
    return false;
  }
  node->bytes.append(bytes);
  return true;
}

std::optional<std::string> MemoryFileSystem::link_target(const std::string& name) {
  const std::lock_guard lock(mutex_);
  auto found = links_.find(name);
  if (found != links_.end()) return found->second;
  errno = exists(name) ? EINVAL : ENOENT;
  return std::nullopt;
}

const char* MemoryFileSystem::map_for_reading(FileDescriptor fd, std::int64_t size) {
  const std::lock_guard lock(mutex_);
  Open* file = find(fd);
  if (file == nullptr || size <= 0 || size > kMaximumSize) return nullptr;
  Map map{std::make_unique<char[]>(static_cast<std::size_t>(size)), static_cast<std::size_t>(size)};
  const std::string& bytes = file->node->bytes;
  std::memcpy(map.data.get(), bytes.data(), std::min(bytes.size(), map.size));
  const char* data = map.data.get();
  file->node->maps.push_back(std::move(map));
  mapped_[data] = file->node;
  return data;
}

void MemoryFileSystem::unmap(const char* data, std::int64_t) {
  const std::lock_guard lock(mutex_);
  auto found = mapped_.find(data);
  if (found == mapped_.end()) return;
  std::erase_if(found->second->maps, [data](const Map& map) { return map.data.get() == data; });
  mapped_.erase(found);
}

}  // namespace wosnet
