// core.dbf, one row per document: the document pass appends the rows and
// fills the single-line tags; the text-field pass joins the fields that run
// over several lines (RP and DE among them) and fills the author, full-name
// and e-mail lists.
#include <array>
#include <string_view>

#include "app/console.h"
#include "app/progress.h"
#include "import/author_lists.h"
#include "import/field_join.h"
#include "import/import_steps.h"
#include "import/record_number.h"
#include "import/tagged_lines.h"
#include "table/table.h"

namespace wosnet {

namespace {

constexpr int kDataArea = 1;
constexpr int kCoreArea = 2;

// --- Document pass ---------------------------------------------------------

enum class Conversion {
  text,    // the first `width` characters
  number,  // the numeric value
};

struct SingleLineTag {
  std::string_view tag;
  std::string_view field;
  Conversion conversion;
  std::int64_t width;
};

constexpr std::array kSingleLineTags = std::to_array<SingleLineTag>({
    {"LA ", "la", Conversion::text, 10},          {"DT ", "dt", Conversion::text, 50},
    {"SN ", "sn", Conversion::text, 15},          {"PU ", "pu", Conversion::text, 50},
    {"BP ", "bp", Conversion::text, 10},          {"EP ", "ep", Conversion::text, 10},
    {"PG ", "pg", Conversion::text, 3},           {"J9 ", "j9", Conversion::text, 40},
    {"PY ", "py", Conversion::text, 10},          {"PD ", "pd", Conversion::text, 10},
    {"VL ", "vl", Conversion::text, 10},          {"IS ", "is", Conversion::text, 5},
    {"UT ", "ut", Conversion::text, 30},          {"PM ", "pmid", Conversion::text, 10},
    {"TC ", "tc", Conversion::number, 0},         {"Z9 ", "z9", Conversion::number, 0},
    {"U1 ", "u1", Conversion::number, 0},         {"U2 ", "u2", Conversion::number, 0},
    {"NR ", "nref", Conversion::number, 0},       {"GA ", "ga", Conversion::text, 10},
    {"DI ", "doi", Conversion::text, 90},
});

constexpr std::size_t kNoTag = kSingleLineTags.size();

std::size_t single_line_tag_index(std::string_view tag) {
  for (std::size_t i = 0; i < kSingleLineTags.size(); ++i) {
    if (kSingleLineTags[i].tag == tag) return i;
  }
  return kNoTag;
}

using TagValues = std::array<Text, kSingleLineTags.size()>;
using TagFields = std::array<FieldRef, kSingleLineTags.size()>;

// Reads the single-line tags of one document, from the current row up to
// the next row tagged "PT " or the end of data.dbf.
void read_document_values(const TaggedLineFields& line, TagValues& values) {
  values.fill(" ");
  while (!at_end()) {
    const Text tag = read_text(line.tag);
    if (tag == kDocumentTag) return;
    const std::size_t index = single_line_tag_index(tag);
    if (index != kNoTag) values[index] = read_text(line.data);
    skip_rows();
  }
}

void append_document(const TagFields& fields, FieldRef record_field, const TagValues& values,
                     std::int64_t sequence) {
  const Text record = record_number(sequence);
  select_area(kCoreArea);
  append_row();
  for (std::size_t i = 0; i < kSingleLineTags.size(); ++i) {
    const SingleLineTag& tag = kSingleLineTags[i];
    if (tag.conversion == Conversion::number) {
      write_field(fields[i], text_to_number(values[i]));
    } else {
      write_field(fields[i], std::string_view(values[i]).substr(0, static_cast<std::size_t>(tag.width)));
    }
  }
  write_field(record_field, std::string_view(record));
  select_area(kDataArea);
}

// --- Text-field pass -------------------------------------------------------

struct TextFieldTag {
  std::string_view tag;
  std::string_view field;
  JoinTrim trim;
  std::int64_t width;  // 0: the whole value (the memo AB)
};

constexpr std::array kTextFieldTags = std::to_array<TextFieldTag>({
    {"TI ", "ti", JoinTrim::keep, 254},   {"SC ", "sc", JoinTrim::keep, 254},
    {"WC ", "wc", JoinTrim::keep, 254},   {"ID ", "id", JoinTrim::keep, 254},
    {"FU ", "fu", JoinTrim::keep, 254},   {"FX ", "fx", JoinTrim::keep, 254},
    {"AB ", "ab", JoinTrim::keep, 0},     {"SO ", "so", JoinTrim::right, 154},
    {"SE ", "se", JoinTrim::right, 154},
    // The reprint address and the author keywords wrap over continuation
    // lines in today's exports; their first line alone loses the rest.
    {"RP ", "rp", JoinTrim::keep, 254},   {"DE ", "de", JoinTrim::keep, 254},
});

constexpr std::size_t kNoTextField = kTextFieldTags.size();

std::size_t text_field_index(std::string_view tag) {
  for (std::size_t i = 0; i < kTextFieldTags.size(); ++i) {
    if (kTextFieldTags[i].tag == tag) return i;
  }
  return kNoTextField;
}

void store_text_field(const TextFieldTag& tag, FieldRef field, const Text& value) {
  select_area(kCoreArea);
  if (tag.width == 0) {
    write_field(field, std::string_view(value));
  } else {
    write_field(field, std::string_view(value).substr(0, static_cast<std::size_t>(tag.width)));
  }
  select_area(kDataArea);
}

// Reads the field whose tagged line is the current row, with its
// continuation lines, storing the joined value after every line (so a memo
// keeps every intermediate version in its file) until the value reaches
// kJoinedTextLimit. Returns on the first row that is not a continuation line.
void read_text_field(const TaggedLineFields& line, const TextFieldTag& tag, FieldRef field) {
  FieldJoin join = start_field_join(read_text(line.data));
  store_text_field(tag, field, join.value);
  skip_rows();
  while (at_continuation(line)) {
    if (join.value.size() < kJoinedTextLimit) {
      join_continuation(join, read_text(line.data), tag.trim);
      store_text_field(tag, field, join.value);
    }
    skip_rows();
  }
}

}  // namespace

void document_pass() {
  set_exclusive(true);
  select_area(kCoreArea);
  open_table("core.dbf");
  empty_table();
  TagFields fields;
  for (std::size_t i = 0; i < kSingleLineTags.size(); ++i) fields[i] = field_ref(kSingleLineTags[i].field);
  const FieldRef record_field = field_ref("nr");

  select_area(kDataArea);
  open_table("data.dbf");
  const TaggedLineFields line = resolve_tagged_line_fields();
  go_to_first_document(line);

  TagValues values;
  std::int64_t sequence = 1;
  progress_total(row_count());
  while (!at_end()) {
    progress_step(row_number());
    read_document_values(line, values);
    append_document(fields, record_field, values, sequence);
    if (at_end()) break;
    ++sequence;  // the row tagged "PT " that begins the next document
    skip_rows();
  }
  release_all();
}

void text_field_pass() {
  set_exclusive(true);
  select_area(kDataArea);
  open_table("data.dbf");
  const TaggedLineFields line = resolve_tagged_line_fields();
  select_area(kCoreArea);
  open_table("core.dbf");
  const FieldRef record_field = field_ref("nr");
  std::array<FieldRef, kTextFieldTags.size()> text_fields;
  for (std::size_t i = 0; i < kTextFieldTags.size(); ++i) text_fields[i] = field_ref(kTextFieldTags[i].field);
  const ListTable authors = open_list_table(3, "au.dbf");
  const ListTable full_names = open_list_table(4, "af.dbf");
  const ListTable emails = open_list_table(5, "em.dbf");

  select_area(kCoreArea);
  go_top();
  Text record = read_text(record_field);
  select_area(kDataArea);
  go_to_first_document(line);

  progress_total(row_count());
  while (!at_end()) {
    progress_step(row_number());
    const Text tag = read_text(line.tag);
    if (tag == kDocumentTag) {
      select_area(kCoreArea);
      skip_rows();
      record = read_text(record_field);
      select_area(kDataArea);
      skip_rows();
    } else if (const std::size_t index = text_field_index(tag); index != kNoTextField) {
      read_text_field(line, kTextFieldTags[index], text_fields[index]);
    } else if (tag == "AU ") {
      read_list(line, authors, record);
    } else if (tag == "AF ") {
      read_list(line, full_names, record);
    } else if (tag == "EM ") {
      read_list(line, emails, record);
    } else {
      skip_rows();
    }
  }
  release_all();
}

}  // namespace wosnet
