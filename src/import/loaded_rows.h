// A line of the rewritten text as data.dbf stores it: its tag FIELDN and its
// DATA, and the table's row of the two laid out apart from the table.
// The import's documents take the same split of each line (see
// rewritten_documents.h).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "import/tagged_rows.h"
#include "table/row_layout.h"
#include "table/table_handle.h"

namespace wosnet {

// An SDF line fills DATA first; the tag and the data come from those
// characters.
inline constexpr std::size_t kLoadedLineWidth = kDataWidth;

// A UTF-8 byte-order mark before the line's tag is dropped (also one right
// after "EF", where a download was joined to one that ends without a line
// end), the first three characters are the tag ("EFP" is stored as "PT ")
// and the rest is the data.
struct LoadedLine {
  std::array<char, kTagWidth> tag_bytes;  // blanks after a tag shorter than three
  std::string_view data;                  // a view into the line
  std::string_view tag() const { return {tag_bytes.data(), tag_bytes.size()}; }
};
LoadedLine split_loaded_line(std::string_view line);

// data.dbf's rows laid out as the table stores them.
class LoadedRowLayout {
 public:
  // Of data.dbf, open in `table`; usable on any thread.
  static LoadedRowLayout of(const TableHandle& table);
  // Adds the line's row at the end of `rows`.
  void add(std::string& rows, const LoadedLine& line) const;
  std::size_t row_length() const { return layout_.row_length(); }

 private:
  RowLayout layout_;
  FieldRef tag_{}, data_{};
};

}  // namespace wosnet
