// The address pass: one cs.dbf row per C1 address and per reprint address
// that does not repeat a C1 address of its document, each with its country;
// the bracket lists go to the address-author links.
#include <string>
#include <utility>
#include <vector>

#include "app/console.h"
#include "app/progress.h"
#include "import/address_links.h"
#include "import/addresses_text.h"
#include "import/import_steps.h"
#include "import/row_text.h"
#include "import/tagged_rows.h"
#include "table/table.h"

namespace wosnet {

namespace rt = row_text;

namespace {

constexpr int kDataArea = 1;
constexpr int kCoreArea = 2;
constexpr int kAddressArea = 5;
constexpr std::int64_t kReprintNumber = 999;
// Up to this many documents every record number is a document's own; beyond,
// the 8-character field makes later documents repeat earlier numbers.
constexpr std::int64_t kLastUniqueRecordNumber = 9999999;

struct AddressFields {
  FieldRef record, number, address, country;
};

AddressFields resolve_address_fields() {
  select_area(kAddressArea);
  return {field_ref("NR"), field_ref("CSNR"), field_ref("CS"), field_ref("COUNTRY")};
}

// Appends a cs.dbf row; the country is settled at once, as it depends on the
// row's own address only.
void append_address(const AddressFields& fields, const std::string& record_number, std::int64_t number,
                    std::string_view address) {
  const SettledAddress settled = settle_address(address);
  select_area(kAddressArea);
  append_row();
  write_field(fields.record, std::string_view(record_number));
  write_field(fields.number, integer_number(number));
  write_field(fields.address, std::string_view(settled.cs));
  write_field(fields.country, std::string_view(settled.country));
}

// Reads one C1 address from the current row, joining its cut pieces, and
// hands a bracket list to the linker. Leaves the current row on the last row
// it used, or on the row after the cut pieces that it did not join.
std::string read_address(TaggedRows& rows, AddressLinker& linker, const std::string& record_number,
                         std::int64_t number) {
  if (!rt::contains("[", rt::trim_right(rows.data()))) return std::string(rt::trim_left(read_cut_line(rows)));

  std::string text(rt::trim_right(rows.data()));
  if (rt::contains("|||", text)) {
    rows.next();
    while (rt::contains("|||", rows.data()) && rows.is_continuation() && !rows.at_end()) {
      text += rt::trim_right(rows.data());
      rows.next();
    }
    if (!rt::contains("[", rows.data()) && rows.is_continuation()) text += rt::trim_right(rows.data());
    text = rt::remove_all(text, "|||");
  }
  BracketedAddress split = split_bracket_list(text);
  linker.link(split.bracket_text, record_number, number);
  return std::move(split.address);
}

void read_address_list(TaggedRows& rows, AddressLinker& linker, const AddressFields& fields,
                       const std::string& record_number) {
  std::int64_t number = 1;
  append_address(fields, record_number, number, read_address(rows, linker, record_number, number));
  if (!rows.tagged("RP ") && !rows.starts_document()) rows.next();
  while (rows.is_continuation() && !rows.at_end()) {
    ++number;
    append_address(fields, record_number, number, read_address(rows, linker, record_number, number));
    if (!rows.tagged("RP ") && !rows.starts_document()) rows.next();
  }
}

// The RP text with its continuation lines; leaves the current row on the
// first row after them.
void read_reprint_address(TaggedRows& rows, const AddressFields& fields, const std::string& record_number) {
  std::string text(rt::trim_right(rows.data()));
  rows.next();
  while (rows.tag().starts_with("  ") && !rows.at_end()) {
    if (!rt::ends_with(text, "|||")) text += ' ';
    text += rt::trim_right(rows.data());
    rows.next();
  }
  const std::string address = reduce_reprint_address(text);
  if (rt::sorts_after_blank(rt::trim_right(address))) append_address(fields, record_number, kReprintNumber, address);
}

void walk_documents(AddressLinker& linker, const AddressFields& fields) {
  select_area(kDataArea);
  progress_total(row_count());
  TaggedRows rows(kDataArea);
  if (!rows.enter_first_document()) return;
  DocumentRows documents(kCoreArea);
  linker.enter_document(documents.record_number());
  while (!rows.at_end()) {
    progress_step(rows.row());
    if (rows.tagged("PT ")) {
      documents.next();
      linker.enter_document(documents.record_number());
      rows.next();
    } else if (rows.tagged("C1 ")) {
      read_address_list(rows, linker, fields, documents.record_number());
    } else if (rows.tagged("RP ")) {
      read_reprint_address(rows, fields, documents.record_number());
    } else {
      rows.next();
    }
  }
}

// Marks the reprint rows that repeat a C1 address of their document, and
// every row without an address, then packs. Documents are taken as the runs of
// equal record numbers in nr.ntx order. When every document has a record
// number of its own, its rows lie together in the order they were appended,
// which is their order in nr.ntx too: the table is then read in physical
// order, which gives the same runs without reading rows at random.
void drop_repeated_reprints(const AddressFields& fields, bool record_numbers_unique) {
  select_area(kAddressArea);
  create_index("nr.ntx", "nr");
  if (record_numbers_unique) clear_indexes();
  std::vector<std::int64_t> rows_to_drop;
  std::vector<DocumentAddress> group;
  std::vector<std::int64_t> group_rows;
  std::string group_record;
  progress_total(row_count());
  std::int64_t rows_read = 0;  // in index order when the index stays: row numbers would jump
  auto settle_group = [&] {
    const std::vector<bool> repeated = repeated_reprint_rows(group);
    for (std::size_t i = 0; i < group.size(); ++i) {
      if (repeated[i]) rows_to_drop.push_back(group_rows[i]);
    }
    group.clear();
    group_rows.clear();
  };
  for (go_top(); !at_end(); skip_rows(1)) {
    progress_step(++rows_read);
    Text record = read_text(fields.record);
    if (record != group_record) {
      settle_group();
      group_record = std::move(record);
    }
    DocumentAddress row{static_cast<std::int64_t>(read_number(fields.number).as_double()), read_text(fields.address),
                        read_text(fields.country)};
    if (!rt::sorts_after_blank(rt::trim_right(row.cs))) rows_to_drop.push_back(row_number());
    group.push_back(std::move(row));
    group_rows.push_back(row_number());
  }
  settle_group();
  for (const std::int64_t row : rows_to_drop) {
    go_to_row(row);
    mark_deleted();
  }
  pack_table();
}

}  // namespace

void address_pass() {
  set_exclusive(true);
  select_area(kDataArea);
  open_table("data.dbf");
  select_area(kCoreArea);
  open_table("core.dbf");
  select_area(kAddressArea);
  open_table("cs.dbf");
  empty_table();
  select_area(kLinkArea);
  open_table("csau.dbf");
  empty_table();
  const AddressFields fields = resolve_address_fields();
  select_area(kCoreArea);
  const bool record_numbers_unique = row_count() <= kLastUniqueRecordNumber;
  AddressLinker linker = in_phase("name indexes", [&] {
    return AddressLinker(record_numbers_unique ? FullNameLinks::document_rows : FullNameLinks::walk_name_rows);
  });

  in_phase("addresses and links", [&] { walk_documents(linker, fields); });
  in_phase("repeated reprints", [&] { drop_repeated_reprints(fields, record_numbers_unique); });
  release_all();
}

}  // namespace wosnet
