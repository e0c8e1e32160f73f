#include "import/loaded_lines.h"

#include <algorithm>
#include <utility>

#include "import/rewritten_text.h"
#include "table/quiet_thread.h"

namespace wosnet {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A download whose header lines were removed has the mark right before its
// first tag, and the mark is no part of that tag. Joined after a download
// that ends in "EF" without a line end, the mark follows the "EF", and the
// line then reads EFPT like any such joint.
void drop_byte_order_mark(std::string& line) {
  if (line.starts_with(kByteOrderMark)) {
    line.erase(0, kByteOrderMark.size());
  } else if (line.starts_with("EF") && std::string_view(line).substr(2).starts_with(kByteOrderMark)) {
    line.erase(2, kByteOrderMark.size());
  }
}

}  // namespace

LoadedLine split_loaded_line(std::string& line) {
  drop_byte_order_mark(line);
  const std::string_view text(line);
  const std::size_t tag_length = std::min(kTagWidth, text.size());
  const std::string_view tag = text.substr(0, tag_length);
  return {tag == "EFP" ? kDocumentTag : tag, text.substr(tag_length)};
}

LoadedRowLayout LoadedRowLayout::of_current_table() {
  LoadedRowLayout layout;
  layout.layout_ = RowLayout::of_current_table();
  layout.tag_ = field_ref("fieldn");
  layout.data_ = field_ref("data");
  return layout;
}

void LoadedRowLayout::add(std::string& rows, const LoadedLine& line) const {
  char* row = layout_.add_blank_row(rows);
  layout_.put_text(row, tag_, line.tag);
  layout_.put_text(row, data_, line.data);
}

LoadedLines::LoadedLines(RewrittenText& text, const LoadedRowLayout& layout, bool own_thread)
    : text_(text), lines_(text, kLoadedLineWidth), layout_(layout), current_(std::make_unique<LoadedBatch>()) {
  if (!own_thread) return;
  for (std::size_t batch = 0; batch < kBatchesAhead; ++batch) spare_.push(std::make_unique<LoadedBatch>());
  thread_ = start_quiet_thread([this] { make_batches(); });
}

LoadedLines::~LoadedLines() {
  if (!thread_.joinable()) return;
  spare_.stop();
  thread_.join();
}

LoadedBatch& LoadedLines::next() {
  if (!thread_.joinable()) {
    fill(*current_);
    return *current_;
  }
  spare_.push(std::move(current_));
  current_ = ready_.take();
  return *current_;
}

void LoadedLines::report_failure() const {
  if (failure_) std::rethrow_exception(failure_);
  text_.report_failure();
}

void LoadedLines::fill(LoadedBatch& batch) {
  batch.rows.clear();
  batch.completed = 0;
  batch.final_document = false;
  batch.last = false;
  try {
    while (batch.rows.size() < kBatchBytes) {
      if (!lines_.next(line_)) {
        batch.last = true;
        // A document open at a failure is left out, as the import stops there.
        if (!lines_.failed() && documents_.finish()) {
          take_document(batch);
          --batch.completed;
          batch.final_document = true;
        }
        break;
      }
      add_line(batch);
    }
  } catch (...) {
    // Reported after the rows before it have gone in.
    failure_ = std::current_exception();
    batch.last = true;
  }
  batch.input_behind = text_.input_behind();
}

void LoadedLines::add_line(LoadedBatch& batch) {
  const LoadedLine line = split_loaded_line(line_);
  layout_.add(batch.rows, line);
  if (documents_.add_row(line.tag, line.data)) take_document(batch);
}

// The gatherer's completed document goes to the batch, which gives it a
// cleared buffer in exchange.
void LoadedLines::take_document(LoadedBatch& batch) {
  if (batch.completed == batch.documents.size()) batch.documents.emplace_back();
  std::swap(documents_.lines(), batch.documents[batch.completed]);
  ++batch.completed;
}

void LoadedLines::make_batches() {
  for (bool last = false; !last;) {
    std::unique_ptr<LoadedBatch> batch = spare_.take();
    if (!batch) return;  // the import stopped
    fill(*batch);
    last = batch->last;
    ready_.push(std::move(batch));
  }
}

}  // namespace wosnet
