// The text core.dbf's memo keeps of a document's AB field: the value joined
// over all its lines, stored once. The texts are laid out away from the
// tables (on the thread that makes the documents, where there is one) and
// stored a batch of documents at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "import/field_join.h"
#include "import/tagged_rows.h"
#include "table/memo.h"

namespace wosnet {

inline constexpr std::string_view kAbstractTag = "AB ";

struct LaidOutAbstract {
  bool present = false;  // the document has an AB line
  // The block of the text, counted from the first of the laid-out blocks;
  // none leaves the field blank.
  std::optional<std::uint32_t> block;
  std::string value;  // the value joined
};

class AbstractLayout {
 public:
  // Joins the document's AB field over its continuation lines, whole, and
  // appends the joined value to `blocks`. Of a document with more than one
  // AB line the value of the last is kept, as each replaces the one before.
  void lay_out(const DocumentLines& lines, MemoBlocks& blocks, LaidOutAbstract& abstract);

 private:
  FieldJoin join_;  // kept, with its buffer, from one document to the next
};

}  // namespace wosnet
