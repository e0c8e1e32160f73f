// The tagged lines of data.dbf as the passes of the import walk them.
#pragma once

#include <string_view>

#include "table/table.h"

namespace wosnet {

constexpr std::string_view kDocumentTag = "PT ";
constexpr std::string_view kContinuationTag = "   ";

// FIELDN and DATA of data.dbf, resolved in its work area.
struct TaggedLineFields {
  FieldRef tag;
  FieldRef data;
};

// Resolves the fields of data.dbf, which must be open in the current area.
TaggedLineFields resolve_tagged_line_fields();

// Moves data.dbf (current area) to the row after its first row tagged "PT ";
// to its end when there is none.
void go_to_first_document(const TaggedLineFields& line);

// The current row is a continuation line (and not the end position).
bool at_continuation(const TaggedLineFields& line);

}  // namespace wosnet
