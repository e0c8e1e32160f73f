#include "import/references_text.h"

#include "table/value.h"

namespace wosnet {

namespace {

constexpr std::size_t kReferenceWidth = 90;
constexpr std::size_t kSourceWidth = 40;
constexpr std::size_t kDoiWidth = 90;
constexpr std::size_t kKeyWidth = 80;

// The part of a text before its first comma, or the whole text without one.
std::string_view up_to_comma(std::string_view text) {
  const std::int64_t comma = find_first(",", text);
  return comma > 0 ? substring_view(text, 1, comma - 1) : text;
}

}  // namespace

std::string_view cited_source(std::string_view text) {
  const std::int64_t comma = find_first(",", text);
  if (comma == 0) return {};
  const std::string_view rest = substring_view(text, comma + 2);

  std::string_view year_first_source;
  const bool year_first = text.starts_with("19") || text.starts_with("20");
  if (year_first) year_first_source = up_to_comma(rest);

  std::string_view source;
  const std::int64_t second_comma = find_first(",", rest);
  if (second_comma > 0) source = up_to_comma(substring_view(rest, second_comma + 2));
  if (year_first && sorts_after_blank(year_first_source)) source = year_first_source;

  source = trim_right_view(source);
  if (reads_as_positive_number(substring_view(source, -4))) {
    if (reads_as_positive_number(source)) return "PATENT";
    source = trim_right_view(substring_view(source, 1, static_cast<std::int64_t>(source.size()) - 4));
  }
  return source;
}

std::string_view cut_at_three_blanks(std::string_view source) {
  // The field pads a short value with blanks, which the final trim removes
  // again: a run that reaches into the padding cuts at the same place as the
  // trim, so the unpadded value gives the same result.
  const std::string_view field = first_bytes(source, kSourceWidth);
  return trim_right_view(field.substr(0, field.find("   ")));
}

CitedReference parse_reference(std::string_view text) {
  CitedReference result;
  const std::int64_t doi_at = find_first(", DOI", text);
  if (doi_at > 0) {
    result.doi = first_bytes(substring_view(text, doi_at + 2), kDoiWidth);
    text = substring_view(text, 1, doi_at - 1);
  }
  result.source = cut_at_three_blanks(cited_source(text));
  result.reference = first_bytes(text, kReferenceWidth);

  const std::int64_t comma = find_first(",", result.reference);
  if (comma > 0) {
    result.author = substring_view(result.reference, 1, comma - 1);
    result.year = substring_view(result.reference, comma + 2, 4);
    result.has_year = reads_as_positive_number(result.year);
  }
  return result;
}

std::string own_reference_key(std::string_view first_author, std::string_view year, std::string_view source,
                              std::string_view volume, std::string_view first_page) {
  std::string key(trim_right_view(replace_all(first_author, ",", "")));
  key += ", ";
  key += trim_right_view(year);
  key += ", ";
  key += trim_right_view(to_upper(source));
  key += ", V";
  key += trim_right_view(volume);
  key += ", P";
  key += trim_right_view(first_page);
  if (key.size() > kKeyWidth) key.resize(kKeyWidth);
  return key;
}

}  // namespace wosnet
