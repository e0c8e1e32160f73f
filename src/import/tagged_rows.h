// The rows of data.dbf as the address and cited-reference walks read them:
// one row at a time in physical order, the tag and data of the current row
// read once per move, so the walk may select other work areas in between.
#pragma once

#include <cstdint>
#include <string>

#include "table/table.h"

namespace wosnet {

class TaggedRows {
 public:
  // data.dbf must be open in `area`; the walk starts at its current row.
  explicit TaggedRows(int area);

  const std::string& tag() const { return tag_; }    // FIELDN, 3 characters
  const std::string& data() const { return data_; }  // DATA, 210 characters
  bool at_end() const { return at_end_; }
  // The current row's number in data.dbf (row count + 1 at the end), for
  // reporting how far a walk has come.
  std::int64_t row() const { return row_; }
  bool tagged(std::string_view tag) const { return tag_ == tag; }
  bool is_continuation() const { return tag_ == "   "; }
  // The row begins a document. Rows read ahead for a cut piece or a DOI
  // number never take such a row: the walks keep core.dbf in step by these
  // rows, and taking one would give every later document's rows the record
  // number of the document before.
  bool starts_document() const { return tag_ == "PT "; }

  void next();
  // Moves past the first row tagged "PT " from the current row on; false
  // (at the end) when there is none.
  bool enter_first_document();

 private:
  void read_current();

  int area_;
  FieldRef tag_field_{};
  FieldRef data_field_{};
  std::string tag_;
  std::string data_;
  bool at_end_ = true;
  std::int64_t row_ = 0;
};

// The current row's DATA without trailing blanks, and, while it ends in the
// cut marker, the cut pieces that follow, each joined directly after the
// text before its marker (a blank that stood at the cut starts the piece).
// Leaves the walk on the last piece, or on a row that begins a document.
// Past kJoinedTextLimit bytes the pieces are passed over without joining,
// so that none of them is read as a line of its own.
std::string read_cut_line(TaggedRows& rows);

// core.dbf walked in step with data.dbf: the record number of its current row.
class DocumentRows {
 public:
  // core.dbf must be open in `area`; starts at its first row.
  explicit DocumentRows(int area);
  const std::string& record_number() const { return record_number_; }
  void next();

 private:
  int area_;
  FieldRef record_field_{};
  std::string record_number_;
};

}  // namespace wosnet
