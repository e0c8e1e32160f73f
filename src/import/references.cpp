// The cited references of a document into cr.dbf.
#include <string>

#include "import/document_parts.h"
#include "import/import_files.h"
#include "import/references_text.h"
#include "table/value.h"
#include "import/tagged_rows.h"
#include "table/table.h"

namespace wosnet {

namespace {

// The text of one reference from the current row: all its cut pieces and a
// DOI number on the next line are joined. Leaves the current row on the last
// row it used, or on a row that begins the next document.
std::string read_reference_text(TaggedRows& rows) {
  std::string text = read_cut_line(rows);
  if (text.ends_with(", DOI") && !rows.starts_document()) {
    rows.next();
    if (!rows.starts_document()) {
      text += ' ';
      text += trim_both_view(rows.data());
    }
  }
  return text;
}

}  // namespace

ReferenceRows::ReferenceRows() {
  select_area(kReferenceArea);
  open_table(kReferenceTable);
  empty_table();
  record_ = field_ref("NR");
  reference_ = field_ref("CR");
  author_ = field_ref("RAU");
  year_ = field_ref("RPY");
  source_ = field_ref("JOURNALCR");
  doi_ = field_ref("DOI");
}

// Every reference goes to cr.dbf with every field final, so the table is
// written once; an empty reference gets no row at all.
void ReferenceRows::import(const DocumentLines& lines, const std::string& record_number) {
  select_area(kReferenceArea);
  auto read_reference = [&](TaggedRows& rows) {
    const std::string text = read_reference_text(rows);
    const CitedReference reference = parse_reference(text);
    if (sorts_after_blank(trim_right_view(reference.reference))) {
      append_row();
      write_field(record_, std::string_view(record_number));
      write_field(reference_, reference.reference);
      write_field(source_, reference.source);
      write_field(doi_, reference.doi);
      write_field(author_, reference.author);
      if (reference.has_year) write_field(year_, text_to_number(reference.year));
    }
    if (!rows.starts_document()) rows.next();
  };
  TaggedRows rows(lines);
  while (!rows.at_end() && !rows.starts_document()) {
    if (rows.tagged("CR ")) {
      read_reference(rows);
      while (rows.is_continuation() && !rows.at_end()) read_reference(rows);
    } else {
      rows.next();
    }
  }
}

}  // namespace wosnet
