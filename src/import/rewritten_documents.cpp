#include "import/rewritten_documents.h"

#include <utility>

#include "import/rewritten_text.h"
#include "table/quiet_thread.h"

namespace wosnet {

RewrittenDocuments::RewrittenDocuments(RewrittenText& text, const LoadedRowLayout& layout, bool own_threads)
    : text_(text), layout_(layout), current_(std::make_unique<DocumentBatch>()) {
  if (!own_threads) return;
  for (std::size_t batch = 0; batch < kBatchesAhead; ++batch) spare_.push(std::make_unique<DocumentBatch>());
  documents_thread_ = start_quiet_thread(
      [this] { pass_on_batches(spare_, &RewrittenDocuments::gather_documents, documents_made_); });
  try {
    rows_thread_ =
        start_quiet_thread([this] { pass_on_batches(documents_made_, &RewrittenDocuments::lay_out_rows, ready_); });
  } catch (...) {
    // No destructor runs for this object: the first thread stops here.
    stop_threads();
    throw;
  }
}

RewrittenDocuments::~RewrittenDocuments() { stop_threads(); }

void RewrittenDocuments::stop_threads() {
  spare_.stop();
  documents_made_.stop();
  if (documents_thread_.joinable()) documents_thread_.join();
  if (rows_thread_.joinable()) rows_thread_.join();
}

DocumentBatch& RewrittenDocuments::next() {
  if (!documents_thread_.joinable()) {
    gather_documents(*current_);
    lay_out_rows(*current_);
    return *current_;
  }
  spare_.push(std::move(current_));
  current_ = ready_.take();
  // A failure ended the batches before the end of the text: the threads
  // stop, so that nothing reads the text any more once the import reports.
  if (current_->last && current_->failure) stop_threads();
  return *current_;
}

void RewrittenDocuments::report_failure() const {
  if (current_->failure) std::rethrow_exception(current_->failure);
  text_.report_failure();
}

// The next piece of the rewrite and the documents its lines complete.
void RewrittenDocuments::gather_documents(DocumentBatch& batch) {
  batch.text = {};
  batch.completed = 0;
  batch.final_document = false;
  batch.abstract_blocks.clear();
  batch.last = false;
  batch.text_ended = false;
  batch.failure = nullptr;
  try {
    text_.next_piece(batch.piece);
    batch.text = RewrittenText::text_of(batch.piece);
    batch.input_behind = batch.piece.input_read;
    auto add_line = [&](const LoadedLine& line) {
      if (documents_.add_row(line.tag(), line.data)) take_document(batch);
    };
    document_lines_.split(batch.text, add_line);
    if (batch.piece.last) {
      batch.last = true;
      // A document open at a failure is left out, as the import stops there.
      batch.text_ended = !text_.failed();
      if (batch.text_ended) {
        document_lines_.finish(add_line);
        if (documents_.finish()) take_final_document(batch);
      }
    }
  } catch (...) {
    // The documents completed before it go in, then it is reported.
    batch.failure = std::current_exception();
    batch.final_document = false;
    batch.last = true;
    batch.text_ended = false;
  }
}

// The gatherer's completed document goes to the batch, which gives it a
// cleared buffer in exchange, and its AB texts are laid out.
void RewrittenDocuments::take_document(DocumentBatch& batch) {
  move_gathered_document(batch);
  if (batch.completed == batch.abstracts.size()) batch.abstracts.emplace_back();
  abstract_layout_.lay_out(batch.documents[batch.completed], batch.abstract_blocks, batch.abstracts[batch.completed]);
  ++batch.completed;
}

void RewrittenDocuments::take_final_document(DocumentBatch& batch) {
  move_gathered_document(batch);
  batch.final_document = true;
}

void RewrittenDocuments::move_gathered_document(DocumentBatch& batch) {
  if (batch.completed == batch.documents.size()) batch.documents.emplace_back();
  std::swap(documents_.lines(), batch.documents[batch.completed]);
}

// The data.dbf rows of the lines whose documents the batch holds, from the
// same piece, by a walk of their own.
void RewrittenDocuments::lay_out_rows(DocumentBatch& batch) {
  batch.rows.clear();
  try {
    auto add_row = [&](const LoadedLine& line) { layout_.add(batch.rows, line); };
    row_lines_.split(batch.text, add_row);
    if (batch.text_ended) row_lines_.finish(add_row);
  } catch (...) {
    // The rows laid out before it go in. The documents may have run ahead
    // of them: none of this batch's does.
    if (!batch.failure) batch.failure = std::current_exception();
    batch.completed = 0;
    batch.final_document = false;
    batch.abstract_blocks.clear();
    batch.last = true;
    batch.text_ended = false;
  }
}

// One thread's part of the batches: each taken from `from`, made by `make`
// and handed on to `to`, up to the last batch or a stop of `from`.
void RewrittenDocuments::pass_on_batches(BatchQueue<DocumentBatch>& from,
                                         void (RewrittenDocuments::*make)(DocumentBatch&),
                                         BatchQueue<DocumentBatch>& to) {
  for (bool last = false; !last;) {
    std::unique_ptr<DocumentBatch> batch = from.take();
    if (!batch) return;  // the import stopped
    (this->*make)(*batch);
    last = batch->last;
    to.push(std::move(batch));
  }
}

}  // namespace wosnet
