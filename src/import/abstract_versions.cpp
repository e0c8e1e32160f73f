#include "import/abstract_versions.h"

namespace wosnet {

namespace {

void add_version(const Text& value, MemoBlocks& blocks, AbstractVersions& versions) {
  // The memo stores no empty text: the field is blanked instead.
  if (std::string_view(value).empty()) {
    versions.last_block.reset();
  } else {
    versions.last_block = blocks.add_text(value);
  }
}

}  // namespace

void AbstractLayout::lay_out(const DocumentLines& lines, MemoBlocks& blocks, AbstractVersions& versions) {
  versions.present = false;
  versions.last_block.reset();
  versions.value.clear();
  TaggedRows rows(lines);
  while (!rows.at_end() && !rows.starts_document()) {
    if (!rows.tagged(kAbstractTag)) {
      rows.next();
      continue;
    }
    versions.present = true;
    FieldJoin& join = join_;
    restart_field_join(join, rows.data());
    add_version(join.value, blocks, versions);
    rows.next();
    while (rows.is_continuation() && !rows.at_end()) {
      if (join.value.size() < kJoinedTextLimit) {
        join_continuation(join, rows.data(), JoinTrim::keep);
        add_version(join.value, blocks, versions);
      }
      rows.next();
    }
    versions.value.assign(std::string_view(join.value));
  }
}

}  // namespace wosnet
