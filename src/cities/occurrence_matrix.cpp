// matrix.dbf: one row per document, one column per city label, each cell
// the number of the document's addresses with that label; and varlbl.sps.
#include "cities/occurrence_matrix.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cities/city_network.h"
#include "cities/city_vocabulary.h"
#include "cities/label_groups.h"
#include "cities/spss_labels.h"
#include "console/console.h"
#include "console/progress.h"
#include "table/failure.h"
#include "table/layer_failures.h"
#include "table/plain_file.h"
#include "table/row_layout.h"
#include "table/table_handle.h"

namespace wosnet {

std::int64_t document_sequence_number(std::string_view record_number) {
  const double value = text_to_number(substring(record_number, 2)).as_double();
  return value >= 1 ? static_cast<std::int64_t>(value) : 0;
}

namespace {

// One address row: the document's row and the label's column in matrix.dbf.
struct AddressCell {
  std::int64_t document = 0;
  std::int64_t column = 0;
};

// The vocabulary of words.dbf in WORD order, with the variable names given afresh.
std::vector<VocabularyEntry> read_vocabulary(FileSystem& files, TableHandle& words) {
  file_delete(files, "words.ntx");
  words.create_index("words.ntx", "word");
  name_vocabulary_variables(words);
  const FieldRef word = words.field_ref("word");
  const FieldRef varname = words.field_ref("varname");
  std::vector<VocabularyEntry> vocabulary;
  for (words.go_top(); !words.at_end(); words.skip_rows(1)) {
    vocabulary.push_back({trim_right(words.read_text(varname)), trim_right(words.read_text(word))});
  }
  return vocabulary;
}

struct AddressCells {
  std::vector<AddressCell> cells;  // one per address row
  std::int64_t label_groups = 0;
  std::int64_t highest_document = 0;
};

// Walks cs1.dbf in label order: the j-th group of equal labels is column j,
// the column of the j-th vocabulary row. Each address is placed by its own
// full label, so labels that share their first 50 characters keep their own
// columns.
AddressCells collect_address_cells(TableHandle& labels) {
  const FieldRef country = labels.field_ref("country");
  const FieldRef record_number = labels.field_ref("nr");
  std::vector<std::int64_t> documents;  // per row, from row 1
  const LabelGroups groups = label_groups_in_order(labels, country, [&] {
    documents.push_back(document_sequence_number(labels.read_stored(record_number)));
  });
  AddressCells result;
  result.label_groups = static_cast<std::int64_t>(groups.count());
  for (std::size_t group = 0; group < groups.count(); ++group) {
    for (std::size_t at = groups.starts[group]; at < groups.starts[group + 1]; ++at) {
      const std::int64_t document = documents[static_cast<std::size_t>(groups.rows[at] - 1)];
      result.highest_document = std::max(result.highest_document, document);
      if (document > 0) result.cells.push_back({document, static_cast<std::int64_t>(group) + 1});
    }
  }
  std::sort(result.cells.begin(), result.cells.end(), [](const AddressCell& a, const AddressCell& b) {
    return a.document < b.document;
  });
  return result;
}

// matrix.dbf, empty and open: a column N(6) per vocabulary row.
TableHandle create_matrix_table(FileSystem& files, const std::vector<VocabularyEntry>& vocabulary) {
  file_delete(files, "temp.dbf");
  TableHandle structure = TableHandle::create_structure_table(files, "temp.dbf");
  for (const VocabularyEntry& entry : vocabulary) {
    structure.append_row();
    structure.write_field("field_name", std::string_view(entry.varname));
    structure.write_field("field_type", std::string_view("n"));
    structure.write_field("field_len", integer_number(6));
    structure.write_field("field_dec", integer_number(0));
  }
  file_delete(files, "matrix.dbf");
  structure.close();
  return TableHandle::create_from_structure(files, "matrix.dbf", "temp.dbf");
}

// Appends the rows 1 to `rows` in one sequential pass: zeros everywhere but
// in the cells of the addresses. Most cells are zero: each row starts as a
// copy of a row of zeros, the row's counts go in, and the rows reach the
// table a batch at a time.
void write_matrix_rows(TableHandle& matrix, std::int64_t rows, const std::vector<AddressCell>& cells,
                       std::int64_t columns) {
  const RowLayout layout = RowLayout::of(matrix);
  std::vector<std::int64_t> counts(static_cast<std::size_t>(columns) + 1, 0);
  std::vector<std::int64_t> touched;
  std::vector<int> too_wide;  // the row's columns whose count does not fit
  std::string zeros;
  char* const zero_row = layout.add_blank_row(zeros);
  for (int j = 1; j <= columns; ++j) layout.put_number(zero_row, FieldRef{j}, integer_number(0));
  RowBatch batch([&](std::string& laid_out) { matrix.append_stored_rows(laid_out); });
  auto next = cells.begin();
  progress_total(rows);
  for (std::int64_t document = 1; document <= rows; ++document) {
    progress_step(document);
    touched.clear();
    for (; next != cells.end() && next->document == document; ++next) {
      if (counts[static_cast<std::size_t>(next->column)]++ == 0) touched.push_back(next->column);
    }
    std::string& laid_out = batch.rows();
    laid_out += zeros;
    char* const row = laid_out.data() + (laid_out.size() - zeros.size());
    too_wide.clear();
    for (const std::int64_t j : touched) {
      const FieldRef field{static_cast<int>(j)};
      if (!layout.put_number(row, field, integer_number(counts[static_cast<std::size_t>(j)]))) {
        too_wide.push_back(field.position);
      }
      counts[static_cast<std::size_t>(j)] = 0;
    }
    if (!too_wide.empty()) {
      // Reported as the field's write reports it, with the row in the table.
      batch.hand_over();
      for (const int position : too_wide) report_and_go_on(FailureKind::data_width, matrix.field_name(position));
    }
    batch.hand_over_when_full();
  }
  batch.finish();
}

// cs2.dbf holds every address, those removed by the thresholds included.
bool any_address(FileSystem& files) {
  TableHandle addresses = TableHandle::open(files, "cs2.dbf");
  const bool any = addresses.row_count() > 0;
  addresses.close();
  return any;
}

void report_no_labels(bool had_addresses) {
  clear_screen();
  put_text(12, 5, had_addresses ? "No city name remains after the thresholds. " : "The addresses hold no city name. ");
  put_text(13, 5, "The matrix (matrix.dbf, varlbl.sps) and the pajek-files coocc.dat ");
  put_text(14, 5, "and cosine.dat will NOT be generated. ");
  clear_row_part(20, 5);
  put_text(20, 5, "");
  key_wait();
}

}  // namespace

bool build_occurrence_matrix(FileSystem& files) {
  TableHandle labels = TableHandle::open(files, "cs1.dbf");
  labels.open_index("country.ntx");
  TableHandle words = TableHandle::open(files, "words.dbf");
  const std::vector<VocabularyEntry> vocabulary = read_vocabulary(files, words);

  if (vocabulary.empty()) {
    // No column is left: no matrix, and no label file that would open one.
    const bool had_addresses = any_address(files);
    labels.close();
    words.close();
    file_delete(files, "varlbl.sps");
    file_delete(files, "matrix.dbf");
    report_no_labels(had_addresses);
    return false;
  }

  const std::int64_t vrec = labels.row_count();
  const AddressCells addresses = collect_address_cells(labels);
  const auto columns = static_cast<std::int64_t>(vocabulary.size());
  if (addresses.label_groups != columns) {
    raise_failure(Failure{FailureKind::corruption, "words.dbf", "the vocabulary does not match the labels of cs1.dbf"});
    labels.close();
    words.close();
    return false;
  }
  write_spss_labels(files, vocabulary);

  TableHandle matrix = create_matrix_table(files, vocabulary);
  write_matrix_rows(matrix, std::max(vrec, addresses.highest_document), addresses.cells, columns);
  labels.close();
  words.close();
  matrix.close();
  return true;
}

}  // namespace wosnet
