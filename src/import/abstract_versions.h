// The texts core.dbf's memo keeps of a document's AB field: the value joined
// after every line, each stored anew. They are laid out away from the tables
// (on the thread that makes the documents, where there is one) and stored a
// batch of documents at a time.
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

struct AbstractVersions {
  bool present = false;  // the document has an AB line
  // The block of the last text, counted from the first of the laid-out
  // blocks; none leaves the field blank.
  std::optional<std::uint32_t> last_block;
  std::string value;  // the last value joined
};

class AbstractLayout {
 public:
  // Appends the texts of the document's AB field (of each AB line, in
  // order) to `blocks` and says where the last one went.
  void lay_out(const DocumentLines& lines, MemoBlocks& blocks, AbstractVersions& versions);

 private:
  FieldJoin join_;  // kept, with its buffer, from one document to the next
};

}  // namespace wosnet
