#include "import/link_names.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>

#include "import/address_links.h"
#include "table/index.h"
#include "table/value.h"

namespace wosnet {

namespace {

constexpr std::int64_t kNoRow = std::numeric_limits<std::int64_t>::max();

bool has_byte_below_blank(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; });
}

bool has_lower_case_letter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The order of index keys: unsigned bytes, the shorter key padded with blanks.
bool padded_less(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  if (const int order = std::memcmp(a.data(), b.data(), common); order != 0) return order < 0;
  const std::string_view rest = a.size() > b.size() ? a.substr(common) : b.substr(common);
  const std::size_t other = rest.find_first_not_of(' ');
  if (other == std::string_view::npos) return false;
  const bool rest_below_blank = static_cast<unsigned char>(rest[other]) < ' ';
  return a.size() > b.size() ? rest_below_blank : !rest_below_blank;
}

// Sorted in key order, each key once (keys without trailing blanks are
// equal padded exactly when they are equal).
void sort_distinct(std::vector<std::string_view>& keys) {
  std::sort(keys.begin(), keys.end(), padded_less);
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

// As a partial-key search of an index finds it: the first key in key order
// that begins with the search text cut to the key length; null when none does.
const std::string_view* first_beginning_with(const std::vector<std::string_view>& sorted, std::string_view search,
                                             std::size_t key_length) {
  search = search.substr(0, std::min(search.size(), key_length));
  const auto found = std::partition_point(sorted.begin(), sorted.end(), [&](std::string_view key) {
    return compare_padded_prefix(key, search) < 0;
  });
  if (found == sorted.end() || compare_padded_prefix(*found, search) != 0) return nullptr;
  return &*found;
}

}  // namespace

void LinkNames::NameList::add(std::string_view name) {
  text_ += name;
  ends_.push_back(text_.size());
}

void LinkNames::NameList::clear() {
  text_.clear();
  ends_.clear();
}

std::string_view LinkNames::NameList::operator[](std::size_t i) const {
  const std::size_t start = i == 0 ? 0 : ends_[i - 1];
  return std::string_view(text_).substr(start, ends_[i] - start);
}

LinkNames::LinkNames(int key_length) : key_length_(static_cast<std::size_t>(key_length)) {}

void LinkNames::start_document() {
  document_names_.clear();
  document_full_names_.clear();
  document_short_names_.clear();
  document_sorted_ = false;
}

void LinkNames::add_document_name(std::vector<DocumentName>& names, std::string_view name,
                                  std::int32_t author_number, std::int64_t row) {
  names.push_back({document_names_.size(), author_number, row});
  document_names_.add(name);
  document_sorted_ = false;
}

void LinkNames::add_full_name(std::string_view stored_name, std::int32_t author_number) {
  const std::string_view name = trim_right_view(stored_name);
  add_document_name(document_full_names_, name, author_number, 0);
  full_names_.add(name);
  full_names_below_blank_ = full_names_below_blank_ || has_byte_below_blank(name);
}

void LinkNames::add_short_name(std::string_view stored_name, std::int32_t author_number) {
  const std::string_view name = trim_right_view(stored_name);
  short_names_.add(name);
  add_document_name(document_short_names_, name, author_number, static_cast<std::int64_t>(short_names_.size()));
  short_names_below_blank_ = short_names_below_blank_ || has_byte_below_blank(name);
}

void LinkNames::sort_by_text(const std::vector<DocumentName>& names, std::vector<std::uint32_t>& order) const {
  order.resize(names.size());
  std::iota(order.begin(), order.end(), 0U);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return document_names_[names[a].place] < document_names_[names[b].place];
  });
}

void LinkNames::append_equal(const std::vector<DocumentName>& names, const std::vector<std::uint32_t>& order,
                             std::string_view text) {
  const auto text_at = [&](std::uint32_t place) { return document_names_[names[place].place]; };
  auto place = std::partition_point(order.begin(), order.end(), [&](std::uint32_t p) { return text_at(p) < text; });
  for (; place != order.end() && text_at(*place) == text; ++place) {
    numbers_.push_back(names[*place].author_number);
    rows_.push_back(names[*place].row);
  }
}

void LinkNames::keep_name(std::string_view name) {
  if (!document_sorted_) {
    sort_by_text(document_full_names_, full_name_order_);
    sort_by_text(document_short_names_, short_name_order_);
    document_sorted_ = true;
  }
  KeptName kept{numbers_.size(), 0, 0};
  append_equal(document_full_names_, full_name_order_, trim_right_view(name));
  kept.full_count = static_cast<std::uint32_t>(numbers_.size() - kept.first);

  // Stored short names are mostly in mixed case, and an upper-case key
  // equals only those in capitals.
  const std::string key = short_name_key(name);
  const std::string_view key_name = trim_right_view(key);
  append_equal(document_short_names_, short_name_order_, key_name);
  kept.short_count = static_cast<std::uint32_t>(numbers_.size() - kept.first - kept.full_count);
  if (kept.short_count > 0 && !keys_with_short_links_.contains(key_name)) keys_with_short_links_.emplace(key_name);
  kept_.push_back(kept);
  kept_names_.add(name);
}

const std::vector<std::string_view>& LinkNames::sorted_full_names() {
  if (sorted_full_names_.empty() && full_names_.size() > 0) {
    sorted_full_names_.reserve(full_names_.size());
    for (std::size_t i = 0; i < full_names_.size(); ++i) sorted_full_names_.push_back(full_names_[i]);
    sort_distinct(sorted_full_names_);
  }
  return sorted_full_names_;
}

const std::vector<std::string_view>& LinkNames::sorted_short_names() {
  if (sorted_short_names_.empty() && short_names_.size() > 0) {
    short_name_keys_.reserve(short_names_.size());
    for (std::size_t i = 0; i < short_names_.size(); ++i) short_name_keys_.push_back(to_upper(short_names_[i]));
    sorted_short_names_.assign(short_name_keys_.begin(), short_name_keys_.end());
    sort_distinct(sorted_short_names_);
  }
  return sorted_short_names_;
}

std::int64_t LinkNames::first_row_differing_in_case(std::string_view key) {
  if (!differing_rows_found_) {
    differing_rows_found_ = true;
    for (std::size_t i = 0; i < short_names_.size(); ++i) {
      if (!has_lower_case_letter(short_names_[i])) continue;
      const std::string upper = to_upper(short_names_[i]);
      if (keys_with_short_links_.contains(upper)) {
        first_rows_differing_in_case_.try_emplace(upper, static_cast<std::int64_t>(i) + 1);
      }
    }
  }
  const auto found = first_rows_differing_in_case_.find(key);
  return found == first_rows_differing_in_case_.end() ? kNoRow : found->second;
}

std::span<const std::int32_t> LinkNames::links_of(std::size_t place) {
  const KeptName& kept = kept_[place];
  const std::string_view name = kept_names_[place];
  const std::span<const std::int32_t> full_name_links(numbers_.data() + kept.first, kept.full_count);
  if (kept.full_count == 0 && kept.short_count == 0) return {};
  // The document has the name as a full name: the search finds the name
  // itself first, unless a key with a byte below the blank after the name
  // sorts before it.
  if (kept.full_count > 0 && !full_names_below_blank_) return full_name_links;
  if (const std::string_view* first = first_beginning_with(sorted_full_names(), name, key_length_)) {
    if (*first == trim_right_view(name)) return full_name_links;
    return {};
  }
  if (kept.short_count == 0) return {};
  const std::string key = short_name_key(name);
  const std::string_view key_name = trim_right_view(key);
  if (short_names_below_blank_) {
    const std::string_view* first = first_beginning_with(sorted_short_names(), key, key_length_);
    if (first == nullptr || *first != key_name) return {};
  }
  // The walk over the key's rows ends at the first that differs in case.
  const std::int64_t end_row = first_row_differing_in_case(key_name);
  const std::size_t short_first = kept.first + kept.full_count;
  std::uint32_t count = 0;
  while (count < kept.short_count && rows_[short_first + count] < end_row) ++count;
  return {numbers_.data() + short_first, count};
}

}  // namespace wosnet
