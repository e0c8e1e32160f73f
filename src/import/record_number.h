// The record number that links every import row to its document: "n" and
// the document's 1-based position in the input, in an 8-character field.
#pragma once

#include <cstdint>

#include "table/value.h"

namespace wosnet {

// The last sequence number whose record number fits the 8-character field.
constexpr std::int64_t kLastRecordNumber = 9'999'999;

// "n1", "n2", ... A sequence beyond kLastRecordNumber would repeat an earlier
// record number: it raises the input-limit failure for data.txt, which stops the run.
Text record_number(std::int64_t sequence);

}  // namespace wosnet
