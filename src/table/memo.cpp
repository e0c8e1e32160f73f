#include "table/memo.h"

#include <algorithm>
#include <cstring>

#include "table/dbf_format.h"
#include "table/layer_failures.h"

namespace wosnet {

namespace {

constexpr std::size_t pending_limit = 1 << 20;
// Laid-out texts this large go to the file as they are; smaller ones join
// the pending stores, as texts stored one by one would.
constexpr std::size_t blocks_written_alone = pending_limit / 4;
constexpr std::size_t first_pending_capacity = 1 << 16;
constexpr std::size_t read_chunk = 4096;

// Puts a text and its two end bytes at `at` of `buffer`, where the next free
// block begins: a gap before it is filled with zeros, and the text may cover
// the end bytes of the text before, when those ran into its block.
void put_text_at(std::string& buffer, std::size_t at, std::string_view text) {
  if (at >= buffer.size()) {
    // The usual case: the text follows the last one; only the rest of its block is filled.
    buffer.append(at - buffer.size(), '\0');
    buffer.append(text);
    buffer.append(2, dbt::text_end);
    return;
  }
  const std::size_t needed = at + text.size() + 2;
  if (buffer.size() < needed) buffer.resize(needed, '\0');
  std::memcpy(buffer.data() + at, text.data(), text.size());
  buffer[at + text.size()] = dbt::text_end;
  buffer[at + text.size() + 1] = dbt::text_end;
}

std::uint32_t blocks_of(std::string_view text) {
  return static_cast<std::uint32_t>(dbt::blocks_for(static_cast<std::int64_t>(text.size())));
}

}  // namespace

std::uint32_t MemoBlocks::add_text(std::string_view text) {
  const std::uint32_t block = blocks_;
  put_text_at(bytes_, static_cast<std::size_t>(block) * dbt::block_size, text);
  blocks_ += blocks_of(text);
  return block;
}

void MemoBlocks::clear() {
  bytes_.clear();
  blocks_ = 0;
}

std::string MemoFile::name_for(std::string_view table_file_name) {
  std::size_t slash = table_file_name.find_last_of('/');
  std::size_t dot = table_file_name.find_last_of('.');
  std::string base(table_file_name);
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) base.resize(dot);
  return base + ".dbt";
}

MemoFile::MemoFile(File file, std::uint32_t next_free, std::int64_t size)
    : file_(std::move(file)), next_free_(next_free), written_size_(size) {}

MemoFile MemoFile::start(File file) {
  if (!file.write_at(dbt::encode_header(1), 0)) fail_write(file);
  return MemoFile(std::move(file), 1, dbt::block_size);
}

MemoFile MemoFile::attach(File file) {
  char first[4];
  std::int64_t size = file.size();
  if (size < 0 || file.read_at(first, sizeof first, 0) != static_cast<std::int64_t>(sizeof first)) {
    fail_corruption(file.name(), "memo file without header");
  }
  std::uint32_t next_free = dbt::decode_next_free_block(std::string_view(first, sizeof first));
  if (next_free == 0) next_free = 1;  // block 0 is the header
  // A next free block past the end of the file would put the next text up to
  // two terabytes away, in a file that then reads as zeros up to there.
  const std::int64_t blocks_in_file = (size + dbt::block_size - 1) / dbt::block_size;
  if (static_cast<std::int64_t>(next_free) > std::max<std::int64_t>(blocks_in_file, 1)) {
    fail_corruption(file.name(), "memo header names a block past the end of the file");
  }
  return MemoFile(std::move(file), next_free, size);
}

std::int64_t MemoFile::read_at(char* data, std::int64_t size, std::int64_t offset) {
  std::int64_t pending_end = pending_start_ + static_cast<std::int64_t>(pending_.size());
  std::int64_t end = std::max(written_size_, pending_.empty() ? 0 : pending_end);
  if (offset >= end) return 0;
  size = std::min(size, end - offset);
  std::int64_t from_disk = std::min(size, written_size_ - offset);
  if (from_disk > 0) {
    std::int64_t got = file_.read_at(data, static_cast<std::size_t>(from_disk), offset);
    if (got < 0) fail_read(file_.name());
    if (got < from_disk) std::memset(data + got, 0, static_cast<std::size_t>(from_disk - got));
  }
  if (from_disk < size) std::memset(data + std::max<std::int64_t>(from_disk, 0), 0,
                                    static_cast<std::size_t>(size - std::max<std::int64_t>(from_disk, 0)));
  if (!pending_.empty()) {
    std::int64_t lo = std::max(offset, pending_start_);
    std::int64_t hi = std::min(offset + size, pending_end);
    if (lo < hi) {
      std::memcpy(data + (lo - offset), pending_.data() + (lo - pending_start_), static_cast<std::size_t>(hi - lo));
    }
  }
  return size;
}

std::string MemoFile::read_text(std::uint32_t block) {
  std::string text;
  std::int64_t offset = static_cast<std::int64_t>(block) * dbt::block_size;
  char chunk[read_chunk];
  while (true) {
    std::int64_t got = read_at(chunk, sizeof chunk, offset);
    if (got <= 0) break;
    const void* stop = std::memchr(chunk, dbt::text_end, static_cast<std::size_t>(got));
    if (stop != nullptr) {
      text.append(chunk, static_cast<std::size_t>(static_cast<const char*>(stop) - chunk));
      break;
    }
    text.append(chunk, static_cast<std::size_t>(got));
    offset += got;
  }
  return text;
}

void MemoFile::make_pending_reach(std::int64_t offset, std::size_t size) {
  std::int64_t pending_end = pending_start_ + static_cast<std::int64_t>(pending_.size());
  if (!pending_.empty() && (offset < pending_start_ || offset > pending_end + static_cast<std::int64_t>(pending_limit))) {
    if (!write_pending()) fail_write(file_);
  }
  if (pending_.empty()) pending_start_ = offset;
  std::size_t needed = static_cast<std::size_t>(offset - pending_start_) + size;
  // A small first buffer, then one growth to the flush size, not a copy at
  // every doubling (the buffer handed back by the writer may be a small one).
  if (pending_.capacity() < needed) {
    const std::size_t next = pending_.capacity() < first_pending_capacity ? first_pending_capacity
                                                                          : pending_limit + pending_limit / 4;
    pending_.reserve(std::max(needed, next));
  }
}

std::uint32_t MemoFile::store_text(std::string_view text) {
  std::uint32_t block = next_free_;
  std::int64_t offset = static_cast<std::int64_t>(block) * dbt::block_size;
  make_pending_reach(offset, text.size() + 2);
  put_text_at(pending_, static_cast<std::size_t>(offset - pending_start_), text);
  next_free_ = block + blocks_of(text);
  header_changed_ = true;
  // The header waits for the close: writing it here would wait for the texts.
  if (pending_.size() >= pending_limit && !write_pending()) fail_write(file_);
  return block;
}

std::uint32_t MemoFile::store_blocks(MemoBlocks& blocks) {
  const std::uint32_t first = next_free_;
  if (blocks.empty()) return first;
  const std::int64_t offset = static_cast<std::int64_t>(first) * dbt::block_size;
  const std::size_t size = blocks.bytes_.size();
  if (size < blocks_written_alone) {
    make_pending_reach(offset, size);
    const std::size_t at = static_cast<std::size_t>(offset - pending_start_);
    // The first text may cover the end bytes of the text before it.
    if (pending_.size() < at + size) pending_.resize(at + size, '\0');
    std::memcpy(pending_.data() + at, blocks.bytes_.data(), size);
  } else {
    if (!write_pending()) fail_write(file_);
    if (!file_.write_taking(blocks.bytes_, 0, size, offset)) fail_write(file_);
    written_size_ = std::max(written_size_, offset + static_cast<std::int64_t>(size));
  }
  next_free_ = first + blocks.blocks_;
  header_changed_ = true;
  blocks.clear();
  if (pending_.size() >= pending_limit && !write_pending()) fail_write(file_);
  return first;
}

bool MemoFile::write_pending() {
  if (pending_.empty()) return true;
  std::int64_t pending_end = pending_start_ + static_cast<std::int64_t>(pending_.size());
  if (!file_.write_taking(pending_, 0, pending_.size(), pending_start_)) return false;
  written_size_ = std::max(written_size_, pending_end);
  pending_.clear();
  return true;
}

// The header names the next free block only once the texts before it are in
// the file, so that a file cut short by a full disk never claims them.
bool MemoFile::write_header() {
  if (!header_changed_) return true;
  file_.will_read(0, 4);  // as for a table's header (Table::close)
  if (!file_.settle_writes()) return false;
  std::string header = dbt::encode_header(next_free_);
  if (!file_.write_at(header.data(), 4, 0)) return false;
  header_changed_ = false;
  return true;
}

void MemoFile::flush() {
  if (!write_pending() || !write_header()) fail_write(file_);
}

void MemoFile::close() {
  if (!file_.is_open()) return;
  flush();
  if (!file_.close()) fail_write(file_);
}

bool MemoFile::close_quietly() {
  if (!file_.is_open()) return true;
  bool written = write_pending() && write_header();
  pending_.clear();
  header_changed_ = false;
  return file_.close() && written;
}

}  // namespace wosnet
