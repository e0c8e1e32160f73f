// The documents of core.dbf per publication year, for the report's years.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "table/table_handle.h"

namespace wosnet {

struct DocumentYears {
  std::int64_t documents = 0;  // rows without a deletion mark
  std::map<int, std::int64_t> per_year;
  std::int64_t without_year = 0;  // PY without a four-digit year at its start
};

// Counts rows of core.dbf one at a time, so that a pass over core.dbf made
// for another result can count them as it goes.
class DocumentYearCount {
 public:
  // Counts the current row of core.dbf.
  void count_current_row(const TableHandle& core);

  const DocumentYears& years() const { return years_; }

 private:
  std::optional<FieldRef> year_field_;  // found at the first row
  DocumentYears years_;
};

}  // namespace wosnet
