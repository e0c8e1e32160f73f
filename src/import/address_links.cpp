#include "import/address_links.h"

#include <utility>

#include "import/import_files.h"
#include "table/value.h"

namespace wosnet {

AddressLinker::NameTable AddressLinker::indexed_names(FileSystem& files, std::string_view table_name,
                                                      std::string_view index_name, std::string_view key_expression) {
  TableHandle table = TableHandle::open(files, table_name);
  table.create_index(index_name, key_expression);
  const FieldRef name = table.field_ref("AU");
  const FieldRef record = table.field_ref("NR");
  const FieldRef author_number = table.field_ref("AUNR");
  return {std::move(table), name, record, author_number};
}

AddressLinker::AddressLinker(FileSystem& files, TableHandle& links)
    : links_(links),
      link_record_(links.field_ref("NR")),
      link_author_(links.field_ref("AFNR")),
      link_address_(links.field_ref("CSNR")),
      full_names_(indexed_names(files, kFullNameTable, kFullNameIndex, "au")),
      short_names_(indexed_names(files, kAuthorTable, kShortNameIndex, "upper(au)")) {}

void AddressLinker::link(std::string_view bracket_text, const std::string& record_number,
                         std::int64_t address_number) {
  const std::string_view record = trim_right_view(record_number);
  for (const std::string& name : bracket_names(bracket_text)) {
    if (full_names_.table.seek_key(name)) {
      // Found: a name that only begins a longer full name stops the walk at
      // once and does not fall back to the short names.
      link_rows_named(full_names_, name, record, address_number);
    } else {
      const std::string key = short_name_key(name);
      short_names_.table.seek_key(key);
      link_rows_named(short_names_, key, record, address_number);
    }
  }
}

void AddressLinker::append_link(std::string_view record_number, const Number& author_number,
                                std::int64_t address_number) {
  links_.append_row();
  links_.write_field(link_record_, record_number);
  links_.write_field(link_author_, author_number);
  links_.write_field(link_address_, integer_number(address_number));
}

void AddressLinker::link_rows_named(NameTable& names, std::string_view name, std::string_view record_number,
                                    std::int64_t address_number) {
  const std::string_view wanted = trim_right_view(name);
  TableHandle& table = names.table;
  while (!table.at_end()) {
    const Text stored_name = table.read_text(names.name);
    if (trim_right_view(stored_name) != wanted) break;
    const Text stored_record = table.read_text(names.record);
    if (trim_right_view(stored_record) == record_number) {
      append_link(record_number, table.read_number(names.author_number), address_number);
    }
    table.skip_rows(1);
  }
}

}  // namespace wosnet
