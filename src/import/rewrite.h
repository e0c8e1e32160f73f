// The byte-level rewrite of data.txt into data2.txt: 100-byte blocks, every
// line end CR LF, and a line that fills a whole block cut with "|||". Before
// the block rules, a CR that no LF follows becomes an LF, so that lines ended
// by CR alone read as lines ended by LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "table/file_io.h"

namespace wosnet {

constexpr std::size_t kRewriteBlockSize = 100;
constexpr std::string_view kCutMarker = "|||";

// Appends the rewrite of one block to `out` by the block rules alone (its
// lone CRs already made LFs). `block` holds the bytes one read returned (at
// most 100; fewer only for the last read of the input, which then ends the
// rewrite and loses its trailing blanks).
void append_rewritten_block(std::string_view block, std::string& out);

// The rewrite of a whole input held in memory, block by block exactly as
// rewrite_input streams it.
std::string rewrite_text(std::string_view input);

// A piece of data2.txt: about 256 KiB of the rewrite, or less that holds a
// few thousand line ends, in a buffer kept from piece to piece. The buffer
// is left uninitialised: a small input touches only the pages it writes.
struct RewrittenPiece {
  std::unique_ptr<char[]> buffer;  // its first `size` bytes are the piece's
  std::size_t capacity = 0;        // the bytes of buffer
  std::size_t size = 0;
  bool last = false;            // no piece follows
  int read_error = 0;           // a read of data.txt failed after these bytes (errno); then last
  bool write_failed = false;    // its bytes did not all go into data2.txt; then last
  int write_error = 0;          // the system's error number for that write
  std::int64_t input_read = 0;  // bytes of data.txt read so far
};

// The rewrite of data.txt, a piece at a time. Only the constructor reports
// anything; the pieces may be made on another thread.
class InputRewriter {
 public:
  // Opens data.txt and reads its first chunk, so that an input that exists
  // but cannot be read is reported ("Open error", with retry) before
  // data2.txt is touched.
  explicit InputRewriter(FileSystem& files);
  ~InputRewriter();

  std::int64_t input_size() const { return input_size_; }
  // Fills the piece with the next bytes of the rewrite. Every piece holds
  // at least one byte, so the last one holds the end of the text.
  void next(RewrittenPiece& piece);

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::int64_t input_size_ = 0;
};

// data2.txt, made anew and written piece by piece.
class RewrittenFile {
 public:
  // Removes any earlier data2.txt and creates it ("Create error", with retry).
  explicit RewrittenFile(FileSystem& files);

  // Writes the piece after the ones before on the calling thread (see
  // File::write_now) and marks it last when its bytes did not all go in.
  // Reports nothing.
  void write(RewrittenPiece& piece);
  // "Write error" when the file cannot be closed.
  void close();

 private:
  File file_;
  std::int64_t end_ = 0;
};

// Raises what went wrong with a piece that has been written: "Write error"
// naming data2.txt, or "Read error" naming data.txt.
void report_piece_failure(const RewrittenPiece& piece);

}  // namespace wosnet
