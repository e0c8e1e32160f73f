// The cited-reference pass (cr.dbf) and the own reference key of every
// document (the CR field of core.dbf).
#include <string>

#include "app/progress.h"
#include "import/import_steps.h"
#include "import/references_text.h"
#include "import/row_text.h"
#include "import/tagged_rows.h"
#include "table/table.h"

namespace wosnet {

namespace rt = row_text;

namespace {

constexpr int kDataArea = 1;
constexpr int kCoreArea = 2;
constexpr int kAuthorArea = 3;
constexpr int kReferenceArea = 6;

struct ReferenceFields {
  FieldRef record, reference, author, year, source, doi;
};

// The text of one reference from the current row: all its cut pieces and a
// DOI number on the next line are joined. Leaves the current row on the last
// row it used, or on a row that begins the next document.
std::string read_reference_text(TaggedRows& rows) {
  std::string text = read_cut_line(rows);
  if (rt::ends_with(text, ", DOI") && !rows.starts_document()) {
    rows.next();
    if (!rows.starts_document()) {
      text += ' ';
      text += rt::trim_both(rows.data());
    }
  }
  return text;
}

// Streams the reference into cr.dbf with every field final, so the table is
// written once; an empty reference gets no row at all.
void store_reference(const ReferenceFields& fields, const std::string& record_number, std::string_view text) {
  const CitedReference reference = parse_reference(text);
  if (!rt::sorts_after_blank(rt::trim_right(reference.reference))) return;
  select_area(kReferenceArea);
  append_row();
  write_field(fields.record, std::string_view(record_number));
  write_field(fields.reference, std::string_view(reference.reference));
  write_field(fields.source, std::string_view(reference.source));
  write_field(fields.doi, std::string_view(reference.doi));
  write_field(fields.author, std::string_view(reference.author));
  if (reference.has_year) write_field(fields.year, text_to_number(reference.year));
}

void read_reference(TaggedRows& rows, const ReferenceFields& fields, const std::string& record_number) {
  const std::string text = read_reference_text(rows);
  store_reference(fields, record_number, text);
  if (!rows.starts_document()) rows.next();
}

}  // namespace

void cited_reference_pass() {
  set_exclusive(true);
  select_area(kDataArea);
  open_table("data.dbf");
  select_area(kCoreArea);
  open_table("core.dbf");
  select_area(kReferenceArea);
  open_table("cr.dbf");
  empty_table();
  const ReferenceFields fields{field_ref("NR"),        field_ref("CR"),  field_ref("RAU"),
                               field_ref("RPY"),       field_ref("JOURNALCR"), field_ref("DOI")};

  select_area(kDataArea);
  progress_total(row_count());
  TaggedRows rows(kDataArea);
  if (rows.enter_first_document()) {
    DocumentRows documents(kCoreArea);
    while (!rows.at_end()) {
      progress_step(rows.row());
      if (rows.tagged("PT ")) {
        documents.next();
        rows.next();
      } else if (rows.tagged("CR ")) {
        read_reference(rows, fields, documents.record_number());
        while (rows.is_continuation() && !rows.at_end()) read_reference(rows, fields, documents.record_number());
      } else {
        rows.next();
      }
    }
  }
  close_all_tables();
}

void own_reference_keys() {
  set_exclusive(true);
  select_area(kAuthorArea);
  open_table("au.dbf");
  create_index("nr.ntx", "nr");
  const FieldRef author_record = field_ref("NR");
  const FieldRef author_name = field_ref("AU");
  const FieldRef author_number = field_ref("AUNR");

  select_area(kCoreArea);
  open_table("core.dbf");
  const FieldRef record = field_ref("NR");
  const FieldRef year = field_ref("PY");
  const FieldRef source = field_ref("J9");
  const FieldRef volume = field_ref("VL");
  const FieldRef first_page = field_ref("BP");
  const FieldRef key = field_ref("CR");

  progress_total(row_count());
  for (go_top(); !at_end(); skip_rows(1)) {
    progress_step(row_number());
    const Text record_number = read_text(record);
    Text first_author;
    select_area(kAuthorArea);
    seek_key(record_number);
    // Rows of other documents never follow: the search text has the key's
    // full length, so only equal record numbers are walked.
    for (; !at_end() && read_text(author_record) == record_number; skip_rows(1)) {
      if (read_number(author_number).as_double() == 1) first_author = read_text(author_name);
    }
    select_area(kCoreArea);
    const std::string own_key = own_reference_key(first_author, read_text(year), read_text(source),
                                                  read_text(volume), read_text(first_page));
    write_field(key, std::string_view(own_key));
  }
  close_all_tables();
}

}  // namespace wosnet
