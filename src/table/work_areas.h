// The work areas 1 to 9 and the run-wide table settings, for the table
// layer's own files (the phases use table.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "table/table_file.h"

namespace wosnet {

inline constexpr int work_area_count = 9;

namespace detail {
// The current area's table (nullptr when the area is empty), kept beside the
// areas for the per-row hot path.
extern constinit Table* current_table_cache;
[[noreturn]] void fail_no_table();
}  // namespace detail

// The table of the current area; raises "Workarea not in use" when it is empty.
inline Table& current_table() {
  if (detail::current_table_cache != nullptr) [[likely]] return *detail::current_table_cache;
  detail::fail_no_table();
}
// Closes the current area's table (if any) and puts this one there.
void place_in_current_area(std::unique_ptr<Table> table);
bool exclusive_setting();
bool unique_setting();

// A field name as the logic gives it, in the stored form: leading blanks,
// tabs, CR and LF skipped, capital letters, trailing blanks removed, at most
// 10 characters.
std::string stored_field_name(std::string_view name);

}  // namespace wosnet
