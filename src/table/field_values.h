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

// A text into a C field of a row's bytes, cut or padded with blanks to the width.
void put_text_in_row(char* row, const dbf::FieldLayout& field, std::string_view text);
// A number into an N field of a row's bytes; false when it does not fit (the
// field then holds asterisks).
bool put_number_in_row(char* row, const dbf::FieldLayout& field, const Number& number);

}  // namespace wosnet
