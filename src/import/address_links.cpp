#include "import/address_links.h"

#include "import/import_files.h"
#include "table/value.h"

namespace wosnet {

AddressLinker::AddressLinker() {
  select_area(kLinkArea);
  link_record_ = field_ref("NR");
  link_author_ = field_ref("AFNR");
  link_address_ = field_ref("CSNR");

  select_area(kFullNameArea);
  open_table(kFullNameTable);
  create_index(kFullNameIndex, "au");
  full_names_ = {kFullNameArea, field_ref("AU"), field_ref("NR"), field_ref("AUNR")};

  select_area(kShortNameArea);
  open_table(kAuthorTable);
  create_index(kShortNameIndex, "upper(au)");
  short_names_ = {kShortNameArea, field_ref("AU"), field_ref("NR"), field_ref("AUNR")};
}

void AddressLinker::link(std::string_view bracket_text, const std::string& record_number,
                         std::int64_t address_number) {
  const std::string_view record = trim_right_view(record_number);
  for (const std::string& name : bracket_names(bracket_text)) {
    select_area(full_names_.area);
    if (seek_key(name)) {
      // Found: a name that only begins a longer full name stops the walk at
      // once and does not fall back to the short names.
      link_rows_named(full_names_, name, record, address_number);
    } else {
      const std::string key = short_name_key(name);
      select_area(short_names_.area);
      seek_key(key);
      link_rows_named(short_names_, key, record, address_number);
    }
  }
}

void AddressLinker::append_link(std::string_view record_number, const Number& author_number,
                                std::int64_t address_number) {
  select_area(kLinkArea);
  append_row();
  write_field(link_record_, record_number);
  write_field(link_author_, author_number);
  write_field(link_address_, integer_number(address_number));
}

void AddressLinker::link_rows_named(const NameTable& table, std::string_view name, std::string_view record_number,
                                    std::int64_t address_number) {
  const std::string_view wanted = trim_right_view(name);
  select_area(table.area);
  while (!at_end()) {
    const Text stored_name = read_text(table.name);
    if (trim_right_view(stored_name) != wanted) break;
    const Text stored_record = read_text(table.record);
    if (trim_right_view(stored_record) == record_number) {
      append_link(record_number, read_number(table.author_number), address_number);
      select_area(table.area);
    }
    skip_rows(1);
  }
}

}  // namespace wosnet
