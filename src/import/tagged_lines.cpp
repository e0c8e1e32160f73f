#include "import/tagged_lines.h"

namespace wosnet {

TaggedLineFields resolve_tagged_line_fields() { return {field_ref("fieldn"), field_ref("data")}; }

void go_to_first_document(const TaggedLineFields& line) {
  go_top();
  while (!at_end() && read_text(line.tag) != kDocumentTag) skip_rows();
  skip_rows();
}

bool at_continuation(const TaggedLineFields& line) {
  return !at_end() && read_text(line.tag) == kContinuationTag;
}

}  // namespace wosnet
