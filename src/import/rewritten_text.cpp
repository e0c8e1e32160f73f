#include "import/rewritten_text.h"

#include <exception>
#include <utility>

#include "table/dbf_format.h"
#include "table/file_io.h"
#include "table/quiet_thread.h"

namespace wosnet {

namespace {

// Pieces given back and kept for the thread to fill again; one given back
// beyond them is freed, so that giving one back never needs memory.
constexpr std::size_t kSparePiecesKept = 24;

bool is_failed(const RewrittenPiece& piece) { return piece.write_failed || piece.read_error != 0; }

}  // namespace

RewrittenText::RewrittenText(FileSystem& files) : rewriter_(files), output_(files) {
  spare_.reserve(kSparePiecesKept);
  if (files.reads_in_background()) thread_ = start_quiet_thread([this] { make_pieces(); });
}

RewrittenText::~RewrittenText() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void RewrittenText::next_piece(RewrittenPiece& piece) {
  if (!thread_.joinable()) {
    make_piece(piece);
  } else {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (piece.capacity > 0 && spare_.size() < spare_.capacity()) spare_.push_back(std::move(piece));
      changed_.wait(lock, [&] { return !ready_.empty(); });
      piece = std::move(ready_.front());
      ready_.pop_front();
      if (piece.last && failure_) std::rethrow_exception(failure_);
    }
    changed_.notify_all();
  }
  if (is_failed(piece)) {
    // Such a piece is the last one.
    failed_ = true;
    failure_piece_.write_failed = piece.write_failed;
    failure_piece_.write_error = piece.write_error;
    failure_piece_.read_error = piece.read_error;
  }
}

std::string_view RewrittenText::text_of(const RewrittenPiece& piece) {
  if (is_failed(piece)) return {};
  std::size_t size = piece.size;
  // The end mark of a text file: the load's file reader leaves it out too.
  if (piece.last && size > 0 && piece.buffer[size - 1] == dbf::end_byte) --size;
  return {piece.buffer.get(), size};
}

void RewrittenText::report_failure() const {
  if (failed_) report_piece_failure(failure_piece_);
}

void RewrittenText::make_piece(RewrittenPiece& piece) {
  rewriter_.next(piece);
  output_.write(piece);
}

// The read-ahead thread: pieces in order until the last one, or until the
// text is given up.
void RewrittenText::make_pieces() {
  for (bool last = false; !last;) {
    RewrittenPiece piece;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || ready_.size() < kPiecesAhead; });
      if (stopping_) return;
      if (!spare_.empty()) {
        piece = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    std::exception_ptr failure;
    try {
      make_piece(piece);
    } catch (...) {
      // Without the memory for a piece: the import stops as it would had it
      // made the piece itself ("Out of memory"), after the pieces before.
      failure = std::current_exception();
      piece.size = 0;
      piece.last = true;
    }
    last = piece.last;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      failure_ = failure;
      ready_.push_back(std::move(piece));
    }
    changed_.notify_all();
  }
}

}  // namespace wosnet
