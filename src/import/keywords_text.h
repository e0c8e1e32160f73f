// Splitting the list fields of core.dbf (DE, ID, WC) into their items.
#pragma once

#include <string_view>
#include <vector>

namespace wosnet {

// The items of a stored list field, in order; item n has position n. Items
// end at a semicolon, and the next item begins after it and the one blank
// that normally follows it. A list that does not sort
// after a blank has no items; a list without ";" is one item; an item that
// is empty without its trailing blanks is left out; a remainder after the
// last ";" counts only when it sorts after a blank. Items are not trimmed;
// the field they are stored into cuts or pads them.
std::vector<std::string_view> list_items(std::string_view field);

}  // namespace wosnet
