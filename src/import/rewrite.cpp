#include "import/import_files.h"
#include "import/rewrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "console/progress.h"
#include "import/import_steps.h"
#include "table/failure.h"
#include "table/layer_failures.h"
#include "table/output_file.h"
#include "table/plain_file.h"
#include "table/file_io.h"

namespace wosnet {

namespace {

constexpr std::string_view kCutLineEnd = "|||\r\n   ";
// Reads and writes go through buffers of many blocks; the block rules never
// look beyond one block, so the buffer size changes nothing in the output.
constexpr std::size_t kReadChunk = kRewriteBlockSize * 10'000;
constexpr std::size_t kFirstReadChunk = kRewriteBlockSize * 640;
constexpr std::size_t kWriteChunk = std::size_t{256} << 10;
// A piece ends sooner after this many line ends: the import takes a piece's
// lines as one batch of rows and documents, which stays small however short
// the lines are.
constexpr std::ptrdiff_t kPieceLineEnds = 4096;
// The most one block can become: every byte an LF (CR LF), a CR held over,
// and the cut line end.
constexpr std::size_t kMostRewrittenBytes = 2 * kRewriteBlockSize + 1 + kCutLineEnd.size();

// A read buffer of whole blocks that starts small and doubles after every read
// that filled it, up to kReadChunk: a small input costs a small buffer. Left
// uninitialised, since every read fills what it uses.
class ReadChunk {
 public:
  char* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  // Only between reads: the bytes held are dropped.
  void grow() {
    if (size_ == kReadChunk) return;
    size_ = std::min(kReadChunk, 2 * size_);
    bytes_ = std::make_unique_for_overwrite<char[]>(size_);
  }

 private:
  std::size_t size_ = kFirstReadChunk;
  std::unique_ptr<char[]> bytes_ = std::make_unique_for_overwrite<char[]>(kFirstReadChunk);
};

// How far ahead of its reading the input is asked for. A run writes many
// times the input's size: on a machine whose memory the run's files fill,
// the input's pages not yet read are pushed out and would be read back from
// the disk one read at a time, while the import waits.
constexpr std::int64_t kInputAhead = std::int64_t{64} << 20;
// Linux reads a hinted range only up to the device's read-ahead size per
// hint (a few megabytes): the range goes in pieces of this size.
constexpr std::int64_t kInputAskedPiece = std::int64_t{2} << 20;

// The bytes the block rules remove wherever they stand.
bool is_dropped_byte(char byte) {
  const auto code = static_cast<unsigned char>(byte);
  return code == 0xFF || code == 0xFE;
}

// data.txt, read in order through the file layer.
struct Input {
  File file;
  std::int64_t offset = 0;
  std::int64_t asked_to = 0;  // the input is asked for up to here

  // Reads up to `count` bytes; fewer only at the end of the input.
  std::size_t read(char* buffer, std::size_t count, int& error) {
    asked_to = std::max(asked_to, offset);
    while (asked_to < offset + kInputAhead) {
      file.will_read(asked_to, kInputAskedPiece);
      asked_to += kInputAskedPiece;
    }
    errno = 0;
    const std::int64_t got = file.read_at(buffer, count, offset);
    if (got < 0) {
      error = errno != 0 ? errno : EIO;
      return 0;
    }
    error = 0;
    offset += got;
    return static_cast<std::size_t>(got);
  }

  // The first byte after what was read that the block rules keep (not 0xFF
  // or 0xFE); none at the end of the input. Reads ahead without moving on; a
  // failed read counts as the end, and the next read reports it.
  std::optional<char> next_kept_byte() {
    char ahead[512];
    for (std::int64_t at = offset;;) {
      const std::int64_t got = file.read_at(ahead, sizeof ahead, at);
      if (got <= 0) return std::nullopt;
      for (std::int64_t i = 0; i < got; ++i) {
        if (!is_dropped_byte(ahead[i])) return ahead[i];
      }
      at += got;
    }
  }
};

// A CR that no LF follows ends its line as an LF does: a download saved where
// lines end in CR alone, or joined from files of different systems, reads as
// its copy with LF line ends. Each such CR becomes an LF in place, so every
// byte keeps its place in the blocks and a file whose lines all end in CR is
// rewritten exactly as its LF copy. The bytes 0xFF and 0xFE, which the block
// rules drop, are passed over in looking for the LF. Returns the position of
// a CR whose next kept byte lies beyond `bytes` (its caller looks there), or
// npos.
std::size_t end_lines_at_lone_carriage_returns(char* bytes, std::size_t size) {
  char* const end = bytes + size;
  for (char* at = bytes; at < end;) {
    at = static_cast<char*>(std::memchr(at, '\r', static_cast<std::size_t>(end - at)));
    if (at == nullptr) break;
    char* next = at + 1;
    while (next < end && is_dropped_byte(*next)) ++next;
    if (next == end) return static_cast<std::size_t>(at - bytes);
    if (*next != '\n') *at = '\n';
    at = next;
  }
  return std::string_view::npos;
}

// The same for bytes just read from the input, which holds what follows them.
void end_lines_at_lone_carriage_returns(char* bytes, std::size_t size, Input& input) {
  const std::size_t undecided = end_lines_at_lone_carriage_returns(bytes, size);
  if (undecided != std::string_view::npos && input.next_kept_byte() != '\n') bytes[undecided] = '\n';
}

// Opens data.txt and reads its first chunk, so that an input that exists but
// cannot be read is reported before data2.txt is touched.
Input open_input(FileSystem& files, const ReadChunk& chunk, std::size_t& got) {
  for (;;) {
    int error = 0;
    Input input{File::open(files, kInputFile, false, false)};
    if (!input.file.is_open()) {
      error = errno;
    } else {
      got = input.read(chunk.data(), chunk.size(), error);
      if (error == 0) return input;
    }
    raise_failure(Failure{FailureKind::open, kInputFile, "cannot be read: " + system_reason(error),
                          /*can_retry=*/true, /*can_go_on=*/false});
  }
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101;

// Whether any of the eight bytes is zero (exact, not only a hint).
bool has_zero_byte(std::uint64_t word) { return ((word - kEveryByte) & ~word & (kEveryByte << 7)) != 0; }

// Whether a whole block holds a CR, 0xFE or 0xFF; eight bytes at a time,
// since nearly every block holds none.
bool has_special_byte(const char* block) {
  static_assert(kRewriteBlockSize >= 8);
  for (std::size_t at = 0; at < kRewriteBlockSize; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, block + std::min(at, kRewriteBlockSize - 8), 8);
    // 0xFE and 0xFF both become 0xFF with the lowest bit set.
    if (has_zero_byte(word ^ ('\r' * kEveryByte)) || has_zero_byte(~(word | kEveryByte))) return true;
  }
  return false;
}

// A whole block without CR, 0xFE or 0xFF, the usual block of a download with
// LF line ends: each LF becomes CR LF, and a block without LF ends as a cut
// line. The general rules give the same bytes for such a block; this is
// only the shorter way. Null (nothing written) for any other block.
char* rewrite_plain_block(std::string_view block, char* write) {
  if (block.size() != kRewriteBlockSize || has_special_byte(block.data())) return nullptr;
  bool has_line_feed = false;
  std::string_view rest = block;
  while (!rest.empty()) {
    const std::size_t line_feed = rest.find('\n');
    const std::size_t run = line_feed == std::string_view::npos ? rest.size() : line_feed;
    std::memcpy(write, rest.data(), run);
    write += run;
    if (line_feed == std::string_view::npos) break;
    *write++ = '\r';
    *write++ = '\n';
    has_line_feed = true;
    rest.remove_prefix(run + 1);
  }
  if (!has_line_feed) {
    std::memcpy(write, kCutLineEnd.data(), kCutLineEnd.size());
    write += kCutLineEnd.size();
  }
  return write;
}

// Writes the rewrite of one block at `write`, which has room for
// kMostRewrittenBytes; returns the end of what it wrote.
char* rewrite_block(std::string_view block, char* write) {
  if (char* end = rewrite_plain_block(block, write)) return end;
  char* const start = write;
  const std::size_t read_count = block.size();

  // One walk does all the block rules: 0xFF and 0xFE go; a CR as the 100th
  // byte goes (its LF opens the next block and becomes CR LF there); every LF
  // becomes CR LF; and of that sequence every CR CR pair, taken from the
  // left without overlap, becomes one CR (`carriage_return` holds a CR that
  // has no partner yet).
  bool carriage_return = false;
  bool has_line_feed = false;
  std::size_t removed = 0;
  auto put = [&](char byte) {
    if (byte == '\r') {
      if (carriage_return) *write++ = '\r';
      carriage_return = !carriage_return;
      return;
    }
    if (carriage_return) {
      *write++ = '\r';
      carriage_return = false;
    }
    *write++ = byte;
  };
  for (std::size_t i = 0; i < read_count; ++i) {
    const char byte = block[i];
    if (is_dropped_byte(byte)) {
      ++removed;
    } else if (byte == '\n') {
      put('\r');
      put('\n');
      has_line_feed = true;
    } else if (!(byte == '\r' && i + 1 == kRewriteBlockSize && removed == 0)) {
      put(byte);
    }
  }
  // A short read leaves the blanks the buffer was filled with.
  for (std::size_t i = read_count; i < kRewriteBlockSize; ++i) put(' ');
  if (carriage_return) *write++ = '\r';
  if (!has_line_feed) {
    for (char byte : kCutLineEnd) *write++ = byte;
  }
  // The last read: its trailing blanks (0x20 only) are not written.
  if (read_count < kRewriteBlockSize) {
    while (write > start && write[-1] == ' ') --write;
  }
  return write;
}

}  // namespace

void append_rewritten_block(std::string_view block, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + kMostRewrittenBytes);
  const char* end = rewrite_block(block, out.data() + start);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string rewrite_text(std::string_view input) {
  std::string read(input);
  const std::size_t undecided = end_lines_at_lone_carriage_returns(read.data(), read.size());
  if (undecided != std::string_view::npos) read[undecided] = '\n';  // nothing follows it
  std::string out;
  std::size_t offset = 0;
  for (;;) {
    const std::string_view block = std::string_view(read).substr(offset, kRewriteBlockSize);
    append_rewritten_block(block, out);
    if (block.size() < kRewriteBlockSize) return out;
    offset += kRewriteBlockSize;
  }
}

struct InputRewriter::State {
  ReadChunk chunk;
  std::size_t got = 0;     // bytes of the chunk read
  std::size_t offset = 0;  // bytes of the chunk rewritten
  std::int64_t read_so_far = 0;
  Input input;
  // The last byte of a full piece goes to the start of the next one, so that
  // the last piece is never empty (and the end mark, if any, lies in it).
  std::optional<char> carried;
  bool ended = false;

  explicit State(FileSystem& files) : input(open_input(files, chunk, got)) {
    end_lines_at_lone_carriage_returns(chunk.data(), got, input);
    read_so_far = static_cast<std::int64_t>(got);
  }
};

InputRewriter::InputRewriter(FileSystem& files) : state_(std::make_unique<State>(files)) {
  input_size_ = std::max<std::int64_t>(state_->input.file.size(), 0);
}

InputRewriter::~InputRewriter() = default;

void InputRewriter::next(RewrittenPiece& piece) {
  // Room for a full piece, the carried byte and one more rewritten block.
  constexpr std::size_t kRoom = 1 + kWriteChunk + kMostRewrittenBytes;
  if (piece.capacity < kRoom) {
    piece.buffer = std::make_unique_for_overwrite<char[]>(kRoom);
    piece.capacity = kRoom;
  }
  State& state = *state_;
  char* const start = piece.buffer.get();
  char* write = start;
  if (state.carried) *write++ = *std::exchange(state.carried, std::nullopt);
  auto finish = [&](bool last, int error) {
    piece.size = static_cast<std::size_t>(write - start);
    piece.last = last;
    piece.read_error = error;
    piece.input_read = state.read_so_far;
    state.ended = last;
  };
  if (state.ended) return finish(true, 0);
  std::ptrdiff_t line_ends = 0;
  for (;;) {
    while (state.got - state.offset >= kRewriteBlockSize) {
      char* const block = write;
      write = rewrite_block(std::string_view(state.chunk.data() + state.offset, kRewriteBlockSize), write);
      state.offset += kRewriteBlockSize;
      line_ends += std::count(block, write, '\n');
      if (static_cast<std::size_t>(write - start) > kWriteChunk || line_ends > kPieceLineEnds) {
        state.carried = *--write;
        return finish(false, 0);
      }
    }
    if (state.got < state.chunk.size()) {
      // The end of the input: the last read returned fewer than 100 bytes (maybe none).
      write = rewrite_block(std::string_view(state.chunk.data() + state.offset, state.got - state.offset), write);
      return finish(true, 0);
    }
    state.chunk.grow();
    int error = 0;
    state.got = state.input.read(state.chunk.data(), state.chunk.size(), error);
    end_lines_at_lone_carriage_returns(state.chunk.data(), state.got, state.input);
    state.offset = 0;
    state.read_so_far += static_cast<std::int64_t>(state.got);
    if (error != 0) return finish(true, error);
  }
}

RewrittenFile::RewrittenFile(FileSystem& files) {
  file_delete(files, kRewrittenFile);
  file_ = create_file_asking_retry(files, std::string(kRewrittenFile), false);
}

void RewrittenFile::write(RewrittenPiece& piece) {
  piece.write_failed = !file_.write_now(piece.buffer.get(), piece.size, end_);
  piece.write_error = file_.error_number();
  end_ += static_cast<std::int64_t>(piece.size);
  if (piece.write_failed) piece.last = true;
}

void RewrittenFile::close() {
  if (!file_.close()) fail_write(file_);
}

void report_piece_failure(const RewrittenPiece& piece) {
  if (piece.write_failed) fail_write(kRewrittenFile, piece.write_error);
  if (piece.read_error != 0) fail_and_stop(FailureKind::read, kInputFile, system_reason(piece.read_error));
}

void rewrite_input(FileSystem& files) {
  InputRewriter rewriter(files);
  RewrittenFile output(files);
  progress_total(rewriter.input_size());
  RewrittenPiece piece;
  do {
    rewriter.next(piece);
    output.write(piece);
    report_piece_failure(piece);
    progress_step_block(piece.input_read);
  } while (!piece.last);
  output.close();
}

}  // namespace wosnet
