// The fields of wc10.dbf, the subject-category profile, written once: the
// table is created from the list, and the guide's table of its fields is
// checked against it.
#pragma once

#include <array>

#include "categories/category_lookup.h"
#include "table/field_spec.h"

namespace wosnet {

inline constexpr auto kCategoryProfileFields =
    std::to_array<FieldSpec>({{"sc", 'C', kCategoryKeyLength}, {"number", 'N', 6}});

}  // namespace wosnet
