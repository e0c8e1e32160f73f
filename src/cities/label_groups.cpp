#include "cities/label_groups.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace wosnet {

LabelGroups label_groups_in_order(TableHandle& table, FieldRef label, const RowAction& each_row) {
  // Equal labels share a number, so that the walk in index order compares numbers.
  std::vector<std::uint32_t> label_numbers;
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> numbers;
  const std::int64_t count = table.row_count();
  label_numbers.reserve(static_cast<std::size_t>(count));
  for (std::int64_t row = 1; row <= count; ++row) {
    table.go_to_row(row);
    const std::string_view text = table.read_stored(label);
    auto known = numbers.find(text);
    if (known == numbers.end()) known = numbers.emplace(std::string(text), static_cast<std::uint32_t>(numbers.size())).first;
    label_numbers.push_back(known->second);
    if (each_row) each_row();
  }

  LabelGroups groups;
  groups.rows = table.rows_in_order();
  for (std::size_t at = 0; at < groups.rows.size(); ++at) {
    const std::uint32_t number = label_numbers[static_cast<std::size_t>(groups.rows[at] - 1)];
    if (at == 0 || number != label_numbers[static_cast<std::size_t>(groups.rows[at - 1] - 1)]) {
      groups.starts.push_back(at);
    }
  }
  groups.starts.push_back(groups.rows.size());
  return groups;
}

}  // namespace wosnet
