// The addresses of a document: one cs.dbf row per C1 address and per
// reprint address that does not repeat a C1 address of the document, each
// with its country; the bracket lists are kept for the address-author links,
// which are written once every name is known.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/progress.h"
#include "import/address_links.h"
#include "import/addresses_text.h"
#include "import/document_parts.h"
#include "import/import_files.h"
#include "import/import_schemas.h"
#include "table/value.h"
#include "import/tagged_rows.h"
#include "table/table_handle.h"

namespace wosnet {

namespace {

constexpr auto kAddressWidth = static_cast<std::size_t>(field_width(kAddressFields, "cs"));
constexpr auto kCountryWidth = static_cast<std::size_t>(field_width(kAddressFields, "country"));

std::string stored(std::string_view text, std::size_t width) {
  std::string field(text.substr(0, std::min(width, text.size())));
  field.resize(width, ' ');
  return field;
}

// Reads one C1 address from the current row, joining its cut pieces, and
// hands a bracket list to `link`. Leaves the current row on the last row it
// used, or on the row after the cut pieces that it did not join.
template <class Link>
std::string read_address(TaggedRows& rows, const Link& link, std::int64_t number) {
  if (!contains("[", trim_right_view(rows.data()))) return std::string(trim_left_view(read_cut_line(rows)));

  std::string text(trim_right_view(rows.data()));
  if (contains("|||", text)) {
    rows.next();
    while (contains("|||", rows.data()) && rows.is_continuation() && !rows.at_end()) {
      text += trim_right_view(rows.data());
      rows.next();
    }
    if (!contains("[", rows.data()) && rows.is_continuation()) text += trim_right_view(rows.data());
    text = replace_all(text, "|||", "");
  }
  BracketedAddress split = split_bracket_list(text);
  link(split.bracket_text, number);
  return std::move(split.address);
}

// Whether a line of the C1 field that begins at the current row holds a
// bracket list; the walk itself does not move.
bool holds_bracket_list(TaggedRows rows) {
  do {
    if (contains("[", rows.data())) return true;
    rows.next();
  } while (rows.is_continuation() && !rows.at_end());
  return false;
}

// Past the rows of the address just read; an "RP " row it stopped on is
// read next.
void move_past_address(TaggedRows& rows) {
  if (!rows.tagged("RP ") && !rows.starts_document()) rows.next();
}

// The RP text with its continuation lines; leaves the current row on the
// first row after them.
std::string read_reprint_address(TaggedRows& rows) {
  std::string text(trim_right_view(rows.data()));
  rows.next();
  while (rows.tag().starts_with("  ") && !rows.at_end()) {
    if (!text.ends_with("|||")) text += ' ';
    text += trim_right_view(rows.data());
    rows.next();
  }
  return reduce_reprint_address(text);
}

}  // namespace

AddressRows::AddressRows(FileSystem& files, LinkNames& link_names)
    : files_(files), link_names_(link_names), addresses_(TableHandle::open(files, kAddressTable)) {
  addresses_.empty_table();
  record_ = addresses_.field_ref("NR");
  number_ = addresses_.field_ref("CSNR");
  address_ = addresses_.field_ref("CS");
  country_ = addresses_.field_ref("COUNTRY");
}

// The document's addresses in the order of its rows, each with its country
// settled at once (it depends on the row's own address only); then the rows
// without an address and the reprint rows that repeat a C1 address of the
// document are left out, and the others written.
void AddressRows::import(const DocumentLines& lines, const std::string& record_number) {
  pending_.clear();
  documents_.push_back({record_number, links_.size()});
  auto add = [&](std::int64_t number, std::string_view address) {
    SettledAddress settled = settle_address(address);
    pending_.push_back({number, std::move(settled.cs), std::move(settled.country)});
  };
  auto link = [&](std::string_view bracket_text, std::int64_t number) {
    const std::vector<std::string> names = bracket_names(bracket_text);
    for (const std::string& name : names) link_names_.keep_name(name);
    links_.push_back({number, names.size()});
  };

  // The numbers go on over every C1 tag of the document: an export that
  // gives each address a tag of its own still numbers them 1, 2, ...
  std::int64_t number = 0;
  TaggedRows rows(lines);
  while (!rows.at_end() && !rows.starts_document()) {
    if (rows.tagged("C1 ")) {
      // Without bracket lists a line may be a wrapped piece of the address
      // before it; with them, each line begins an address.
      const bool may_wrap = !holds_bracket_list(rows);
      number = next_address_number(number);
      std::string address = read_address(rows, link, number);
      move_past_address(rows);
      while (rows.is_continuation() && !rows.at_end()) {
        const std::int64_t next = next_address_number(number);
        std::string line = read_address(rows, link, next);
        move_past_address(rows);
        if (may_wrap && continues_address(address, line)) {
          address += ' ';
          address += line;
        } else {
          add(number, address);
          number = next;
          address = std::move(line);
        }
      }
      add(number, address);
    } else if (rows.tagged("RP ")) {
      const std::string address = read_reprint_address(rows);
      if (sorts_after_blank(trim_right_view(address))) add(kReprintAddressNumber, address);
    } else {
      rows.next();
    }
  }
  if (pending_.empty()) return;

  std::vector<DocumentAddress> group;
  group.reserve(pending_.size());
  for (const PendingAddress& address : pending_) {
    group.push_back({address.number, stored(address.cs, kAddressWidth), stored(address.country, kCountryWidth)});
  }
  const std::vector<bool> repeated = repeated_reprint_rows(group);
  for (std::size_t i = 0; i < group.size(); ++i) {
    if (repeated[i] || !sorts_after_blank(trim_right_view(group[i].cs))) continue;
    addresses_.append_row();
    addresses_.write_field(record_, std::string_view(record_number));
    addresses_.write_field(number_, integer_number(pending_[i].number));
    addresses_.write_field(address_, std::string_view(pending_[i].cs));
    addresses_.write_field(country_, std::string_view(pending_[i].country));
  }
}

void AddressRows::close() { addresses_.close(); }

void AddressRows::write_links() {
  TableHandle links = TableHandle::open(files_, kLinkTable);
  links.empty_table();
  const FieldRef record = links.field_ref("NR");
  const FieldRef author = links.field_ref("AFNR");
  const FieldRef address = links.field_ref("CSNR");
  progress_total(static_cast<std::int64_t>(documents_.size()));
  std::size_t kept_name = 0;
  for (std::size_t d = 0; d < documents_.size(); ++d) {
    progress_step(static_cast<std::int64_t>(d) + 1);
    const Document& document = documents_[d];
    const std::string_view record_number = trim_right_view(document.record);
    const std::size_t end = d + 1 < documents_.size() ? documents_[d + 1].first_link : links_.size();
    for (std::size_t i = document.first_link; i < end; ++i) {
      const Link& link = links_[i];
      for (std::size_t n = 0; n < link.names; ++n) {
        for (const std::int32_t author_number : link_names_.links_of(kept_name++)) {
          links.append_row();
          links.write_field(record, record_number);
          links.write_field(author, integer_number(author_number));
          links.write_field(address, integer_number(link.address_number));
        }
      }
    }
  }
  links.close();
}

}  // namespace wosnet
