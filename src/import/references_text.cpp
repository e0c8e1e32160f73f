#include "import/references_text.h"

#include "import/row_text.h"

namespace wosnet {

namespace rt = row_text;

namespace {

constexpr std::size_t kReferenceWidth = 90;
constexpr std::size_t kSourceWidth = 40;
constexpr std::size_t kDoiWidth = 90;
constexpr std::size_t kKeyWidth = 80;

// The part of a text before its first comma, or the whole text without one.
std::string_view up_to_comma(std::string_view text) {
  const std::int64_t comma = rt::find_first(",", text);
  return comma > 0 ? rt::substring(text, 1, comma - 1) : text;
}

}  // namespace

std::string cited_source(std::string_view text) {
  const std::int64_t comma = rt::find_first(",", text);
  if (comma == 0) return {};
  const std::string_view rest = rt::substring(text, comma + 2);

  std::string_view year_first_source;
  const bool year_first = text.starts_with("19") || text.starts_with("20");
  if (year_first) year_first_source = up_to_comma(rest);

  std::string_view source;
  const std::int64_t second_comma = rt::find_first(",", rest);
  if (second_comma > 0) source = up_to_comma(rt::substring(rest, second_comma + 2));
  if (year_first && rt::sorts_after_blank(year_first_source)) source = year_first_source;

  source = rt::trim_right(source);
  if (rt::reads_as_positive_number(rt::substring(source, -4))) {
    if (rt::reads_as_positive_number(source)) return "PATENT";
    source = rt::trim_right(rt::substring(source, 1, static_cast<std::int64_t>(source.size()) - 4));
  }
  return std::string(source);
}

std::string cut_at_three_blanks(std::string_view source) {
  std::string field(rt::first(source, kSourceWidth));
  field.resize(kSourceWidth, ' ');
  const std::int64_t run = rt::find_first("   ", field);
  if (run > 0) field.resize(static_cast<std::size_t>(run));
  return std::string(rt::trim_right(field));
}

CitedReference parse_reference(std::string_view text) {
  CitedReference result;
  const std::int64_t doi_at = rt::find_first(", DOI", text);
  if (doi_at > 0) {
    result.doi = std::string(rt::first(rt::substring(text, doi_at + 2), kDoiWidth));
    text = rt::substring(text, 1, doi_at - 1);
  }
  result.source = cut_at_three_blanks(cited_source(text));
  result.reference = std::string(rt::first(text, kReferenceWidth));

  const std::int64_t comma = rt::find_first(",", result.reference);
  if (comma > 0) {
    result.author = std::string(rt::substring(result.reference, 1, comma - 1));
    result.year = std::string(rt::substring(result.reference, comma + 2, 4));
    result.has_year = rt::reads_as_positive_number(result.year);
  }
  return result;
}

std::string own_reference_key(std::string_view first_author, std::string_view year, std::string_view source,
                              std::string_view volume, std::string_view first_page) {
  std::string key(rt::trim_right(rt::remove_all(first_author, ",")));
  key += ", ";
  key += rt::trim_right(year);
  key += ", ";
  key += rt::trim_right(rt::to_upper(source));
  key += ", V";
  key += rt::trim_right(volume);
  key += ", P";
  key += rt::trim_right(first_page);
  if (key.size() > kKeyWidth) key.resize(kKeyWidth);
  return key;
}

}  // namespace wosnet
