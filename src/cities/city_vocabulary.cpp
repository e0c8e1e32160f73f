// Counts the label groups of cs1.dbf, removes the groups below the
// thresholds and builds the vocabulary words.dbf with words.txt, temp.txt
// and cities.txt.
#include "cities/city_vocabulary.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "cities/city_network.h"
#include "cities/city_schemas.h"
#include "cities/label_groups.h"
#include "console/console.h"
#include "table/field_spec.h"
#include "table/output_file.h"
#include "table/plain_file.h"
#include "table/table_handle.h"

namespace wosnet {

double threshold_count(std::int64_t address_rows, const Number& vthresh) {
  return (static_cast<double>(address_rows) / 100.0) * vthresh.as_double();
}

bool label_group_kept(std::int64_t count, double vperc, const Number& voccur) {
  const double n = static_cast<double>(count);
  return !(n < vperc) && !(n < voccur.as_double());
}

Text variable_name(std::int64_t n) { return "v" + std::to_string(n); }

FittingMinimum fitting_minimum(std::vector<std::int64_t> counts, std::int64_t limit) {
  const auto size = static_cast<std::int64_t>(counts.size());
  if (size <= limit) return {0, size};
  std::sort(counts.begin(), counts.end(), std::greater<>());
  // Every label with as many rows as the first one beyond the limit must go.
  const std::int64_t minimum = counts[static_cast<std::size_t>(limit)] + 1;
  const auto kept = std::count_if(counts.begin(), counts.end(), [&](std::int64_t count) { return count >= minimum; });
  return {minimum, static_cast<std::int64_t>(kept)};
}

namespace {

// The counts of the label groups (in label order) that reach both thresholds.
std::vector<std::int64_t> kept_group_counts(const LabelGroups& groups, double vperc, const Number& voccur) {
  std::vector<std::int64_t> counts;
  for (std::size_t group = 0; group < groups.count(); ++group) {
    const auto count = static_cast<std::int64_t>(groups.size_of(group));
    if (label_group_kept(count, vperc, voccur)) counts.push_back(count);
  }
  return counts;
}

// Marks every row of the groups that fall below a threshold. With the
// fitting choice the minimum is first raised, when the labels would not fit
// the matrix, to the smallest one that leaves few enough; returns the
// minimum applied.
Number mark_rare_labels(TableHandle& labels, const Number& vthresh, Number voccur, MinimumChoice choice,
                        CityVocabulary& vocabulary) {
  const FieldRef country = labels.field_ref("country");
  const double vperc = threshold_count(labels.row_count(), vthresh);
  const bool fitting = choice == MinimumChoice::fitting;
  // Every group counts at least 1, so thresholds of 1 or less remove nothing.
  if (!fitting && vperc <= 1 && voccur.as_double() <= 1) return voccur;
  const LabelGroups groups = label_groups_in_order(labels, country);
  if (fitting) {
    const std::vector<std::int64_t> counts = kept_group_counts(groups, vperc, voccur);
    vocabulary.minimum_choice_asked = true;
    vocabulary.labels_before_raise = static_cast<std::int64_t>(counts.size());
    const FittingMinimum raised = fitting_minimum(counts);
    if (raised.minimum > 0) {
      voccur = integer_number(raised.minimum);
      vocabulary.minimum_raised = true;
    }
  }
  std::vector<std::int64_t> rare_rows;
  for (std::size_t group = 0; group < groups.count(); ++group) {
    if (label_group_kept(static_cast<std::int64_t>(groups.size_of(group)), vperc, voccur)) continue;
    const auto first = groups.rows.begin() + static_cast<std::ptrdiff_t>(groups.starts[group]);
    rare_rows.insert(rare_rows.end(), first, first + static_cast<std::ptrdiff_t>(groups.size_of(group)));
  }
  // In physical order the marks reach the file a window of rows at a time.
  std::sort(rare_rows.begin(), rare_rows.end());
  for (const std::int64_t row : rare_rows) {
    labels.go_to_row(row);
    labels.mark_deleted();
  }
  return voccur;
}

// words.dbf loaded from words.txt, open.
TableHandle load_vocabulary_table(FileSystem& files) {
  TableHandle words = create_table_from_fields(files, "words.dbf", kVocabularyFields);
  words.import_sdf("words.txt");
  return words;
}

// The counts of the labels that cs1.dbf keeps after the pack, read along
// its label index.
std::vector<std::int64_t> kept_label_counts(FileSystem& files) {
  TableHandle labels = TableHandle::open(files, "cs1.dbf");
  labels.open_index("country.ntx");
  const LabelGroups groups = label_groups_in_order(labels, labels.field_ref("country"));
  labels.close();
  std::vector<std::int64_t> counts;
  for (std::size_t group = 0; group < groups.count(); ++group) {
    counts.push_back(static_cast<std::int64_t>(groups.size_of(group)));
  }
  return counts;
}

void show_size_limit_message(const CityVocabulary& vocabulary) {
  clear_screen();
  put_text(12, 5, "The file contains more than 1024 city names and therefore cannot    ");
  put_text(13, 5, "be used for the construction of a matrix. The pajek-files coocc.dat ");
  put_text(14, 5, "and cosine.dat will NOT be generated, but cities.txt is made        ");
  put_text(15, 5, "for further analysis. ");
  const std::vector<std::string> advice = size_limit_advice(vocabulary);
  for (std::size_t line = 0; line < advice.size(); ++line) {
    put_text(17 + static_cast<int>(line), 5, advice[line]);
  }
  clear_row_part(20, 5);
  put_text(20, 5, "");
  key_wait();
}

void copy_without_end_bytes(FileSystem& files, std::string_view from, std::string_view to) {
  constexpr std::int64_t kBlock = 512;
  const FileHandle in = file_open(files, from);
  const FileHandle out = create_output_file(files, to);
  std::string block(kBlock, ' ');
  for (;;) {
    const std::int64_t read = file_read(in, block, kBlock);
    std::string kept;
    for (std::int64_t i = 0; i < read; ++i) {
      if (block[static_cast<std::size_t>(i)] != '\x1a') kept += block[static_cast<std::size_t>(i)];
    }
    write_output(out, kept, to);
    if (read < kBlock) break;
  }
  file_close(in);
  close_output_file(out, to);
}

}  // namespace

void name_vocabulary_variables(TableHandle& words) {
  const FieldRef varname = words.field_ref("varname");
  std::int64_t n = 0;
  for (words.go_top(); !words.at_end(); words.skip_rows(1)) {
    const Text name = variable_name(++n);
    words.write_field(varname, std::string_view(name));
  }
}

CityVocabulary build_city_vocabulary(FileSystem& files, const Number& vthresh, const Number& voccur,
                                     MinimumChoice choice) {
  CityVocabulary vocabulary;
  TableHandle labels = TableHandle::open(files, "cs1.dbf");
  file_delete(files, "country.ntx");
  labels.create_index("country.ntx", "country");
  const Number applied = mark_rare_labels(labels, vthresh, voccur, choice, vocabulary);
  vocabulary.minimum_used = static_cast<std::int64_t>(applied.as_double());

  file_delete(files, "cs2.dbf");
  labels.copy_rows("cs2.dbf");
  labels.pack_table();
  labels.go_top();

  labels.clear_indexes();
  file_delete(files, "ucountry.ntx");
  labels.create_index("ucountry.ntx", "country", IndexKeys::unique);
  file_delete(files, "words.txt");
  labels.export_sdf("words.txt", {"country"});
  labels.close();
  TableHandle words = load_vocabulary_table(files);

  vocabulary.labels = words.row_count();
  if (vocabulary.fits()) {
    put_text(12, 5, number_to_text(integer_number(vocabulary.labels)) + " city names are processed. ");
    words.close();
  } else {
    words.close();
    vocabulary.fitting = fitting_minimum(kept_label_counts(files));
    show_size_limit_message(vocabulary);
  }

  words = TableHandle::open(files, "words.dbf");
  file_delete(files, "words.ntx");
  words.create_index("words.ntx", "word");
  name_vocabulary_variables(words);
  words.go_top();
  file_delete(files, "temp.txt");
  words.export_sdf("temp.txt", {"word"});
  words.close();

  file_delete(files, "cities.txt");
  copy_without_end_bytes(files, "temp.txt", "cities.txt");
  return vocabulary;
}

std::vector<std::string> size_limit_advice(const CityVocabulary& vocabulary) {
  const std::string labels = std::to_string(vocabulary.labels);
  const std::string minimum = std::to_string(vocabulary.fitting.minimum);
  const std::string kept = std::to_string(vocabulary.fitting.labels_kept);
  return {labels + " city labels passed the thresholds; the matrix holds " + std::to_string(kMaxCityLabels) + ".",
          "A minimum occurrence of " + minimum + " (the smallest that fits) keeps " + kept + " cities."};
}

}  // namespace wosnet
