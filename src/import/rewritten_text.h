// The rewrite of data.txt as a text that the load reads line by line while
// it is made: the input is read once, and data2.txt is written piece by
// piece, each piece before the load reads it, and never read back.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "import/rewrite.h"
#include "table/sdf_lines.h"

namespace wosnet {

class RewrittenText : public TextSource {
 public:
  // Opens data.txt as rewrite_input does, then makes data2.txt anew. Where
  // the file system allows it, a thread of its own reads, rewrites and
  // writes a few pieces ahead; otherwise each piece is made when the load
  // asks for it.
  RewrittenText();
  // Stops the read-ahead; data2.txt is closed without a report when finish()
  // was not reached.
  ~RewrittenText() override;
  RewrittenText(const RewrittenText&) = delete;
  RewrittenText& operator=(const RewrittenText&) = delete;

  // A piece that did not all go into data2.txt, or one that ends at a failed
  // read of data.txt, is not given (its bytes are in data2.txt, not read):
  // the text ends there and failed() tells why. Nothing is reported from
  // here, so the text may be read on another thread. A 0x1A that is the
  // text's very last byte is written but not read.
  std::string_view peek() override;
  void consume(std::size_t count) override { position_ += count; }
  bool failed() const override { return failed_piece_; }
  // On the thread that reports failures, after the text ended failed():
  // raises "Write error" naming data2.txt or "Read error" naming data.txt.
  void report_failure() const;

  // For the progress: data.txt's size, and how much of it the pieces read so far came from.
  std::int64_t input_size() const { return rewriter_.input_size(); }
  std::int64_t input_behind() const { return piece_.input_read; }

  // After the last line: closes data2.txt ("Write error").
  void finish() { output_.close(); }

 private:
  // Pieces made ahead by the thread: enough to keep it reading while the
  // load works through one, little memory.
  static constexpr std::size_t kPiecesAhead = 4;

  void take_next_piece();
  void make_piece(RewrittenPiece& piece);
  void make_pieces();

  InputRewriter rewriter_;
  RewrittenFile output_;
  RewrittenPiece piece_;  // the piece the load reads
  std::size_t visible_ = 0;
  std::size_t position_ = 0;
  bool started_ = false;
  bool failed_piece_ = false;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<RewrittenPiece> ready_;
  // What stopped the thread making a piece (no memory for it): raised on the
  // load's thread when it takes the last piece, as if the load had failed itself.
  std::exception_ptr failure_;
  std::vector<RewrittenPiece> spare_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace wosnet
