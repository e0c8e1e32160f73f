// The address-author links: each name of a C1 bracket list is looked up among
// the full names (af.dbf by au8.ntx) and, failing that, among the short names
// (au.dbf by au9.ntx, upper-case key), and every matching author row of the
// same document gives a row of csau.dbf.
//
// The import finds the same links from the names it keeps (LinkNames);
// AddressLinker walks the indexes over the written tables, as the rule reads,
// and is what the kept names are checked against.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/table_handle.h"

namespace wosnet {

// The names of a bracket text ("[Quorn, Alba B.; Varnish, Dora"), in order,
// each without leading blanks. A text without ";" gives one name.
std::vector<std::string> bracket_names(std::string_view bracket_text);

// The short-name key of a full name: without trailing blanks, in upper case,
// cut two characters after its first ", " (the first three characters when
// it has none). "Quorn, Alba B." gives "QUORN, AL".
std::string short_name_key(std::string_view name);

class AddressLinker {
 public:
  // Opens af.dbf and au.dbf and builds au8.ntx and au9.ntx; the links go
  // to `links` (csau.dbf, open), which must outlive the linker.
  AddressLinker(FileSystem& files, TableHandle& links);

  // Appends the links of one bracket text for the current document and the
  // given address number.
  void link(std::string_view bracket_text, const std::string& record_number, std::int64_t address_number);

 private:
  struct NameTable {
    TableHandle table;
    FieldRef name, record, author_number;
  };
  static NameTable indexed_names(FileSystem& files, std::string_view table_name, std::string_view index_name,
                                 std::string_view key_expression);
  // Walks the rows of the table that carry exactly `name` in index order,
  // from the current row on, and links those of the record number.
  void link_rows_named(NameTable& names, std::string_view name, std::string_view record_number,
                       std::int64_t address_number);
  void append_link(std::string_view record_number, const Number& author_number, std::int64_t address_number);

  TableHandle& links_;
  FieldRef link_record_{}, link_author_{}, link_address_{};
  NameTable full_names_;
  NameTable short_names_;
};

}  // namespace wosnet
