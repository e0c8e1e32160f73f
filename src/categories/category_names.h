// The fixed list of Web of Science subject categories that the profile
// counts over, in the order of the rows of wc10.dbf and of wc10.vec.
#pragma once

#include <array>
#include <string_view>

namespace wosnet {

constexpr int kCategoryCount = 224;

// Ascending byte order, no duplicates, at most 48 characters each; name k
// (from 1) is kCategoryNames[k - 1].
extern const std::array<std::string_view, kCategoryCount> kCategoryNames;

}  // namespace wosnet
