// data2.txt into data.dbf: one row per line, the first three characters of
// the line as the tag FIELDN and the rest as DATA; a byte-order mark at the
// start of a line is passed over.
//
// The rows are those of an SDF append of data2.txt into DATA (210) and FIELDN
// (3) followed by the split of every row into tag and data; each row is
// written once. The import reads the lines as the rewrite makes them; the
// load on its own reads data2.txt through a large buffer.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/progress.h"
#include "import/document_import.h"
#include "import/document_parts.h"
#include "import/import_files.h"
#include "import/import_steps.h"
#include "import/rewritten_text.h"
#include "table/failure.h"
#include "table/file_io.h"
#include "table/output_file.h"
#include "table/sdf_lines.h"
#include "table/table.h"

namespace wosnet {

namespace {

constexpr std::size_t kTagLength = 3;
// An SDF line fills DATA (210) first; the tag and the data come from those
// 210 characters.
constexpr std::size_t kLineWidth = 210;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The tag a loaded line keeps: its first three characters, but "EFP" (a line
// that reads EFPT ...) opens a document like "PT ".
std::string_view loaded_tag(std::string_view tag) { return tag == "EFP" ? std::string_view("PT ") : tag; }

// A line's text without the UTF-8 byte-order mark of a download: a download
// whose header lines were removed has the mark right before its first tag,
// and the mark is no part of that tag. Joined after a download that ends in
// "EF" without a line end, the mark follows the "EF", and the line then reads
// EFPT like any such joint.
void drop_byte_order_mark(std::string& line) {
  if (line.starts_with(kByteOrderMark)) {
    line.erase(0, kByteOrderMark.size());
  } else if (line.starts_with("EF") && std::string_view(line).substr(2).starts_with(kByteOrderMark)) {
    line.erase(2, kByteOrderMark.size());
  }
}

// Appends one data.dbf row per line of the rewritten text and hands each
// row, as stored, to `take_row` (which may select other areas; data.dbf's
// area is selected again after it). `progress` tells how far the lines have come.
template <class Progress, class TakeRow>
void load_rows(SdfLineReader& lines, Progress&& progress, TakeRow&& take_row) {
  select_area(kDataArea);
  open_table(kLoadedTable);
  empty_table();
  const FieldRef data = field_ref("data");
  const FieldRef tag = field_ref("fieldn");

  std::string line;
  while (lines.next(line)) {
    progress_step(progress());
    drop_byte_order_mark(line);
    const std::string_view text(line);
    const std::string_view line_tag = loaded_tag(text.substr(0, std::min(kTagLength, text.size())));
    const std::string_view line_data = text.substr(std::min(kTagLength, text.size()));
    append_row();
    write_field(tag, line_tag);
    write_field(data, line_data);
    take_row(line_tag, line_data);
  }
  if (lines.failed()) raise_failure(Failure{FailureKind::read, std::string(kRewrittenFile), system_reason(lines.error_number())});
}

}  // namespace

void load_tagged_lines() {
  const File file = open_file_asking_retry(std::string(kRewrittenFile), false, false);
  SdfLineReader lines(file, kLineWidth);
  progress_total(lines.text_length());
  load_rows(lines, [&] { return lines.consumed(); }, [](std::string_view, std::string_view) {});
  release_all();
}

void load_and_import_documents() {
  set_exclusive(true);
  RewrittenText text;
  DocumentImport import;
  DocumentGatherer documents;
  SdfLineReader lines(text, kLineWidth);
  progress_total(text.input_size());
  load_rows(lines, [&] { return text.input_behind(); }, [&](std::string_view tag, std::string_view data) {
    if (documents.add_row(tag, data)) {
      import.import_document(documents.lines());
      select_area(kDataArea);
    }
  });
  text.finish();
  if (documents.finish()) import.import_document(documents.lines());
  import.finish_documents();
  in_phase("links", [&] { import.write_links(); });
  in_phase("categories", [&] { import.write_category_table(); });
  release_all();
}

}  // namespace wosnet
