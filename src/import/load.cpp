// data2.txt into data.dbf: one row per line, the first three characters of
// the line as the tag FIELDN and the rest as DATA; a byte-order mark at the
// start of a line is passed over.
//
// The rows are those of an SDF append of data2.txt into DATA (210) and FIELDN
// (3) followed by the split of every row into tag and data; each row is
// written once, in blocks. The import takes the lines as the rewrite makes
// them, into its documents, and lays out the same rows beside them (see
// rewritten_documents.h); the load on its own reads data2.txt through a large
// buffer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/progress.h"
#include "import/document_import.h"
#include "import/import_files.h"
#include "import/import_steps.h"
#include "import/loaded_rows.h"
#include "import/rewritten_documents.h"
#include "import/rewritten_text.h"
#include "table/failure.h"
#include "table/file_io.h"
#include "table/output_file.h"
#include "table/quiet_thread.h"
#include "table/sdf_lines.h"
#include "table/table_handle.h"

namespace wosnet {

namespace {

// Lines are appended in blocks of about this many bytes of rows.
constexpr std::size_t kRowBlockBytes = std::size_t{1} << 20;

TableHandle open_emptied_loaded_table(FileSystem& files) {
  TableHandle loaded = TableHandle::open(files, kLoadedTable);
  loaded.empty_table();
  return loaded;
}

bool lines_on_own_threads(const FileSystem& files) { return files.reads_in_background() && processors_to_spare(); }

}  // namespace

void load_tagged_lines(FileSystem& files) {
  const File file = open_file_asking_retry(files, std::string(kRewrittenFile), false, false);
  SdfLineReader lines(file, kLoadedLineWidth);
  progress_total(lines.text_length());
  TableHandle loaded = open_emptied_loaded_table(files);
  const LoadedRowLayout layout = LoadedRowLayout::of(loaded);
  std::string rows;
  std::string line;
  while (lines.next(line)) {
    layout.add(rows, split_loaded_line(line));
    if (rows.size() >= kRowBlockBytes) {
      loaded.append_stored_rows(rows);
      rows.clear();
      progress_step(lines.consumed());
    }
  }
  loaded.append_stored_rows(rows);
  if (lines.failed()) raise_failure(Failure{FailureKind::read, std::string(kRewrittenFile), system_reason(lines.error_number())});
  loaded.close();
  release_all();
}

void load_and_import_documents(FileSystem& files) {
  RewrittenText text(files);
  DocumentImport import(files);
  TableHandle loaded = open_emptied_loaded_table(files);
  RewrittenDocuments documents(text, LoadedRowLayout::of(loaded), lines_on_own_threads(files));
  progress_total(text.input_size());
  DocumentBatch* batch = nullptr;
  do {
    batch = &documents.next();
    loaded.append_stored_rows(batch->rows);
    const std::optional<std::uint32_t> first_block = import.store_abstracts(batch->abstract_blocks);
    for (std::size_t document = 0; document < batch->completed; ++document) {
      import.import_document(batch->documents[document], batch->abstracts[document], first_block);
    }
    progress_step(batch->input_behind);
  } while (!batch->last);
  // What ended the lines early, then the close of data2.txt, and only then
  // the document that the end of the text completes.
  documents.report_failure();
  text.finish();
  if (batch->final_document) import.import_last_document(batch->documents[batch->completed]);
  import.finish_documents(loaded);
  in_phase("links", [&] { import.write_links(); });
  in_phase("categories", [&] { import.write_category_table(); });
  release_all();
}

}  // namespace wosnet
