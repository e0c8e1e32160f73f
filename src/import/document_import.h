// The import of the documents: core.dbf, au.dbf, af.dbf, em.dbf, cs.dbf,
// cr.dbf and the abstract lines of temp.txt and abstract.txt filled one
// document at a time from its lines held in memory, each as data.dbf stores
// it; de.dbf and id.dbf as well; then csau.dbf and wc.dbf from what the walk kept.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "import/abstract_memo.h"
#include "import/tagged_rows.h"

namespace wosnet {

class FileSystem;
class TableHandle;

class DocumentImport {
 public:
  // Makes de.dbf and id.dbf and opens them with core.dbf, au.dbf, af.dbf,
  // em.dbf, cs.dbf and cr.dbf (created before), every one emptied, through
  // `files`; temp.txt and abstract.txt are made anew.
  explicit DocumentImport(FileSystem& files);
  ~DocumentImport();
  DocumentImport(const DocumentImport&) = delete;
  DocumentImport& operator=(const DocumentImport&) = delete;

  // The rows of every table for the next document: the core.dbf row (its
  // single-line tags, joined text fields and own reference key), its author,
  // full-name and e-mail lists, its addresses (a reprint address that
  // repeats a C1 address of the document is left out), its references and
  // its abstract line, its DE and ID items; its WC is kept for wc.dbf.
  // The references are laid out on another thread, which takes the lines:
  // `lines` is left cleared, holding an earlier document's buffer.
  void import_document(DocumentLines& lines);
  // As above, for a document whose AB text was laid out beforehand and
  // stored from `first_block` on (store_abstracts).
  void import_document(DocumentLines& lines, const LaidOutAbstract& abstract, std::optional<std::uint32_t> first_block);
  // The document that the end of the rows closes, imported as the first
  // import_document does. A record that the end of data.txt cuts off (no ER
  // line: the download ends within it) is kept as it stands, and a run
  // remark names it.
  void import_last_document(DocumentLines& lines);
  // Stores the AB texts of documents to come in core.dbt at once; returns
  // where their first block went. `blocks` is left empty.
  std::optional<std::uint32_t> store_abstracts(MemoBlocks& blocks);

  // After the last document: appends the last reference rows, then closes
  // the tables, `source` (the table the documents came from or whose rows
  // were laid out beside them), temp.txt and abstract.txt.
  void finish_documents(TableHandle& source);
  // Then the address-author links into csau.dbf, which need the author
  // names of every document (kept as the documents came), and the category
  // table wc.dbf (each step leaves every table closed).
  void write_links();
  void write_category_table();

 private:
  struct Parts;
  // After the core.dbf row that gave `record`.
  void import_other_parts(DocumentLines& lines, const std::string& record);

  std::unique_ptr<Parts> parts_;
  std::int64_t sequence_ = 0;
};

}  // namespace wosnet
