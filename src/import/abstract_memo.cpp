#include "import/abstract_memo.h"

namespace wosnet {

void AbstractLayout::lay_out(const DocumentLines& lines, MemoBlocks& blocks, LaidOutAbstract& abstract) {
  abstract.present = false;
  abstract.block.reset();
  abstract.value.clear();
  FieldJoin& join = join_;
  TaggedRows rows(lines);
  while (!rows.at_end() && !rows.starts_document()) {
    if (!rows.tagged(kAbstractTag)) {
      rows.next();
      continue;
    }
    abstract.present = true;
    restart_field_join(join, rows.data());
    rows.next();
    while (rows.is_continuation() && !rows.at_end()) {
      join_continuation(join, rows.data(), JoinTrim::keep);
      rows.next();
    }
    abstract.value.assign(std::string_view(join.value));
  }
  // The memo stores no empty text: the field is blanked instead.
  if (!abstract.value.empty()) abstract.block = blocks.add_text(abstract.value);
}

}  // namespace wosnet
