// The runs of equal labels in the order of the label index: the groups whose
// sizes the thresholds weigh and whose order numbers the matrix's columns.
#pragma once

#include <cstdint>
#include <vector>

#include "table/table_handle.h"

namespace wosnet {

struct LabelGroups {
  std::vector<std::int64_t> rows;    // the row numbers in the order of the controlling index
  std::vector<std::size_t> starts;   // where each group begins in rows; rows.size() last
  std::size_t count() const { return starts.empty() ? 0 : starts.size() - 1; }
  std::size_t size_of(std::size_t group) const { return starts[group + 1] - starts[group]; }
};

// The groups of `table`, a group being consecutive rows (in the order of its
// controlling index) whose label fields hold the same bytes. The labels are
// read once in physical order, since in label order the rows lie all over the
// file; with each row current there, `each_row` (when given) is called too.
LabelGroups label_groups_in_order(TableHandle& table, FieldRef label, const RowAction& each_row = RowAction());

}  // namespace wosnet
