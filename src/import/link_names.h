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
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

  // Keeps what one bracket name of the current document may link, in the
  // order the names come; returns its place among the kept names.
  std::size_t keep_name(std::string_view name);

  // Once every document is in: the author numbers the kept name at `place`
  // links, in order. `name` is the same name again.
  std::span<const std::int32_t> links_of(std::size_t place, std::string_view name);

 private:
  struct DocumentName {
    std::size_t text_start, text_length;
    std::int32_t author_number;
    std::int64_t row;  // short names: the row of au.dbf
  };
  struct KeptName {
    std::size_t first;  // in numbers_: the full-name links, then the short-name links
    std::uint32_t full_count, short_count;
  };
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using NameSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;
  // Upper-case short name -> the first row whose stored form differs from it.
  using ShortNameGroups = std::unordered_map<std::string, std::int64_t, TextHash, std::equal_to<>>;

  std::string_view text_of(const DocumentName& name) const;
  // The places of a document list, sorted by text and then row.
  void sort_by_text(const std::vector<DocumentName>& names, std::vector<std::uint32_t>& order) const;
  // Appends to numbers_ the author numbers of the names whose text is `text`
  // and whose row is below below_row, in row order.
  void append_equal(const std::vector<DocumentName>& names, const std::vector<std::uint32_t>& order,
                    std::string_view text, std::int64_t below_row);

  std::size_t key_length_;  // as the search text is cut
  NameSet full_names_;
  ShortNameGroups short_name_groups_;
  // Whether any key holds a byte below the blank, which can sort a longer
  // key before an equal one padded with blanks; only then are kept names
  // looked up again at the end.
  bool full_names_below_blank_ = false;
  bool short_names_below_blank_ = false;
  std::int64_t short_name_rows_ = 0;
  // Both sets' keys in key order, made when a name is first looked up again.
  std::vector<const std::string*> sorted_full_names_, sorted_short_names_;
  const std::vector<const std::string*>& sorted_full_names();
  const std::vector<const std::string*>& sorted_short_names();

  std::string document_text_;
  std::vector<DocumentName> document_full_names_, document_short_names_;
  // Both lists' places sorted by text (then row), made at the document's first kept name.
  std::vector<std::uint32_t> full_name_order_, short_name_order_;
  bool document_sorted_ = false;
  std::string upper_;

  std::vector<KeptName> kept_;
  std::vector<std::int32_t> numbers_;
};

}  // namespace wosnet
