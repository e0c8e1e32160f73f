// Plain byte files beside the tables. Failures are only results: -1 for a
// handle that could not be opened, 0 bytes, false; a failed write or close
// leaves the system's reason in errno, as a system call does. Names are used
// as given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wosnet {

using FileHandle = int;  // -1: no file

class FileSystem;

bool file_exists(FileSystem& files, std::string_view name);
FileHandle file_open(FileSystem& files, std::string_view name);    // for reading from position 0
FileHandle file_create(FileSystem& files, std::string_view name);  // new, for writing
// Reads up to count bytes over the first bytes of buffer (which keeps the rest);
// reads nothing when the buffer is shorter than count.
std::int64_t file_read(FileHandle handle, std::string& buffer, std::int64_t count);
std::int64_t file_write(FileHandle handle, std::string_view text,
                        std::optional<std::int64_t> count = std::nullopt);
bool file_close(FileHandle handle);
// Closes every file still open (what a stop left midway), writing what it
// holds and reporting nothing: for the end of a run, while the file systems
// they were opened through are still there.
void close_every_file() noexcept;
int file_delete(FileSystem& files, std::string_view name);  // 0 on success, -1 on failure
// Removes what a new file of that name would replace (FileSystem::make_room):
// not a folder, nor a file that may not be written or is in use. True when
// the name is free.
bool file_make_room(FileSystem& files, std::string_view name);


}  // namespace wosnet
