// Display form of a city label: a capital at the start and after every
// blank, and the country abbreviations USA and UK in capitals.
#pragma once

#include <string>
#include <string_view>

#include "table/value.h"

namespace wosnet {

// The display form of a lower-case label (trailing blanks are dropped).
// An at sign in the label becomes a blank and starts no capital.
Text capitalise_label(std::string_view label);
// The same into `display`, whose buffer is kept from one label to the next.
void capitalise_label_into(std::string_view label, std::string& display);

}  // namespace wosnet
