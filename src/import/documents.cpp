// core.dbf, one row per document: the single-line tags, the fields that run
// over several lines (RP and DE among them), the author, full-name and
// e-mail lists, and the own reference key.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "import/abstract_memo.h"
#include "import/document_parts.h"
#include "import/field_join.h"
#include "import/import_files.h"
#include "import/import_schemas.h"
#include "import/record_number.h"
#include "import/references_text.h"
#include "import/tagged_rows.h"
#include "table/table_handle.h"

namespace wosnet {

namespace {

// The keys of a table of tags, so that a row's tag is looked up by number.
template <typename TagEntry, std::size_t N>
constexpr std::array<std::uint32_t, N> tag_keys_of(const std::array<TagEntry, N>& entries) {
  std::array<std::uint32_t, N> keys{};
  for (std::size_t i = 0; i < N; ++i) keys[i] = tag_key(entries[i].tag);
  return keys;
}

// The position of `tag` among `keys`, or N when it is not among them.
template <std::size_t N>
std::size_t position_of_tag(const std::array<std::uint32_t, N>& keys, std::string_view tag) {
  const std::uint32_t key = tag_key(tag);
  return static_cast<std::size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
}

// The widths of the entries' fields in core.dbf.
template <typename TagEntry, std::size_t N>
constexpr std::array<std::size_t, N> core_widths_of(const std::array<TagEntry, N>& entries) {
  std::array<std::size_t, N> widths{};
  for (std::size_t i = 0; i < N; ++i) widths[i] = static_cast<std::size_t>(field_width(kCoreFields, entries[i].field));
  return widths;
}

// --- Single-line tags --------------------------------------------------------

enum class Conversion {
  text,    // the first `width` characters
  number,  // the numeric value
};

struct SingleLineTag {
  std::string_view tag;
  std::string_view field;
  Conversion conversion;
};

constexpr std::array kSingleLineTags = std::to_array<SingleLineTag>({
    {"LA ", "la", Conversion::text},      {"DT ", "dt", Conversion::text},     {"SN ", "sn", Conversion::text},
    {"PU ", "pu", Conversion::text},      {"BP ", "bp", Conversion::text},     {"EP ", "ep", Conversion::text},
    {"PG ", "pg", Conversion::text},      {"J9 ", "j9", Conversion::text},     {"PY ", "py", Conversion::text},
    {"PD ", "pd", Conversion::text},      {"VL ", "vl", Conversion::text},     {"IS ", "is", Conversion::text},
    {"UT ", "ut", Conversion::text},      {"PM ", "pmid", Conversion::text},   {"TC ", "tc", Conversion::number},
    {"Z9 ", "z9", Conversion::number},    {"U1 ", "u1", Conversion::number},   {"U2 ", "u2", Conversion::number},
    {"NR ", "nref", Conversion::number},  {"GA ", "ga", Conversion::text},     {"DI ", "doi", Conversion::text},
});

constexpr auto kSingleLineWidths = core_widths_of(kSingleLineTags);

constexpr std::size_t kNoTag = kSingleLineTags.size();
constexpr auto kSingleLineKeys = tag_keys_of(kSingleLineTags);

std::size_t single_line_tag_index(std::string_view tag) { return position_of_tag(kSingleLineKeys, tag); }

using TagValues = std::array<std::string_view, kSingleLineTags.size()>;

// The single-line tags of one document; the last line of a tag counts.
void read_document_values(const DocumentLines& lines, TagValues& values) {
  values.fill(" ");
  for (std::size_t row = 0; row < lines.size(); ++row) {
    const std::size_t index = single_line_tag_index(lines.tag(row));
    if (index != kNoTag) values[index] = lines.data(row);
  }
}

// A value as a character field of the tag's width stores it.
std::string stored_value(const TagValues& values, std::string_view tag) {
  const std::size_t index = single_line_tag_index(tag);
  std::string text(values[index].substr(0, kSingleLineWidths[index]));
  text.resize(kSingleLineWidths[index], ' ');
  return text;
}

// --- Text fields -------------------------------------------------------------

struct TextFieldTag {
  std::string_view tag;
  std::string_view field;
  JoinTrim trim;
};

constexpr std::array kTextFieldTags = std::to_array<TextFieldTag>({
    {"TI ", "ti", JoinTrim::keep},   {"SC ", "sc", JoinTrim::keep},   {"WC ", "wc", JoinTrim::keep},
    {"ID ", "id", JoinTrim::keep},   {"FU ", "fu", JoinTrim::keep},   {"FX ", "fx", JoinTrim::keep},
    {"AB ", "ab", JoinTrim::keep},   {"SO ", "so", JoinTrim::right},  {"SE ", "se", JoinTrim::right},
    // The reprint address and the author keywords wrap over continuation
    // lines in today's exports; their first line alone loses the rest.
    {"RP ", "rp", JoinTrim::keep},   {"DE ", "de", JoinTrim::keep},
});

// The memo AB's is not used: it is laid out apart.
constexpr auto kTextFieldWidths = core_widths_of(kTextFieldTags);

constexpr std::size_t kNoTextField = kTextFieldTags.size();
constexpr auto kTextFieldKeys = tag_keys_of(kTextFieldTags);

std::size_t text_field_index(std::string_view tag) { return position_of_tag(kTextFieldKeys, tag); }

constexpr std::array<std::string_view, 3> kListTables = {kAuthorTable, kFullNameTable, kEmailTable};
constexpr std::array<std::uint32_t, 3> kListTags = {tag_key("AU "), tag_key("AF "), tag_key("EM ")};
constexpr std::size_t kAuthorList = 0;
constexpr std::size_t kFullNameList = 1;
constexpr std::int64_t kItemWidth = kAuthorNameWidth;

constexpr std::size_t kAbstractField = 6;
// DE, ID and WC among the text fields.
constexpr std::array<std::size_t, KeywordLists::kLists> kKeywordFields = {10, 3, 2};

// AUNR is four digits wide: whatever it stores reads back as an integer.
std::int32_t stored_author_number(const TableHandle& list, FieldRef field) {
  return static_cast<std::int32_t>(list.read_number(field).integer);
}

}  // namespace

CoreRows::CoreRows(FileSystem& files, LinkNames& link_names)
    : link_names_(link_names), core_(TableHandle::open(files, kCoreTable)) {
  static_assert(kTextFieldTags[kAbstractField].tag == kAbstractTag);
  static_assert(kTextFieldTags[kKeywordFields[0]].tag == "DE " && kTextFieldTags[kKeywordFields[1]].tag == "ID " &&
                kTextFieldTags[kKeywordFields[2]].tag == "WC ");
  core_.empty_table();
  for (const SingleLineTag& tag : kSingleLineTags) single_line_fields_.push_back(core_.field_ref(tag.field));
  for (const TextFieldTag& tag : kTextFieldTags) text_fields_.push_back(core_.field_ref(tag.field));
  record_field_ = core_.field_ref("nr");
  own_key_field_ = core_.field_ref("cr");
  for (std::size_t i = 0; i < lists_.size(); ++i) {
    TableHandle list = TableHandle::open(files, kListTables[i]);
    list.empty_table();
    const FieldRef record = list.field_ref("nr");
    const FieldRef item = list.field_ref("au");
    const FieldRef number = list.field_ref("aunr");
    lists_[i] = {std::move(list), record, item, number};
  }
}

void CoreRows::close() {
  core_.close();
  for (List& list : lists_) list.table.close();
}

std::optional<std::uint32_t> CoreRows::store_abstracts(MemoBlocks& blocks) { return core_.store_memo_blocks(blocks); }

const std::string& CoreRows::import(const DocumentLines& lines, std::int64_t sequence) {
  abstract_layout_.lay_out(lines, own_blocks_, own_abstract_);
  const std::optional<std::uint32_t> first_block = store_abstracts(own_blocks_);
  return import(lines, sequence, own_abstract_, first_block);
}

const std::string& CoreRows::import(const DocumentLines& lines, std::int64_t sequence,
                                    const LaidOutAbstract& abstract, std::optional<std::uint32_t> first_block) {
  record_ = record_number(sequence);
  TagValues values;
  read_document_values(lines, values);
  core_.append_row();
  for (std::size_t i = 0; i < kSingleLineTags.size(); ++i) {
    const SingleLineTag& tag = kSingleLineTags[i];
    if (tag.conversion == Conversion::number) {
      core_.write_field(single_line_fields_[i], text_to_number(values[i]));
    } else {
      core_.write_field(single_line_fields_[i], values[i].substr(0, kSingleLineWidths[i]));
    }
  }
  core_.write_field(record_field_, std::string_view(record_));
  record_.resize(static_cast<std::size_t>(field_width(kCoreFields, "nr")), ' ');  // as NR stores it

  first_author_.clear();
  link_names_.start_document();
  for (std::string& list : keyword_lists_) list.clear();
  TaggedRows rows(lines);
  read_text_fields_and_lists(rows);

  if (abstract.present) {
    const bool stored = first_block && abstract.block;
    core_.write_memo_block(text_fields_[kAbstractField],
                           stored ? std::optional<std::uint32_t>(*first_block + *abstract.block) : std::nullopt);
  }
  abstract_ = abstract.value;
  core_.write_field(own_key_field_,
              std::string_view(own_reference_key(first_author_, stored_value(values, "PY "), stored_value(values, "J9 "),
                                                 stored_value(values, "VL "), stored_value(values, "BP "))));
  return record_;
}

void CoreRows::read_text_fields_and_lists(TaggedRows& rows) {
  while (!rows.at_end() && !rows.starts_document()) {
    const std::string_view tag = rows.tag();
    if (const std::size_t index = text_field_index(tag); index != kNoTextField) {
      read_text_field(rows, index);
      continue;
    }
    if (const std::size_t list = position_of_tag(kListTags, tag); list != kListTags.size()) {
      read_list(rows, list);
      continue;
    }
    rows.next();
  }
}

// Reads the text field whose tagged line is the current row, with its
// continuation lines, until the value reaches kJoinedTextLimit, and stores
// the joined value (a character field keeps only the last). The memo AB was
// laid out before (AbstractLayout): its rows are passed over.
// Returns on the first row that is not a continuation line.
void CoreRows::read_text_field(TaggedRows& rows, std::size_t index) {
  if (index == kAbstractField) {
    rows.next();
    while (rows.is_continuation() && !rows.at_end()) rows.next();
    return;
  }
  const TextFieldTag& tag = kTextFieldTags[index];
  const std::size_t width = kTextFieldWidths[index];
  FieldJoin& join = join_;
  restart_field_join(join, rows.data());
  rows.next();
  while (rows.is_continuation() && !rows.at_end()) {
    if (join.value.size() < kJoinedTextLimit) join_continuation(join, rows.data(), tag.trim);
    rows.next();
  }
  core_.write_field(text_fields_[index], std::string_view(join.value).substr(0, width));
  for (std::size_t list = 0; list < kKeywordFields.size(); ++list) {
    if (index == kKeywordFields[list]) keyword_lists_[list].assign(join.value, 0, std::min(join.value.size(), width));
  }
}

std::string_view CoreRows::abstract() const {
  // A memo text ends at its first end-of-text byte.
  const std::string_view text(abstract_);
  return text.substr(0, text.find('\x1A'));
}

std::array<std::string_view, KeywordLists::kLists> CoreRows::keyword_lists() const {
  return {keyword_lists_[0], keyword_lists_[1], keyword_lists_[2]};
}

// One row per line of the list, cut pieces included, numbered from 1.
// Returns on the first row that is not a continuation line.
void CoreRows::read_list(TaggedRows& rows, std::size_t list_index) {
  List& list = lists_[list_index];
  TableHandle& table = list.table;
  std::int64_t number = 0;
  do {
    const Text item = substring(trim_right(rows.data()), 1, kItemWidth);
    ++number;
    table.append_row();
    table.write_field(list.item, std::string_view(item));
    table.write_field(list.record, std::string_view(record_));
    table.write_field(list.number, integer_number(number));
    // The links take the names and numbers as stored (a number too wide is stored as asterisks, read as 0).
    if (list_index == kAuthorList) {
      link_names_.add_short_name(table.read_stored(list.item), stored_author_number(table, list.number));
    } else if (list_index == kFullNameList) {
      link_names_.add_full_name(table.read_stored(list.item), stored_author_number(table, list.number));
    }
    // The own reference key takes the first name of the last author list.
    if (list_index == kAuthorList && number == 1) {
      first_author_ = item;
      first_author_.resize(static_cast<std::size_t>(kItemWidth), ' ');
    }
    rows.next();
  } while (rows.is_continuation() && !rows.at_end());
}

}  // namespace wosnet
