#include "import/link_names.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>

#include "import/address_links.h"
#include "table/value.h"

namespace wosnet {

namespace {

constexpr std::int64_t kNoRow = std::numeric_limits<std::int64_t>::max();

bool has_byte_below_blank(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; });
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

// Compares the blank-padded key's first search.size() bytes with the search text.
int compare_padded_prefix(std::string_view key, std::string_view search) {
  for (std::size_t i = 0; i < search.size(); ++i) {
    const auto k = static_cast<unsigned char>(i < key.size() ? key[i] : ' ');
    const auto s = static_cast<unsigned char>(search[i]);
    if (k != s) return k < s ? -1 : 1;
  }
  return 0;
}

// As a partial-key search of an index finds it: the first key in key order
// that begins with the search text cut to the key length; null when none does.
const std::string* first_beginning_with(const std::vector<const std::string*>& sorted, std::string_view search,
                                        std::size_t key_length) {
  search = search.substr(0, std::min(search.size(), key_length));
  const auto found = std::partition_point(sorted.begin(), sorted.end(), [&](const std::string* key) {
    return compare_padded_prefix(*key, search) < 0;
  });
  if (found == sorted.end() || compare_padded_prefix(**found, search) != 0) return nullptr;
  return *found;
}

template <class Keys, class KeyOf>
void sort_once(std::vector<const std::string*>& sorted, const Keys& keys, KeyOf key_of) {
  if (!sorted.empty() || keys.empty()) return;
  sorted.reserve(keys.size());
  for (const auto& entry : keys) sorted.push_back(&key_of(entry));
  std::sort(sorted.begin(), sorted.end(), [](const std::string* a, const std::string* b) { return padded_less(*a, *b); });
}

}  // namespace

LinkNames::LinkNames(int key_length) : key_length_(static_cast<std::size_t>(key_length)) {}

void LinkNames::start_document() {
  document_text_.clear();
  document_full_names_.clear();
  document_short_names_.clear();
  document_sorted_ = false;
}

void LinkNames::add_full_name(std::string_view stored_name, std::int32_t author_number) {
  const std::string_view name = trim_right_view(stored_name);
  document_full_names_.push_back({document_text_.size(), name.size(), author_number, 0});
  document_text_ += name;
  document_sorted_ = false;
  if (full_names_.find(name) == full_names_.end()) {
    full_names_.emplace(name);
    full_names_below_blank_ = full_names_below_blank_ || has_byte_below_blank(name);
    sorted_full_names_.clear();
  }
}

void LinkNames::add_short_name(std::string_view stored_name, std::int32_t author_number) {
  const std::int64_t row = ++short_name_rows_;
  const std::string_view name = trim_right_view(stored_name);
  document_short_names_.push_back({document_text_.size(), name.size(), author_number, row});
  document_text_ += name;
  document_sorted_ = false;
  upper_ = to_upper(name);
  auto group = short_name_groups_.find(upper_);
  if (group == short_name_groups_.end()) {
    group = short_name_groups_.emplace(upper_, kNoRow).first;
    short_names_below_blank_ = short_names_below_blank_ || has_byte_below_blank(upper_);
    sorted_short_names_.clear();
  }
  if (name != upper_ && group->second == kNoRow) group->second = row;
}

std::string_view LinkNames::text_of(const DocumentName& name) const {
  return std::string_view(document_text_).substr(name.text_start, name.text_length);
}

void LinkNames::append_equal(const std::vector<DocumentName>& names, const std::vector<std::uint32_t>& order,
                             std::string_view text, std::int64_t below_row) {
  const auto text_at = [&](std::uint32_t place) { return text_of(names[place]); };
  auto place = std::partition_point(order.begin(), order.end(), [&](std::uint32_t p) { return text_at(p) < text; });
  for (; place != order.end() && text_at(*place) == text; ++place) {
    if (names[*place].row < below_row) numbers_.push_back(names[*place].author_number);
  }
}

void LinkNames::sort_by_text(const std::vector<DocumentName>& names, std::vector<std::uint32_t>& order) const {
  order.resize(names.size());
  std::iota(order.begin(), order.end(), 0U);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return text_of(names[a]) < text_of(names[b]); });
}

std::size_t LinkNames::keep_name(std::string_view name) {
  if (!document_sorted_) {
    sort_by_text(document_full_names_, full_name_order_);
    sort_by_text(document_short_names_, short_name_order_);
    document_sorted_ = true;
  }
  KeptName kept{numbers_.size(), 0, 0};
  append_equal(document_full_names_, full_name_order_, trim_right_view(name), kNoRow);
  kept.full_count = static_cast<std::uint32_t>(numbers_.size() - kept.first);

  const std::string key = short_name_key(name);
  const std::string_view group_name = trim_right_view(key);
  const auto group = short_name_groups_.find(group_name);
  if (group != short_name_groups_.end()) {
    append_equal(document_short_names_, short_name_order_, group_name, group->second);
  }
  kept.short_count = static_cast<std::uint32_t>(numbers_.size() - kept.first - kept.full_count);
  kept_.push_back(kept);
  return kept_.size() - 1;
}

const std::vector<const std::string*>& LinkNames::sorted_full_names() {
  sort_once(sorted_full_names_, full_names_, [](const std::string& key) -> const std::string& { return key; });
  return sorted_full_names_;
}

const std::vector<const std::string*>& LinkNames::sorted_short_names() {
  sort_once(sorted_short_names_, short_name_groups_,
            [](const auto& group) -> const std::string& { return group.first; });
  return sorted_short_names_;
}

std::span<const std::int32_t> LinkNames::links_of(std::size_t place, std::string_view name) {
  const KeptName& kept = kept_[place];
  const std::span<const std::int32_t> full_name_links(numbers_.data() + kept.first, kept.full_count);
  const std::span<const std::int32_t> short_name_links(numbers_.data() + kept.first + kept.full_count,
                                                       kept.short_count);
  if (kept.full_count == 0 && kept.short_count == 0) return {};
  // The document has the name as a full name: the search finds the name
  // itself first, unless a key with a byte below the blank after the name
  // sorts before it.
  if (kept.full_count > 0 && !full_names_below_blank_) return full_name_links;
  if (const std::string* first = first_beginning_with(sorted_full_names(), name, key_length_)) {
    if (*first == trim_right_view(name)) return full_name_links;
    return {};
  }
  if (kept.short_count == 0 || !short_names_below_blank_) return short_name_links;
  const std::string key = short_name_key(name);
  const std::string* first = first_beginning_with(sorted_short_names(), key, key_length_);
  if (first != nullptr && *first == trim_right_view(key)) return short_name_links;
  return {};
}

}  // namespace wosnet
