// Field contents and values: how a stored numeric text reads as a number and
// how a number is written into a numeric field.
#pragma once

#include <string>
#include <string_view>

#include "table/dbf_format.h"
#include "table/value.h"

namespace wosnet {

// The number a numeric field's stored text holds, with the field's display
// attributes (blanks read as 0).
Number number_from_stored(std::string_view stored, const dbf::FieldLayout& field);
// The text a number is stored as in a numeric field; all asterisks when it does not fit.
std::string stored_number_text(const Number& number, const dbf::FieldLayout& field);

}  // namespace wosnet
