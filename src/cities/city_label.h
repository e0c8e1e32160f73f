// City labels cut from address texts: the rule chain that turns an address
// and its country into "city, country" in lower case.
#pragma once

#include <string_view>

#include "table/value.h"

namespace wosnet {

// Width of COUNTRY in the address tables: a label is cut to it.
constexpr int kCityLabelWidth = 80;

// "UK" for a country that, upper-cased, begins with ENGLAND, SCOTLAND, WALES
// or NORTH IRELAND; otherwise the country unchanged.
Text fold_uk_country(std::string_view country);
// The same as a view: "UK" or `country` itself.
std::string_view folded_uk_country(std::string_view country);

// The lower-case city label of one address: the city name cut out of the
// address by the country-specific and general rules, ", ", the country
// (already folded), cut to 80 characters. The address is the CS text; both
// inputs may carry trailing blanks.
Text city_label(std::string_view address, std::string_view country);

}  // namespace wosnet
