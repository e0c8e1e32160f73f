// The occurrence matrix matrix.dbf: rows are documents, columns city labels.
#pragma once

#include <cstdint>
#include <string_view>

#include "table/value.h"

namespace wosnet {

// The document's sequence number from its record number ("n12" gives 12):
// the number value of the text after the first character; 0 when that is
// not a number of 1 or more.
std::int64_t document_sequence_number(std::string_view record_number);

}  // namespace wosnet
