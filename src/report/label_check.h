// City labels that look like codes or institutions rather than place names,
// where the address rules probably cut the wrong part of an address.
#pragma once

#include <string>
#include <string_view>

namespace wosnet {

// The reason a label ("city, country") looks suspicious, or "" when its city
// part looks like a place name: one to three letters, digits (postcodes,
// street numbers), or a word of an institution or a street.
std::string label_concern(std::string_view label);

}  // namespace wosnet
