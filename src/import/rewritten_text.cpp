#include "import/rewritten_text.h"

#include <exception>
#include <utility>

#include "table/dbf_format.h"
#include "table/file_io.h"
#include "table/quiet_thread.h"

namespace wosnet {

RewrittenText::RewrittenText() {
  if (file_system().reads_in_background()) thread_ = start_quiet_thread([this] { make_pieces(); });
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

std::string_view RewrittenText::peek() {
  while (position_ >= visible_) {
    if (started_ && piece_.last) return {};
    take_next_piece();
    started_ = true;
    position_ = 0;
    if (piece_.write_failed || piece_.read_error != 0) {
      // Such a piece is the last one.
      failed_piece_ = true;
      visible_ = 0;
      return {};
    }
    visible_ = piece_.size;
    // The end mark of a text file: the load's file reader leaves it out too.
    if (piece_.last && visible_ > 0 && piece_.buffer[visible_ - 1] == dbf::end_byte) --visible_;
  }
  return {piece_.buffer.data() + position_, visible_ - position_};
}

void RewrittenText::report_failure() const {
  if (failed_piece_) report_piece_failure(piece_);
}

void RewrittenText::take_next_piece() {
  if (!thread_.joinable()) {
    make_piece(piece_);
    return;
  }
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (started_) spare_.push_back(std::move(piece_));
    changed_.wait(lock, [&] { return !ready_.empty(); });
    piece_ = std::move(ready_.front());
    ready_.pop_front();
    if (piece_.last && failure_) std::rethrow_exception(failure_);
  }
  changed_.notify_all();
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
      // Without the memory for a piece: the load stops as it would had it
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
