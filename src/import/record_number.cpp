#include "import/import_files.h"
#include "import/record_number.h"

#include <string>

#include "table/failure.h"

namespace wosnet {

Text record_number(std::int64_t sequence) {
  if (sequence > kLastRecordNumber) {
    raise_failure(Failure{FailureKind::input_limit, kInputFile,
                          "more than 9,999,999 documents; record numbers have 8 characters"});
    throw RunStopped("data.txt holds more than 9,999,999 documents");
  }
  return "n" + std::to_string(sequence);
}

}  // namespace wosnet
