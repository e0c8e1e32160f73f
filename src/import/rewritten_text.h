// The rewrite of data.txt as a text that the import reads piece by piece
// while it is made: the input is read once, and data2.txt is written piece by
// piece, each piece before the import takes it, and never read back.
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

namespace wosnet {

class RewrittenText {
 public:
  // Opens data.txt as rewrite_input does, then makes data2.txt anew. Where
  // the file system allows it, a thread of its own reads, rewrites and
  // writes a few pieces ahead; otherwise each piece is made when the import
  // asks for it. Both files go through `files`.
  explicit RewrittenText(FileSystem& files);
  // Stops the read-ahead; data2.txt is closed without a report when finish()
  // was not reached.
  ~RewrittenText();
  RewrittenText(const RewrittenText&) = delete;
  RewrittenText& operator=(const RewrittenText&) = delete;

  // Exchanges `piece`, one its reader is done with (or a new one), for the
  // next piece of the rewrite, written to data2.txt already; call again only
  // while the piece given is not the last. A piece that did not all go into
  // data2.txt, or one that ends at a failed read of data.txt, is the last:
  // the text ends before it and failed() tells why. Nothing is reported from
  // here, so the text may be read on another thread.
  void next_piece(RewrittenPiece& piece);
  // The bytes of a piece that belong to the text: none of a failed piece
  // (they are in data2.txt, not read), and a 0x1A that is the text's very
  // last byte is written but not read.
  static std::string_view text_of(const RewrittenPiece& piece);
  bool failed() const { return failed_; }
  // On the thread that reports failures, after the text ended failed():
  // raises "Write error" naming data2.txt or "Read error" naming data.txt.
  void report_failure() const;

  // For the progress: data.txt's size.
  std::int64_t input_size() const { return rewriter_.input_size(); }

  // After the last line: closes data2.txt ("Write error").
  void finish() { output_.close(); }

 private:
  // Pieces made ahead by the thread: enough to keep it reading while the
  // import works through a few and the writes of data2.txt wait on the disk
  // (4 MiB of the rewrite), little memory.
  static constexpr std::size_t kPiecesAhead = 16;

  void make_piece(RewrittenPiece& piece);
  void make_pieces();

  InputRewriter rewriter_;
  RewrittenFile output_;
  // What went wrong with the failed piece, its bytes left out.
  RewrittenPiece failure_piece_;
  bool failed_ = false;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<RewrittenPiece> ready_;
  // What stopped the thread making a piece (no memory for it): raised on the
  // reader's thread when it takes the last piece, as if it had failed itself.
  std::exception_ptr failure_;
  std::vector<RewrittenPiece> spare_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace wosnet
