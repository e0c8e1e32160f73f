// The parts of the document import, one per group of tables; each holds its
// tables open and keeps their fields.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/abstract_memo.h"
#include "import/field_join.h"
#include "import/import_files.h"
#include "import/link_names.h"
#include "import/tagged_rows.h"
#include "table/table_handle.h"

namespace wosnet {

// de.dbf and id.dbf, held open while the documents are imported, and the
// stored WC fields kept for wc.dbf.
class KeywordLists {
 public:
  static constexpr std::size_t kLists = 3;  // DE, ID, WC
  // Makes de.dbf and id.dbf anew and opens them; au.dbf must not be open.
  explicit KeywordLists(FileSystem& files);
  // The rows of the document's DE and ID items; its WC is kept.
  void add_document(std::string_view record_number, const std::array<std::string_view, kLists>& stored_lists);
  // After the last document: closes de.dbf and id.dbf.
  void close();
  // Then, with au.dbf closed: wc.dbf from the kept WC fields, closed again.
  void write_category_table();

 private:
  struct ItemFields {
    FieldRef record, item, position;
  };
  // The list field as core.dbf stores it, into field_.
  void stored_field(std::string_view value);

  FileSystem& files_;
  std::array<TableHandle, 2> streamed_tables_;
  std::array<ItemFields, 2> streamed_{};
  std::string field_;
  std::string categories_;
  std::vector<std::size_t> category_ends_;
};

// core.dbf and the author, full-name and e-mail lists (au.dbf, af.dbf, em.dbf);
// the author and full names go to `link_names` as well.
class CoreRows {
 public:
  CoreRows(FileSystem& files, LinkNames& link_names);
  // The AB texts of the documents to come, laid out beforehand: stored in
  // core.dbt at once. Returns the block they start at, for import.
  std::optional<std::uint32_t> store_abstracts(MemoBlocks& blocks);
  // Appends the document's core.dbf row: the single-line tags, the record
  // number, the text fields joined over their continuation lines (the memo
  // AB gets the whole joined value, once: `abstract`, stored from
  // `first_block` on), the list rows, and the own reference key from the
  // first author and the stored PY, J9, VL and BP. Returns the record number as stored.
  const std::string& import(const DocumentLines& lines, std::int64_t sequence, const LaidOutAbstract& abstract,
                            std::optional<std::uint32_t> first_block);
  // As above, laying out and storing the document's AB text first.
  const std::string& import(const DocumentLines& lines, std::int64_t sequence);
  // After import: the AB text as the memo gives it back (empty without one),
  // and the stored DE, ID and WC fields.
  std::string_view abstract() const;
  std::array<std::string_view, KeywordLists::kLists> keyword_lists() const;
  // After the last document: closes core.dbf, au.dbf, af.dbf and em.dbf.
  void close();

  struct List {
    TableHandle table;
    FieldRef record, item, number;
  };

 private:
  void read_text_fields_and_lists(TaggedRows& rows);
  void read_text_field(TaggedRows& rows, std::size_t index);
  // The list of au.dbf, af.dbf and em.dbf at that position.
  void read_list(TaggedRows& rows, std::size_t list_index);

  LinkNames& link_names_;
  TableHandle core_;
  // For a document whose AB text was not laid out before.
  AbstractLayout abstract_layout_;
  MemoBlocks own_blocks_;
  LaidOutAbstract own_abstract_;
  FieldJoin join_;  // kept, with its buffer, from one field to the next
  std::vector<FieldRef> single_line_fields_;
  std::vector<FieldRef> text_fields_;
  FieldRef record_field_{}, own_key_field_{};
  std::array<List, 3> lists_{};
  std::string record_;
  std::string first_author_;  // as au.dbf stores it; empty without an author
  std::string abstract_;      // the AB value stored
  std::array<std::string, KeywordLists::kLists> keyword_lists_;  // the last DE, ID, WC values stored
};

// cs.dbf, and the bracket lists of the address-author links, whose names
// `link_names` keeps with what each may link.
class AddressRows {
 public:
  AddressRows(FileSystem& files, LinkNames& link_names);
  // After CoreRows has taken the document's author rows.
  void import(const DocumentLines& lines, const std::string& record_number);
  // After the last document: closes cs.dbf.
  void close();
  // Then, once every document is in: writes csau.dbf and closes it.
  void write_links();

  struct PendingAddress {
    std::int64_t number;
    std::string cs, country;
  };

 private:
  // A bracket list: its address and how many names it kept in link_names_.
  struct Link {
    std::int64_t address_number;
    std::size_t names;
  };
  struct Document {
    std::string record;
    std::size_t first_link;
  };

  FileSystem& files_;
  LinkNames& link_names_;
  TableHandle addresses_;
  FieldRef record_{}, number_{}, address_{}, country_{};
  std::vector<PendingAddress> pending_;
  std::vector<Document> documents_;
  std::vector<Link> links_;
};

// cr.dbf. The rows of a document's references are laid out on a thread of
// their own while the other tables take the documents after it; they reach
// cr.dbf in document order, a batch of documents at a time.
class ReferenceRows {
 public:
  explicit ReferenceRows(FileSystem& files);
  ~ReferenceRows();
  ReferenceRows(const ReferenceRows&) = delete;
  ReferenceRows& operator=(const ReferenceRows&) = delete;

  // Takes the document's lines for its reference rows: `lines` is left
  // holding an earlier document's buffer, cleared, to be filled next.
  // Appends the rows of earlier documents once they are laid out.
  void import(DocumentLines& lines, const std::string& record_number);
  // Appends the rows of every document taken.
  void finish();
  // Then closes cr.dbf.
  void close();

 private:
  class Maker;
  TableHandle references_;  // outlives the maker, which appends to it
  std::unique_ptr<Maker> maker_;
};

}  // namespace wosnet
