// The groups of equal labels in the order of the label index, read from the
// rows in physical order.
#include "cities/label_groups.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/scratch.h"
#include "table/table.h"

namespace wosnet {
namespace {

void make_label_table(const std::vector<std::string>& labels) {
  create_structure_table("fields.dbf");
  append_row();
  write_field("FIELD_NAME", "label");
  write_field("FIELD_TYPE", "c");
  write_field("FIELD_LEN", integer_number(8));
  create_table_from("labels.dbf", "fields.dbf");
  for (const std::string& label : labels) {
    append_row();
    write_field("LABEL", std::string_view(label));
  }
}

TEST(LabelGroups, RowsInIndexOrderSplitWhereTheLabelChanges) {
  struct Case {
    const char* name;
    std::vector<std::string> labels;  // rows 1, 2, ...
    std::vector<std::int64_t> rows;   // in index order
    std::vector<std::size_t> starts;
  };
  const std::vector<Case> cases = {
      {"labels spread over the file", {"b", "a", "b", "c", "a"}, {2, 5, 1, 3, 4}, {0, 2, 4, 5}},
      {"a label that only lengthens another", {"ab", "a", "ab", "a b"}, {2, 4, 1, 3}, {0, 1, 2, 4}},
      {"one label", {"x", "x"}, {1, 2}, {0, 2}},
      {"no rows", {}, {}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchFolder folder;
    make_label_table(c.labels);
    create_index("labels.ntx", "label");
    std::vector<std::int64_t> rows_seen;
    const LabelGroups groups = label_groups_in_order(field_ref("label"), [&] { rows_seen.push_back(row_number()); });
    EXPECT_EQ(groups.rows, c.rows);
    EXPECT_EQ(groups.starts, c.starts);
    EXPECT_EQ(groups.count(), c.starts.size() - 1);
    std::vector<std::int64_t> physical;
    for (std::int64_t row = 1; row <= static_cast<std::int64_t>(c.labels.size()); ++row) physical.push_back(row);
    EXPECT_EQ(rows_seen, physical);
    reset_table_layer();
  }
}

}  // namespace
}  // namespace wosnet
