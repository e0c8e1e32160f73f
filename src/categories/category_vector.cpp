#include "categories/category_vector.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "categories/category_lookup.h"
#include "categories/category_names.h"
#include "categories/category_schemas.h"
#include "console/console.h"
#include "table/field_spec.h"
#include "table/plain_file.h"
#include "table/table.h"
#include "table/value.h"

namespace wosnet {

namespace {

// The largest count the NUMBER field (width 6) holds.
constexpr std::int64_t kLargestStoredCount = 999'999;

using CategoryCounts = std::array<std::int64_t, kCategoryCount>;

// wc10.dbf with one row per listed name and a blank NUMBER, open in area 1,
// with sc.ntx built on SC as its controlling index.
void create_category_table() {
  select_area(1);
  file_delete("temp.dbf");
  create_structure_table("temp.dbf");
  // FIELD_DEC stays blank, as the structure table left behind shows.
  static_assert(kCategoryProfileFields[0].decimals == 0 && kCategoryProfileFields[1].decimals == 0);
  append_structure_rows(kCategoryProfileFields, StructureDecimals::blank);

  file_delete("wc10.dbf");
  create_table_from("wc10.dbf", "temp.dbf");
  const FieldRef sc = field_ref("SC");
  for (std::string_view name : kCategoryNames) {
    append_row();
    write_field(sc, name);
  }
  create_index("sc.ntx", "sc");
  go_top();
}

// Stores every count above 0 into NUMBER of its row of wc10.dbf (area 1).
void store_counts(const CategoryCounts& counts) {
  select_area(1);
  const FieldRef number = field_ref("NUMBER");
  for (int row = 1; row <= kCategoryCount; ++row) {
    if (counts[row - 1] == 0) continue;
    go_to_row(row);
    write_field(number, integer_number(counts[row - 1]));
  }
}

// The listed row of each category text met so far: wc.dbf repeats a few
// hundred texts over and over.
class CategoryRows {
 public:
  int row_for(std::string_view stored) {
    const auto found = rows_.find(stored);
    if (found != rows_.end()) return found->second;
    const int row = category_row_for(stored);
    if (rows_.size() < kTextsKept) rows_.emplace(stored, row);
    return row;
  }

 private:
  static constexpr std::size_t kTextsKept = 4096;
  std::unordered_map<std::string, int, TextHash, std::equal_to<>> rows_;
};

// Counts the rows of wc.dbf per listed name. The counts are kept in memory
// and stored at the end; a count that outgrows NUMBER is stored at once, so
// the data-width failure comes at the row that causes it, and then counts on
// from the asterisks, which read back as 0.
void count_categories(const CategoryRowVisitor& visit_category_row) {
  CategoryCounts counts{};
  CategoryRows rows;
  select_area(2);
  open_table("wc.dbf");
  const FieldRef wc = field_ref("WC");
  for (go_top(); !at_end(); skip_rows(1)) {
    const int row = rows.row_for(read_stored(wc));
    if (visit_category_row) visit_category_row(row != 0);
    if (row == 0) continue;
    if (++counts[row - 1] > kLargestStoredCount) {
      store_counts(counts);
      counts[row - 1] = 0;
      select_area(2);
    }
  }
  store_counts(counts);
}

// wc10.vec: "*Vertices 224", one count per listed name in row order, an
// empty line; every line after CR LF, 0x1A at the close.
void write_vector_file() {
  select_area(1);
  clear_indexes();
  go_top();
  open_echo_file("wc10.vec");
  set_echo_switch(true);
  line_output("*Vertices 224");
  const FieldRef number = field_ref("NUMBER");
  for (; !at_end(); skip_rows(1)) {
    line_output(trim_left_view(trim_right_view(number_to_text(read_number(number)))));
  }
  line_output();
  set_echo_switch(false);
  open_echo_file("");
}

// The AU text of a document's first row in au.dbf (area 2, indexed on NR),
// or the empty text when it has none; valid until area 2 moves.
std::string_view first_author(std::string_view record_number, FieldRef author_nr, FieldRef author) {
  select_area(2);
  seek_key(record_number);
  const std::string_view name = exact_equals(read_stored(author_nr), record_number) ? read_stored(author) : "";
  select_area(1);
  return name;
}

// The author without its commas, in lower case, without trailing blanks.
void append_author(std::string& line, std::string_view author) {
  const std::size_t start = line.size();
  for (std::size_t from = 0; from <= author.size();) {
    const std::size_t comma = std::min(author.find(',', from), author.size());
    append_lower(line, author.substr(from, comma - from));
    from = comma + 1;
  }
  while (line.size() > start && line.back() == ' ') line.pop_back();
}

// One line of batch.txt into `line`: source|year|volume|page|first author|record number|
// The fields are core.dbf's C fields, read as stored.
void document_key_line(std::string& line, FieldRef so, FieldRef j9, FieldRef py, FieldRef vl, FieldRef bp,
                       std::string_view record_number, std::string_view author) {
  std::string_view source = trim_right_view(read_stored(so));
  if (contains("&", source)) source = trim_right_view(read_stored(j9));
  line.clear();
  append_lower(line, source);
  line += '|';
  line += trim_right_view(read_stored(py));
  line += '|';
  line += trim_right_view(read_stored(vl));
  line += '|';
  line += trim_right_view(read_stored(bp));
  line += '|';
  append_author(line, author);
  line += '|';
  line += trim_right_view(record_number);
  line += '|';
}

// batch.txt: one line per row of core.dbf with its first author from au.dbf.
void write_document_key_list(const DocumentVisitor& visit_document) {
  select_area(2);
  open_table("au.dbf");
  create_index("nr.ntx", "nr");
  const FieldRef author_nr = field_ref("NR");
  const FieldRef author = field_ref("AU");

  open_echo_file("batch.txt");
  set_echo_switch(true);

  select_area(1);
  open_table("core.dbf");
  const FieldRef nr = field_ref("NR");
  const FieldRef so = field_ref("SO");
  const FieldRef j9 = field_ref("J9");
  const FieldRef py = field_ref("PY");
  const FieldRef vl = field_ref("VL");
  const FieldRef bp = field_ref("BP");
  std::string line;
  for (go_top(); !at_end(); skip_rows(1)) {
    const std::string_view record_number = read_stored(nr);
    document_key_line(line, so, j9, py, vl, bp, record_number, first_author(record_number, author_nr, author));
    line_output(line);
    if (visit_document) visit_document();
  }

  set_echo_switch(false);
  open_echo_file("");
}

}  // namespace

void build_category_vector(const DocumentVisitor& visit_document, const CategoryRowVisitor& visit_category_row) {
  create_category_table();
  count_categories(visit_category_row);
  write_vector_file();
  release_all();
  write_document_key_list(visit_document);
  release_all();
}

}  // namespace wosnet
