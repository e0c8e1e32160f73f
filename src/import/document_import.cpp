#include "import/document_import.h"

#include "app/console.h"
#include "app/progress.h"
#include "import/document_parts.h"
#include "import/import_steps.h"
#include "table/table.h"

namespace wosnet {

struct DocumentImport::Parts {
  CoreRows core;
  AddressRows addresses;
  ReferenceRows references;
};

DocumentImport::DocumentImport() : parts_(std::make_unique<Parts>()) {}

DocumentImport::~DocumentImport() = default;

void DocumentImport::import_document(const DocumentLines& lines) {
  const std::string& record = parts_->core.import(lines, ++sequence_);
  parts_->addresses.import(lines, record);
  parts_->references.import(lines, record);
}

void DocumentImport::finish() {
  close_all_tables();
  parts_->addresses.write_links();
}

void import_loaded_documents() {
  set_exclusive(true);
  select_area(kDataArea);
  open_table("data.dbf");
  const FieldRef tag = field_ref("fieldn");
  const FieldRef data = field_ref("data");
  DocumentImport import;
  DocumentGatherer documents;
  select_area(kDataArea);
  progress_total(row_count());
  auto import_document = [&] {
    progress_step(documents.lines().first_row);
    import.import_document(documents.lines());
  };
  for (go_top(); !at_end(); skip_rows(1)) {
    if (documents.add_row(read_text(tag), read_text(data))) {
      import_document();
      select_area(kDataArea);
    }
  }
  if (documents.finish()) import_document();
  import.finish();
  release_all();
}

}  // namespace wosnet
