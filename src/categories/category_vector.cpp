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
#include "table/line_file.h"
#include "table/field_spec.h"
#include "table/plain_file.h"
#include "table/table_handle.h"
#include "table/value.h"

namespace wosnet {

namespace {

// The largest count the NUMBER field (width 6) holds.
constexpr std::int64_t kLargestStoredCount = 999'999;

using CategoryCounts = std::array<std::int64_t, kCategoryCount>;

// wc10.dbf with one row per listed name and a blank NUMBER, open, with
// sc.ntx built on SC as its controlling index.
TableHandle create_category_table(FileSystem& files) {
  // FIELD_DEC stays blank, as the structure table left behind shows.
  static_assert(kCategoryProfileFields[0].decimals == 0 && kCategoryProfileFields[1].decimals == 0);
  TableHandle profile = create_table_from_fields(files, "wc10.dbf", kCategoryProfileFields, StructureDecimals::blank);
  const FieldRef sc = profile.field_ref("SC");
  for (std::string_view name : kCategoryNames) {
    profile.append_row();
    profile.write_field(sc, name);
  }
  profile.create_index("sc.ntx", "sc");
  profile.go_top();
  return profile;
}

// Stores every count above 0 into NUMBER of its row of wc10.dbf.
void store_counts(TableHandle& profile, const CategoryCounts& counts) {
  const FieldRef number = profile.field_ref("NUMBER");
  for (int row = 1; row <= kCategoryCount; ++row) {
    if (counts[row - 1] == 0) continue;
    profile.go_to_row(row);
    profile.write_field(number, integer_number(counts[row - 1]));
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
void count_categories(FileSystem& files, TableHandle& profile, const CategoryRowVisitor& visit_category_row) {
  CategoryCounts counts{};
  CategoryRows rows;
  TableHandle categories = TableHandle::open(files, "wc.dbf");
  const FieldRef wc = categories.field_ref("WC");
  for (categories.go_top(); !categories.at_end(); categories.skip_rows(1)) {
    const int row = rows.row_for(categories.read_stored(wc));
    if (visit_category_row) visit_category_row(categories, row != 0);
    if (row == 0) continue;
    if (++counts[row - 1] > kLargestStoredCount) {
      store_counts(profile, counts);
      counts[row - 1] = 0;
    }
  }
  store_counts(profile, counts);
}

// wc10.vec: "*Vertices 224", one count per listed name in row order, an
// empty line; every line after CR LF, 0x1A at the close.
void write_vector_file(FileSystem& files, TableHandle& profile) {
  profile.clear_indexes();
  profile.go_top();
  LineFile vector(files, "wc10.vec", ".txt", EndByte::at_close);
  vector.line("*Vertices 224");
  const FieldRef number = profile.field_ref("NUMBER");
  for (; !profile.at_end(); profile.skip_rows(1)) {
    vector.line(trim_left_view(trim_right_view(number_to_text(profile.read_number(number)))));
  }
  vector.line();
  vector.close();
}

// The AU text of a document's first row in au.dbf (indexed on NR), or the
// empty text when it has none; valid until `authors` moves.
std::string_view first_author(TableHandle& authors, std::string_view record_number, FieldRef author_nr,
                              FieldRef author) {
  authors.seek_key(record_number);
  return exact_equals(authors.read_stored(author_nr), record_number) ? authors.read_stored(author) : "";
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
void document_key_line(std::string& line, const TableHandle& core, FieldRef so, FieldRef j9, FieldRef py,
                       FieldRef vl, FieldRef bp, std::string_view record_number, std::string_view author) {
  std::string_view source = trim_right_view(core.read_stored(so));
  if (contains("&", source)) source = trim_right_view(core.read_stored(j9));
  line.clear();
  append_lower(line, source);
  line += '|';
  line += trim_right_view(core.read_stored(py));
  line += '|';
  line += trim_right_view(core.read_stored(vl));
  line += '|';
  line += trim_right_view(core.read_stored(bp));
  line += '|';
  append_author(line, author);
  line += '|';
  line += trim_right_view(record_number);
  line += '|';
}

// batch.txt: one line per row of core.dbf with its first author from au.dbf.
void write_document_key_list(FileSystem& files, const DocumentVisitor& visit_document) {
  TableHandle authors = TableHandle::open(files, "au.dbf");
  authors.create_index("nr.ntx", "nr");
  const FieldRef author_nr = authors.field_ref("NR");
  const FieldRef author = authors.field_ref("AU");

  LineFile key_list(files, "batch.txt", ".txt", EndByte::at_close);

  TableHandle core = TableHandle::open(files, "core.dbf");
  const FieldRef nr = core.field_ref("NR");
  const FieldRef so = core.field_ref("SO");
  const FieldRef j9 = core.field_ref("J9");
  const FieldRef py = core.field_ref("PY");
  const FieldRef vl = core.field_ref("VL");
  const FieldRef bp = core.field_ref("BP");
  std::string line;
  for (core.go_top(); !core.at_end(); core.skip_rows(1)) {
    const std::string_view record_number = core.read_stored(nr);
    document_key_line(line, core, so, j9, py, vl, bp, record_number,
                      first_author(authors, record_number, author_nr, author));
    key_list.line(line);
    if (visit_document) visit_document(core);
  }

  key_list.close();
  core.close();
  authors.close();
}

}  // namespace

TableHandle start_category_vector(FileSystem& files) { return create_category_table(files); }

void finish_category_vector(FileSystem& files, TableHandle profile, const DocumentVisitor& visit_document,
                            const CategoryRowVisitor& visit_category_row) {
  count_categories(files, profile, visit_category_row);
  write_vector_file(files, profile);
  profile.close();
  write_document_key_list(files, visit_document);
}

void build_category_vector(FileSystem& files, const DocumentVisitor& visit_document,
                           const CategoryRowVisitor& visit_category_row) {
  finish_category_vector(files, start_category_vector(files), visit_document, visit_category_row);
}

}  // namespace wosnet
