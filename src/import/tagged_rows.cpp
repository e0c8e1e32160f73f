#include "import/tagged_rows.h"

#include <algorithm>

#include "import/field_join.h"
#include "import/rewrite.h"
#include "table/value.h"

namespace wosnet {

namespace {

constexpr std::string_view kBlankData =
    "                                                                                                    "
    "                                                                                                    "
    "          ";
static_assert(kBlankData.size() == kDataWidth);

void put_padded(char* target, std::string_view text, std::size_t width) {
  const std::size_t copied = std::min(width, text.size());
  std::copy_n(text.data(), copied, target);
  std::fill(target + copied, target + width, ' ');
}

// As put_padded at the end of bytes, which keeps its capacity between
// documents: no byte is cleared first only to be overwritten.
void append_padded(std::string& bytes, std::string_view text, std::size_t width) {
  const std::size_t copied = std::min(width, text.size());
  bytes.append(text.data(), copied);
  bytes.append(width - copied, ' ');
}

}  // namespace

void DocumentLines::add(std::string_view tag, std::string_view data) {
  append_padded(bytes_, tag, kTagWidth);
  append_padded(bytes_, data, kDataWidth);
  ++count_;
}

std::string_view TaggedRows::tag() const {
  if (row_ < lines_.size()) return lines_.tag(row_);
  // Past the document: the next "PT " row, or the end, where fields read blank.
  return lines_.followed_by_document ? kDocumentTag : kContinuationTag;
}

std::string_view TaggedRows::data() const { return row_ < lines_.size() ? lines_.data(row_) : kBlankData; }

std::string read_cut_line(TaggedRows& rows) {
  std::string text;
  for (;;) {
    std::string_view piece = trim_right_view(rows.data());
    const bool cut = piece.ends_with(kCutMarker);
    if (cut) piece.remove_suffix(kCutMarker.size());
    if (text.size() < kJoinedTextLimit) text += piece;
    if (!cut || rows.at_end()) return text;
    rows.next();
    if (rows.starts_document() || rows.at_end()) return text;
  }
}

bool DocumentGatherer::add_row(std::string_view tag, std::string_view data) {
  ++rows_seen_;
  if (completed_) {
    lines_.clear();
    lines_.first_row = next_first_row_;
    completed_ = false;
  }
  char stored_tag[kTagWidth];
  put_padded(stored_tag, tag, kTagWidth);
  if (tag_key(std::string_view(stored_tag, kTagWidth)) == tag_key(kDocumentTag)) {
    // The row ends the open document (possibly one without rows).
    completed_ = in_document_;
    in_document_ = true;
    if (completed_) {
      lines_.followed_by_document = true;
      next_first_row_ = rows_seen_ + 1;
    } else {
      lines_.clear();
      lines_.first_row = rows_seen_ + 1;
    }
    return completed_;
  }
  if (in_document_) lines_.add(tag, data);
  return false;
}

bool DocumentGatherer::finish() {
  if (completed_) {
    lines_.clear();
    lines_.first_row = next_first_row_;
    completed_ = false;
  }
  if (!in_document_ || lines_.size() == 0) return false;
  in_document_ = false;
  lines_.followed_by_document = false;
  completed_ = true;
  return true;
}

}  // namespace wosnet
