#include "import/tagged_rows.h"

#include "import/field_join.h"
#include "import/rewrite.h"

namespace wosnet {

TaggedRows::TaggedRows(int area) : area_(area) {
  select_area(area_);
  tag_field_ = field_ref("FIELDN");
  data_field_ = field_ref("DATA");
  read_current();
}

void TaggedRows::read_current() {
  at_end_ = wosnet::at_end();
  row_ = row_number();
  // The end position reads blank, like any field there.
  tag_ = read_text(tag_field_);
  data_ = read_text(data_field_);
}

void TaggedRows::next() {
  select_area(area_);
  skip_rows(1);
  read_current();
}

bool TaggedRows::enter_first_document() {
  while (!at_end_ && !tagged("PT ")) next();
  if (at_end_) return false;
  next();
  return true;
}

std::string read_cut_line(TaggedRows& rows) {
  std::string text;
  for (;;) {
    std::string_view piece = rows.data();
    piece = piece.substr(0, piece.find_last_not_of(' ') + 1);
    const bool cut = piece.ends_with(kCutMarker);
    if (cut) piece.remove_suffix(kCutMarker.size());
    if (text.size() < kJoinedTextLimit) text += piece;
    if (!cut || rows.at_end()) return text;
    rows.next();
    if (rows.starts_document() || rows.at_end()) return text;
  }
}

DocumentRows::DocumentRows(int area) : area_(area) {
  select_area(area_);
  go_top();
  record_field_ = field_ref("NR");
  record_number_ = read_text(record_field_);
}

void DocumentRows::next() {
  select_area(area_);
  skip_rows(1);
  record_number_ = read_text(record_field_);
}

}  // namespace wosnet
