// Large writes handed to background threads (two where the machine has
// processors to spare, else one), so that the program goes on computing
// while the kernel copies the bytes into the page cache. Writes to one file
// descriptor happen one at a time, in the order they were queued. Whoever reads,
// sizes, truncates, maps or closes a file settles its queued writes first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "table/file_io.h"

namespace wosnet::write_behind {

// Writes outside these sizes go straight to the file (after settling): small
// ones cost less than a hand-over, huge ones would hold their copy in memory.
inline constexpr std::size_t smallest_queued_write = 1 << 14;
inline constexpr std::size_t largest_queued_write = 1 << 24;

// The memory the queued writes may hold before a new one waits: enough to
// keep the writer busy through a long computation, little beside the
// machine's memory. Whole buffers count, since a small write may come in a
// large one (a row window that holds a spare memo buffer).
inline constexpr std::size_t most_queued_memory = std::size_t{64} << 20;

// The background threads that share the queued writes.
std::size_t writer_threads();

// Whether a write of this size goes to the background writer.
inline bool queued_size(std::size_t size) { return size >= smallest_queued_write && size <= largest_queued_write; }

// Queues a copy of the bytes, to be written through system at offset of fd.
// Waits while too many bytes are queued already. False (nothing queued) when
// an earlier queued write to fd did not go in.
bool queue(FileSystem& system, FileDescriptor fd, const char* data, std::size_t size, std::int64_t offset);
// As queue, taking the buffer's bytes [from, from + size) without a copy: a
// spare buffer of any size and contents is left in its place.
bool queue_taking(FileSystem& system, FileDescriptor fd, std::string& buffer, std::size_t from, std::size_t size,
                  std::int64_t offset);
// The memory the queued writes hold now (their buffers' capacities).
std::size_t queued_memory();
// Waits until every queued write to fd is done. Returns the lowest offset of
// a queued write to fd that did not go in completely since the last call,
// or -1 when all went in; error, when given, receives the system's error
// number for the first write that did not go in (0 when none did).
std::int64_t settle(FileDescriptor fd, int* error = nullptr);

}  // namespace wosnet::write_behind
