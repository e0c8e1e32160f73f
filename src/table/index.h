// An index over one field of a table: the key of every row (the field's
// stored text, optionally in capital letters) with its row number, sorted by
// key and then row number. Kept as a sorted array in memory; the index file
// holds the same array behind a small header (layout in index.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wosnet {

inline constexpr int max_key_length = 256;

// What a key expression names: a field, and whether its text is upper-cased.
struct KeyExpression {
  std::string field_name;  // as written; resolved by the table
  bool upper = false;
};

// "name" or "upper(name)" (any case, blanks around the parts allowed).
KeyExpression parse_key_expression(std::string_view expression);

// Calls visit(row number, row bytes) for every row in physical order.
using RowVisitor = std::function<void(std::int64_t, const char*)>;
using RowSource = std::function<void(const RowVisitor&)>;

// For keys kept in memory in an index's order (unsigned bytes, every key
// padded with blanks to the key length): compares the padded key's first
// search.size() bytes with the search text, as a partial-key search does.
int compare_padded_prefix(std::string_view key, std::string_view search);

class FileSystem;

class Index {
 public:
  Index() = default;

  // Sorts the keys of all rows: the field's bytes at field_offset, key_length
  // of them. With unique, only the lowest row of each key keeps an entry.
  static Index build(std::string file_name, std::string expression, bool upper, int field_offset,
                     int key_length, bool unique, const RowSource& rows, std::int64_t expected_rows);
  // Builds again over the table's current rows with the same settings.
  void rebuild(const RowSource& rows, std::int64_t expected_rows);
  // Writes the index file, replacing any file of that name. Raises "Create
  // error" (with retry) and "Write error".
  void save(FileSystem& files) const;
  // Reads an index file. Raises "Open error" (with retry) and, for contents
  // that cannot be read back or name rows beyond row_count, "Corruption detected".
  static Index load(FileSystem& files, const std::string& file_name, std::int64_t row_count);

  const std::string& file_name() const { return file_name_; }
  const std::string& expression() const { return expression_; }
  bool upper() const { return upper_; }
  bool unique() const { return unique_; }
  int key_length() const { return key_length_; }
  // Where the key starts in a row; set by the table that owns the index.
  int field_offset() const { return field_offset_; }
  void set_field_offset(int offset) { field_offset_ = offset; }

  std::int64_t size() const { return static_cast<std::int64_t>(rows_.size()); }
  std::int64_t row_at(std::int64_t position) const { return rows_[static_cast<std::size_t>(position)]; }
  std::string_view key_at(std::int64_t position) const {
    return {keys_.data() + position * key_length_, static_cast<std::size_t>(key_length_)};
  }
  // The key a row has under this index.
  std::string key_of(const char* row) const;

  // The first position whose (key, row) is not below the given pair.
  std::int64_t lower_bound(std::string_view key, std::int64_t row) const;
  // The first position whose key begins with the search text (cut to the key
  // length); nullopt when none does.
  std::optional<std::int64_t> seek(std::string_view search_text) const;

 private:
  // A search text cut to the key length, with its first 16 bytes as two
  // masked words that compare like the bytes.
  struct SearchKey {
    std::string_view text;
    std::uint64_t hi = 0, lo = 0, mask_hi = 0, mask_lo = 0;
  };
  SearchKey search_key(std::string_view text) const;
  // Whether the entry at a position (whose first 16 bytes are hi and lo) is
  // below the search text over its length or, with row > 0, is an equal key
  // of a lower row.
  bool below(std::int64_t position, std::uint64_t hi, std::uint64_t lo, const SearchKey& search,
             std::int64_t row) const;
  std::int64_t first_not_below(const SearchKey& search, std::int64_t row) const;
  void fill_prefixes();
  void fill_fences();

  static constexpr std::int64_t fence_step = 64;

  std::string file_name_;
  std::string expression_;
  bool upper_ = false;
  bool unique_ = false;
  int key_length_ = 0;
  int field_offset_ = 0;
  std::vector<char> keys_;  // size() × key_length_ bytes, in key order
  std::vector<std::uint32_t> rows_;
  std::vector<std::uint64_t> prefixes_;  // the first 16 bytes of each key as two words, for the search
  std::vector<std::uint64_t> fences_;    // the same for every fence_step-th entry
};

}  // namespace wosnet
