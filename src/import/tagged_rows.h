// The lines of one document held in memory, each as a row of data.dbf
// stores it, and the walk the import's rules take over them: one row at a
// time in order, with the row after the document (the next "PT " row or the
// end of data.dbf) read as data.dbf reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "import/import_schemas.h"

namespace wosnet {

constexpr std::string_view kDocumentTag = "PT ";
constexpr std::string_view kContinuationTag = "   ";
// The stored widths of FIELDN and DATA in data.dbf.
constexpr auto kTagWidth = static_cast<std::size_t>(field_width(kLoadedLineFields, "fieldn"));
constexpr auto kDataWidth = static_cast<std::size_t>(field_width(kLoadedLineFields, "data"));

// A tag of three characters as one number: the walks compare a row's tag with
// many tags, and numbers compare without a call per tag.
constexpr std::uint32_t tag_key(std::string_view tag) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(tag[0])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(tag[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(tag[2]));
}

// The rows after one row tagged "PT " up to the next such row or the end,
// each as data.dbf stores it (tag and data padded or cut to their widths).
// One buffer holds them all; clearing keeps its capacity for the next document.
class DocumentLines {
 public:
  void clear() {
    bytes_.clear();
    count_ = 0;
    followed_by_document = false;
    first_row = 0;
  }
  void add(std::string_view tag, std::string_view data);
  std::size_t size() const { return count_; }
  std::string_view tag(std::size_t row) const { return {bytes_.data() + row * kRowWidth, kTagWidth}; }
  std::string_view data(std::size_t row) const { return {bytes_.data() + row * kRowWidth + kTagWidth, kDataWidth}; }

  // A row tagged "PT " follows the document (else data.dbf ends after it).
  bool followed_by_document = false;
  // The position of the document's first row among the rows of data.dbf.
  std::int64_t first_row = 0;

 private:
  static constexpr std::size_t kRowWidth = kTagWidth + kDataWidth;
  std::string bytes_;
  std::size_t count_ = 0;
};

class TaggedRows {
 public:
  // Starts at the document's first row.
  explicit TaggedRows(const DocumentLines& lines) : lines_(lines) {}

  std::string_view tag() const;   // FIELDN, 3 characters
  std::string_view data() const;  // DATA, 210 characters
  bool at_end() const { return row_ >= lines_.size() && !lines_.followed_by_document; }
  bool tagged(std::string_view tag) const { return tag_key(this->tag()) == tag_key(tag); }
  bool is_continuation() const { return tagged(kContinuationTag); }
  // The row begins a document. Rows read ahead for a cut piece or a DOI
  // number never take such a row: taking one would give the next
  // document's rows to this one.
  bool starts_document() const { return row_ >= lines_.size() && lines_.followed_by_document; }

  // Moves to the next row; the row after the document is never left.
  void next() {
    if (row_ < lines_.size()) ++row_;
  }

 private:
  const DocumentLines& lines_;
  std::size_t row_ = 0;
};

// The current row's DATA without trailing blanks, and, while it ends in the
// cut marker, the cut pieces that follow, each joined directly after the
// text before its marker (a blank that stood at the cut starts the piece).
// Leaves the walk on the last piece, or on a row that begins a document.
// Past kJoinedTextLimit bytes the pieces are passed over without joining,
// so that none of them is read as a line of its own.
std::string read_cut_line(TaggedRows& rows);

// Gathers the rows of data.dbf, in order, into documents: the import gives
// it the lines of the rewrite, split as those rows store them, and the import
// of a loaded data.dbf its rows. The rows before the first "PT " row belong
// to none, and a "PT " row that is the last row opens no document (the walks
// of the import never enter it).
class DocumentGatherer {
 public:
  // Takes one row, its tag and data as stored or without the blanks that
  // pad them there; returns true when it completed a document,
  // which lines() then holds until the next call.
  bool add_row(std::string_view tag, std::string_view data);
  // After the last row: true when a last document is complete in lines().
  bool finish();
  const DocumentLines& lines() const { return lines_; }
  // For the import, which may exchange the completed document's buffer for
  // another (cleared) one.
  DocumentLines& lines() { return lines_; }

 private:
  DocumentLines lines_;
  bool in_document_ = false;
  bool completed_ = false;
  std::int64_t rows_seen_ = 0;
  std::int64_t next_first_row_ = 0;
};

}  // namespace wosnet
