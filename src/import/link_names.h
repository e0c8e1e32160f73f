// The author names kept for the address-author links while the import writes
// au.dbf and af.dbf, so that the links are found once every name is known
// without reading those tables back or indexing them. The links are those of
// the index walk (AddressLinker), row for row:
// - a bracket name is looked up among all full names in byte order, the key
//   padded with blanks to the field's width; the first that begins with it
//   decides: when it is the name itself, the document's own full names equal
//   to the name are linked, otherwise nothing;
// - a name no full name begins with falls back to its short-name key among
//   the upper-cased short names: the document's own short names equal to the
//   key are linked, up to the first row (of any document) whose upper-case
//   form is the key while its stored form is not.
// Only what the walk could find differently is looked up at the end: the
// names a document does not hold as a full name, and every name when a key
// holds a byte below the blank (which sorts a longer key before an equal one
// padded with blanks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "table/value.h"

namespace wosnet {

class LinkNames {
 public:
  // key_length: the width of the AU field, which is the length of the keys
  // the names are looked up by.
  explicit LinkNames(int key_length);

  // Before the author rows of each document.
  void start_document();
  // One row of af.dbf or au.dbf as stored: its AU field and its AUNR value.
  void add_full_name(std::string_view stored_name, std::int32_t author_number);
  void add_short_name(std::string_view stored_name, std::int32_t author_number);

  // Keeps one bracket name of the current document with what it may link;
  // the kept names take places 0, 1, 2, ... in the order they come.
  void keep_name(std::string_view name);

  // Once every document is in: the author numbers the kept name at `place`
  // links, in order.
  std::span<const std::int32_t> links_of(std::size_t place);

 private:
  // Names without their trailing blanks, in the order added, in one text.
  class NameList {
   public:
    void add(std::string_view name);
    void clear();
    std::size_t size() const { return ends_.size(); }
    std::string_view operator[](std::size_t i) const;

   private:
    std::string text_;
    std::vector<std::size_t> ends_;
  };
  struct DocumentName {
    std::size_t place;  // in document_names_
    std::int32_t author_number;
    std::int64_t row;  // short names: the row of au.dbf
  };
  struct KeptName {
    std::size_t first;  // in numbers_: the full-name links, then the short-name ones
    std::uint32_t full_count, short_count;
  };
  void add_document_name(std::vector<DocumentName>& names, std::string_view name, std::int32_t author_number,
                         std::int64_t row);
  // The places of a document list, sorted by text and then row.
  void sort_by_text(const std::vector<DocumentName>& names, std::vector<std::uint32_t>& order) const;
  // Appends the author numbers (and rows) of the names whose text is `text`, in row order.
  void append_equal(const std::vector<DocumentName>& names, const std::vector<std::uint32_t>& order,
                    std::string_view text);
  // Every distinct key in key order, made when first needed.
  const std::vector<std::string_view>& sorted_full_names();
  const std::vector<std::string_view>& sorted_short_names();
  // The first row of au.dbf whose upper-case form is `key` and whose stored
  // form is not; the largest row number when there is none.
  std::int64_t first_row_differing_in_case(std::string_view key);

  std::size_t key_length_;
  NameList full_names_, short_names_;  // every row of af.dbf and au.dbf
  bool full_names_below_blank_ = false;
  bool short_names_below_blank_ = false;
  std::vector<std::string_view> sorted_full_names_;
  std::vector<std::string> short_name_keys_;  // upper-cased, for sorted_short_names_
  std::vector<std::string_view> sorted_short_names_;
  // The short-name keys some document has a short name equal to, and the
  // first row differing in case of each, found once at the end.
  std::unordered_set<std::string, TextHash, std::equal_to<>> keys_with_short_links_;
  std::unordered_map<std::string, std::int64_t, TextHash, std::equal_to<>> first_rows_differing_in_case_;
  bool differing_rows_found_ = false;

  NameList document_names_;
  std::vector<DocumentName> document_full_names_, document_short_names_;
  std::vector<std::uint32_t> full_name_order_, short_name_order_;
  bool document_sorted_ = false;

  NameList kept_names_;  // as given, trailing blanks too: they count in the search
  std::vector<KeptName> kept_;
  std::vector<std::int32_t> numbers_;
  std::vector<std::int64_t> rows_;  // beside numbers_
};

}  // namespace wosnet
