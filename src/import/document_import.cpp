#include "import/document_import.h"

#include "console/console.h"
#include "console/progress.h"
#include "import/abstracts_text.h"
#include "import/document_parts.h"
#include "import/import_files.h"
#include "import/import_steps.h"
#include "table/table.h"

namespace wosnet {

struct DocumentImport::Parts {
  KeywordLists keywords;  // first: it reads au.dbf's structure before the lists hold it
  LinkNames link_names{kAuthorNameWidth};
  CoreRows core{link_names};
  AddressRows addresses{link_names};
  ReferenceRows references;
  AbstractLines abstracts;
};

DocumentImport::DocumentImport() : parts_(std::make_unique<Parts>()) {}

DocumentImport::~DocumentImport() = default;

void DocumentImport::import_document(DocumentLines& lines) {
  import_other_parts(lines, parts_->core.import(lines, ++sequence_));
}

void DocumentImport::import_document(DocumentLines& lines, const AbstractVersions& abstract,
                                     std::optional<std::uint32_t> first_block) {
  import_other_parts(lines, parts_->core.import(lines, ++sequence_, abstract, first_block));
}

std::optional<std::uint32_t> DocumentImport::store_abstract_versions(MemoBlocks& blocks) {
  return parts_->core.store_abstract_versions(blocks);
}

void DocumentImport::import_other_parts(DocumentLines& lines, const std::string& record) {
  parts_->addresses.import(lines, record);
  parts_->keywords.add_document(record, parts_->core.keyword_lists());
  parts_->abstracts.write(record, parts_->core.abstract());
  // Last: the references take the lines.
  parts_->references.import(lines, record);
}

void DocumentImport::finish_documents() {
  parts_->references.finish();
  close_all_tables();
  parts_->abstracts.finish();
}

void DocumentImport::write_links() { parts_->addresses.write_links(); }

void DocumentImport::write_category_table() { parts_->keywords.write_category_table(); }

void import_loaded_documents() {
  set_exclusive(true);
  select_area(kDataArea);
  open_table(kLoadedTable);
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
  import.finish_documents();
  import.write_links();
  import.write_category_table();
  release_all();
}

}  // namespace wosnet
