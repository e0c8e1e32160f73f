#include "import/loaded_rows.h"

#include <algorithm>

#include "table/utf8.h"

namespace wosnet {

LoadedLine split_loaded_line(std::string_view line) {
  // A download whose header lines were removed has the mark right before its
  // first tag, and the mark is no part of that tag. Joined after a download
  // that ends in "EF" without a line end, the mark follows the "EF", and the
  // line then reads EFPT like any such joint.
  std::string_view before_mark;
  if (line.starts_with(kByteOrderMark)) {
    line.remove_prefix(kByteOrderMark.size());
  } else if (line.starts_with("EF") && line.substr(2).starts_with(kByteOrderMark)) {
    before_mark = line.substr(0, 2);
    line.remove_prefix(2 + kByteOrderMark.size());
  }
  LoadedLine split;
  split.tag_bytes.fill(' ');
  std::copy(before_mark.begin(), before_mark.end(), split.tag_bytes.begin());
  const std::size_t tag_rest = std::min(kTagWidth - before_mark.size(), line.size());
  std::copy_n(line.begin(), tag_rest, split.tag_bytes.begin() + static_cast<std::ptrdiff_t>(before_mark.size()));
  split.data = line.substr(tag_rest);
  if (split.tag() == "EFP") std::copy(kDocumentTag.begin(), kDocumentTag.end(), split.tag_bytes.begin());
  return split;
}

LoadedRowLayout LoadedRowLayout::of(const TableHandle& table) {
  LoadedRowLayout layout;
  layout.layout_ = RowLayout::of(table);
  layout.tag_ = table.field_ref("fieldn");
  layout.data_ = table.field_ref("data");
  return layout;
}

void LoadedRowLayout::add(std::string& rows, const LoadedLine& line) const {
  char* row = layout_.add_blank_row(rows);
  layout_.put_text(row, tag_, line.tag());
  layout_.put_text(row, data_, line.data);
}

}  // namespace wosnet
