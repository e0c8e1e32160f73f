// The name, full-name and e-mail lists of a document: au.dbf, af.dbf and
// em.dbf, one row per line of the list, numbered from 1 within the list.
#pragma once

#include <string_view>

#include "import/tagged_lines.h"
#include "table/table.h"

namespace wosnet {

// A list table (au.dbf, af.dbf or em.dbf) open in its own work area.
struct ListTable {
  int area = 0;
  FieldRef record;  // NR
  FieldRef item;    // AU
  FieldRef number;  // AUNR
};

// Opens the table in the area, removes its rows and resolves its fields.
ListTable open_list_table(int area, std::string_view name);

// Reads the list whose tagged line is the current row of data.dbf (current
// area) into the table, one row per line, cut pieces included. Returns with
// data.dbf on the first row that is not a continuation line, current again.
void read_list(const TaggedLineFields& line, const ListTable& table, std::string_view record);

}  // namespace wosnet
