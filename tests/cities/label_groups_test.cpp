// The groups of equal labels in the order of the label index, read from the
// rows in physical order.
#include "cities/label_groups.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/scratch.h"
#include "table/file_io.h"
#include "table/table_handle.h"

namespace wosnet {
namespace {

// Checks that label_groups_in_order lists the row numbers in label order and marks where each
// label's run begins, while it visits the rows in physical order. The helper describes one
// character field of width 8 in a structure table, closes that table, then creates labels.dbf from
// it and appends one row per label. Each case gets a scratch folder of its own, so its table and
// index start afresh.
TableHandle make_label_table(FileSystem& files, const std::vector<std::string>& labels) {
  TableHandle structure = TableHandle::create_structure_table(files, "fields.dbf");
  structure.append_row();
  structure.write_field("FIELD_NAME", "label");
  structure.write_field("FIELD_TYPE", "c");
  structure.write_field("FIELD_LEN", integer_number(8));
  structure.close();
  TableHandle table = TableHandle::create_from_structure(files, "labels.dbf", "fields.dbf");
  for (const std::string& label : labels) {
    table.append_row();
    table.write_field("LABEL", std::string_view(label));
  }
  return table;
}

TEST(LabelGroups, RowsInIndexOrderSplitWhereTheLabelChanges) {
  struct Case {
    const char* name;
    std::vector<std::string> labels;  // rows 1, 2, ...
    std::vector<std::int64_t> rows;   // in index order
    std::vector<std::size_t> starts;
  };
  // Group g covers rows[starts[g]] up to, not including, rows[starts[g + 1]], so starts has one
  // entry more than there are groups. In the first case {0, 2, 4, 5} gives a rows 2 and 5, b rows
  // 1 and 3, c row 4. In the second, blank sorts before letters, hence a, "a b", ab.
  const std::vector<Case> cases = {
      {"labels spread over the file", {"b", "a", "b", "c", "a"}, {2, 5, 1, 3, 4}, {0, 2, 4, 5}},
      {"a label that only lengthens another", {"ab", "a", "ab", "a b"}, {2, 4, 1, 3}, {0, 1, 2, 4}},
      {"one label", {"x", "x"}, {1, 2}, {0, 2}},
      {"no rows", {}, {}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchFolder folder;
    TableHandle table = make_label_table(operating_system_files(), c.labels);
    table.create_index("labels.ntx", "label");
    std::vector<std::int64_t> rows_seen;
    const LabelGroups groups =
        label_groups_in_order(table, table.field_ref("label"), [&] { rows_seen.push_back(table.row_number()); });
    EXPECT_EQ(groups.rows, c.rows);
    EXPECT_EQ(groups.starts, c.starts);
    EXPECT_EQ(groups.count(), c.starts.size() - 1);
    // The callback must see rows 1, 2, 3 and so on, although the index is open and the result is
    // in label order.
    std::vector<std::int64_t> physical;
    for (std::int64_t row = 1; row <= static_cast<std::int64_t>(c.labels.size()); ++row) physical.push_back(row);
    EXPECT_EQ(rows_seen, physical);
    table.close();
  }
}

}  // namespace
}  // namespace wosnet
