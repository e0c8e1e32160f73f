// The work areas 1 to 9 and the run-wide table settings, for the table
// layer's own files (the phases use table.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "table/table_file.h"
#include "table/table_handle.h"

namespace wosnet {

inline constexpr int work_area_count = 9;

namespace detail {
// The current area's handle (nullptr when the area is empty), kept beside
// the areas for the per-row hot path.
extern constinit TableHandle* current_handle_cache;
[[noreturn]] void fail_no_table();
}  // namespace detail

// The handle of the current area; raises "Workarea not in use" when it is empty.
inline TableHandle& current_handle() {
  if (detail::current_handle_cache != nullptr) [[likely]] return *detail::current_handle_cache;
  detail::fail_no_table();
}
// Its table.
inline Table& current_table() { return current_handle().table(); }

// A field name as the logic gives it, in the stored form: leading blanks,
// tabs, CR and LF skipped, capital letters, trailing blanks removed, at most
// 10 characters.
std::string stored_field_name(std::string_view name);

}  // namespace wosnet
