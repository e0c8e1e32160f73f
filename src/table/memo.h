// A table's memo file (.dbt): texts stored in 512-byte blocks after a header
// block that names the next free block. Every store appends a new copy; old
// copies stay until a pack rebuilds the file.
//
// Stores are collected in memory and written in large blocks; reads see them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "table/file_io.h"

namespace wosnet {

// Texts laid out as a memo file stores them, in a buffer of their own whose
// first byte begins a block: made away from any file (on any thread), then
// stored together by MemoFile::store_blocks.
class MemoBlocks {
 public:
  // Lays out a non-empty text at the next free block and returns that block,
  // counted from the buffer's first.
  std::uint32_t add_text(std::string_view text);
  bool empty() const { return blocks_ == 0; }
  void clear();

 private:
  friend class MemoFile;
  std::string bytes_;
  std::uint32_t blocks_ = 0;  // the next free block
};

class MemoFile {
 public:
  MemoFile() = default;
  MemoFile(MemoFile&&) = default;
  MemoFile& operator=(MemoFile&&) = default;

  // The memo file of a table file: its extension replaced by ".dbt".
  static std::string name_for(std::string_view table_file_name);

  // Writes a fresh header (next free block 1) into an empty, open file.
  // Raises "Write error" when that fails.
  static MemoFile start(File file);
  // Reads the header of an open memo file; "Corruption detected" when it has none.
  static MemoFile attach(File file);

  bool is_open() const { return file_.is_open(); }
  const std::string& name() const { return file_.name(); }

  // The text stored at a block: its bytes up to the first 0x1A (or the end of the file).
  std::string read_text(std::uint32_t block);
  // Stores a non-empty text at the next free block and returns that block.
  std::uint32_t store_text(std::string_view text);
  // Stores laid-out texts from the next free block on and returns that block
  // (where their block 0 went); `blocks` is left empty. A large buffer is
  // written as it is, without a copy. Raises "Write error".
  std::uint32_t store_blocks(MemoBlocks& blocks);
  // Writes collected stores and the header; raises "Write error".
  void flush();
  // Flushes and closes; raises "Write error".
  void close();
  // Closes without reporting anything; false when something was lost.
  bool close_quietly();

  std::uint32_t next_free_block() const { return next_free_; }

 private:
  MemoFile(File file, std::uint32_t next_free, std::int64_t size);
  // Makes the pending bytes start at or before `offset` and reach it: the
  // stores collected so far are written first when they cannot.
  void make_pending_reach(std::int64_t offset, std::size_t size);
  bool write_pending();
  bool write_header();
  // Reads file bytes as they will be after the pending stores are written.
  std::int64_t read_at(char* data, std::int64_t size, std::int64_t offset);

  File file_;
  std::uint32_t next_free_ = 1;
  bool header_changed_ = false;
  std::int64_t written_size_ = 0;  // size of the file on disk
  std::int64_t pending_start_ = 0;
  std::string pending_;
};

}  // namespace wosnet
