// Index file layout, version 1 (little-endian; only this program reads it):
//
//   offset  size  content
//   0       6     magic "WOSNTX"
//   6       2     version, 1
//   8       4     key length k (1 to 256)
//   12      4     unique flag, 0 or 1
//   16      8     entry count n
//   24      4     length e of the key expression
//   28      4     zero
//   32      e     key expression as given ("country", "upper(au)")
//   32+e    n×k   the keys, in key order
//   ...     n×4   the row numbers, in the same order
//
// The file is exactly 32 + e + n × (k + 4) bytes long.
#include "table/index.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "table/file_io.h"
#include "table/layer_failures.h"
#include "table/output_file.h"

namespace wosnet {

namespace {

constexpr std::string_view magic = "WOSNTX";
constexpr std::uint16_t format_version = 1;
constexpr std::size_t header_size = 32;

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

void upper_in_place(char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] >= 'a' && bytes[i] <= 'z') bytes[i] = static_cast<char>(bytes[i] - 32);
  }
}

void put_le(std::string& bytes, std::size_t at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t get_le(const char* bytes, int width) {
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

// Eight key bytes from `from` as one number that orders like the bytes
// (positions beyond the key count as 0).
std::uint64_t key_word(const char* key, int key_length, int from) {
  std::uint64_t word = 0;
  for (int i = from; i < from + 8; ++i) word = (word << 8) | (i < key_length ? static_cast<unsigned char>(key[i]) : 0U);
  return word;
}

constexpr int sort_prefix_words = 3;

struct SortItem {
  std::uint64_t prefix[sort_prefix_words];  // the first 24 key bytes
  std::uint32_t ordinal;                    // position among the rows read, which is row order
};

// Mask of the first `bytes` bytes (0 to 8) of a key word.
std::uint64_t leading_bytes_mask(int bytes) {
  if (bytes <= 0) return 0;
  if (bytes >= 8) return ~std::uint64_t{0};
  return ~std::uint64_t{0} << (8 * (8 - bytes));
}

}  // namespace

int compare_padded_prefix(std::string_view key, std::string_view search) {
  for (std::size_t i = 0; i < search.size(); ++i) {
    const auto key_byte = static_cast<unsigned char>(i < key.size() ? key[i] : ' ');
    const auto search_byte = static_cast<unsigned char>(search[i]);
    if (key_byte != search_byte) return key_byte < search_byte ? -1 : 1;
  }
  return 0;
}

KeyExpression parse_key_expression(std::string_view expression) {
  std::string_view text = trim_blanks(expression);
  std::size_t open = text.find('(');
  if (open != std::string_view::npos && !text.empty() && text.back() == ')' &&
      equals_ignoring_case(trim_blanks(text.substr(0, open)), "upper")) {
    std::string_view inner = trim_blanks(text.substr(open + 1, text.size() - open - 2));
    return KeyExpression{std::string(inner), true};
  }
  return KeyExpression{std::string(text), false};
}

Index Index::build(std::string file_name, std::string expression, bool upper, int field_offset, int key_length,
                   bool unique, const RowSource& rows, std::int64_t expected_rows) {
  Index index;
  index.file_name_ = std::move(file_name);
  index.expression_ = std::move(expression);
  index.upper_ = upper;
  index.unique_ = unique;
  index.key_length_ = key_length;
  index.field_offset_ = field_offset;
  index.rebuild(rows, expected_rows);
  return index;
}

namespace {

// Puts key source[k] at place k for every k below kept, in place: a large
// table's keys are not held twice. The keys left out (a unique index's
// repeats) end up behind the kept ones.
void move_keys_into_order(std::vector<char>& keys, std::vector<std::uint32_t>& source, std::size_t kept,
                          std::size_t length) {
  if (kept < source.size()) {
    std::vector<bool> used(source.size(), false);
    for (std::size_t k = 0; k < kept; ++k) used[source[k]] = true;
    std::size_t next_left_out = kept;
    for (std::size_t ordinal = 0; ordinal < source.size(); ++ordinal) {
      if (!used[ordinal]) source[next_left_out++] = static_cast<std::uint32_t>(ordinal);
    }
  }
  // source is now a permutation; follow each of its cycles once.
  std::vector<char> held(length);
  for (std::size_t start = 0; start < source.size(); ++start) {
    if (source[start] == start) continue;
    std::memcpy(held.data(), keys.data() + start * length, length);
    std::size_t place = start;
    while (source[place] != start) {
      const std::size_t from = source[place];
      std::memcpy(keys.data() + place * length, keys.data() + from * length, length);
      source[place] = static_cast<std::uint32_t>(place);
      place = from;
    }
    std::memcpy(keys.data() + place * length, held.data(), length);
    source[place] = static_cast<std::uint32_t>(place);
  }
}

}  // namespace

namespace {

// A hash of a key's bytes, eight at a time.
std::uint64_t key_hash(const char* key, std::size_t length) {
  std::uint64_t hash = length;
  std::size_t at = 0;
  for (; at + 8 <= length; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, key + at, 8);
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ULL;
    hash ^= hash >> 29;
  }
  for (; at < length; ++at) hash = (hash ^ static_cast<unsigned char>(key[at])) * 0x100000001B3ULL;
  return hash ^ (hash >> 32);
}

// Sorts items (each naming a key by `key_of(item.ordinal)`) by the keys'
// unsigned bytes, equal keys by ordinal.
template <typename KeyOf>
void sort_items(std::vector<SortItem>& items, std::size_t length, KeyOf key_of) {
  for (SortItem& item : items) {
    const char* key = key_of(item.ordinal);
    for (int w = 0; w < sort_prefix_words; ++w) item.prefix[w] = key_word(key, static_cast<int>(length), 8 * w);
  }
  constexpr std::size_t prefix_bytes = 8 * sort_prefix_words;
  const std::size_t rest = length > prefix_bytes ? length - prefix_bytes : 0;
  std::sort(items.begin(), items.end(), [&](const SortItem& a, const SortItem& b) {
    for (int w = 0; w < sort_prefix_words; ++w) {
      if (a.prefix[w] != b.prefix[w]) return a.prefix[w] < b.prefix[w];
    }
    if (rest > 0) {
      const int order = std::memcmp(key_of(a.ordinal) + prefix_bytes, key_of(b.ordinal) + prefix_bytes, rest);
      if (order != 0) return order < 0;
    }
    return a.ordinal < b.ordinal;
  });
}

// Rows grouped by equal keys, each group named by the ordinal of its first row.
struct KeyGroups {
  std::vector<std::uint32_t> first_ordinals;  // per group, in the order of first appearance
  std::vector<std::uint32_t> group_of;        // per row ordinal
};

// Tables often repeat keys (a city label per address, a record number per
// author): sorting the distinct keys and placing each one's rows in row order
// then spares most comparisons, which for equal keys read both whole keys.
// Gives up (nullopt) once the keys are seen to repeat too little for that.
std::optional<KeyGroups> group_equal_keys(const std::vector<char>& keys, std::size_t length, std::size_t count) {
  constexpr std::size_t check_every = 1 << 16;
  KeyGroups groups;
  groups.group_of.resize(count);
  std::size_t slots = 16;
  while (slots < 2 * count) slots *= 2;
  constexpr std::uint32_t empty = ~std::uint32_t{0};
  std::vector<std::uint32_t> table(slots, empty);  // group numbers, open addressing
  for (std::size_t ordinal = 0; ordinal < count; ++ordinal) {
    if (ordinal % check_every == check_every - 1 && 2 * groups.first_ordinals.size() > ordinal) return std::nullopt;
    const char* key = keys.data() + ordinal * length;
    std::size_t slot = key_hash(key, length) & (slots - 1);
    while (table[slot] != empty &&
           std::memcmp(keys.data() + groups.first_ordinals[table[slot]] * length, key, length) != 0) {
      slot = (slot + 1) & (slots - 1);
    }
    if (table[slot] == empty) {
      table[slot] = static_cast<std::uint32_t>(groups.first_ordinals.size());
      groups.first_ordinals.push_back(static_cast<std::uint32_t>(ordinal));
    }
    groups.group_of[ordinal] = table[slot];
  }
  return groups;
}

// The row ordinals in key order, equal keys in row order: the distinct keys
// sorted, then the rows counted into their places.
std::vector<std::uint32_t> place_groups(const std::vector<char>& keys, std::size_t length, const KeyGroups& groups) {
  std::vector<SortItem> items(groups.first_ordinals.size());
  for (std::size_t group = 0; group < items.size(); ++group) items[group].ordinal = static_cast<std::uint32_t>(group);
  sort_items(items, length, [&](std::uint32_t group) { return keys.data() + groups.first_ordinals[group] * length; });
  std::vector<std::uint32_t> next_place(items.size(), 0);  // per group: its first place, then the next free one
  for (const std::uint32_t group : groups.group_of) ++next_place[group];
  std::uint32_t place = 0;
  for (const SortItem& item : items) {
    const std::uint32_t size = next_place[item.ordinal];
    next_place[item.ordinal] = place;
    place += size;
  }
  std::vector<std::uint32_t> order(groups.group_of.size());
  for (std::size_t ordinal = 0; ordinal < order.size(); ++ordinal) {
    order[next_place[groups.group_of[ordinal]]++] = static_cast<std::uint32_t>(ordinal);
  }
  return order;
}

std::vector<std::uint32_t> ordinals_in_key_order(const std::vector<char>& keys, std::size_t length, std::size_t count) {
  if (const std::optional<KeyGroups> groups = group_equal_keys(keys, length, count)) {
    return place_groups(keys, length, *groups);
  }
  std::vector<SortItem> items(count);
  for (std::size_t i = 0; i < count; ++i) items[i].ordinal = static_cast<std::uint32_t>(i);
  sort_items(items, length, [&](std::uint32_t ordinal) { return keys.data() + ordinal * length; });
  std::vector<std::uint32_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = items[i].ordinal;
  return order;
}

}  // namespace

void Index::rebuild(const RowSource& rows, std::int64_t expected_rows) {
  const std::size_t length = static_cast<std::size_t>(key_length_);
  std::vector<char> keys;
  std::vector<std::uint32_t> row_numbers;
  keys.reserve(static_cast<std::size_t>(expected_rows) * length);
  row_numbers.reserve(static_cast<std::size_t>(expected_rows));
  rows([&](std::int64_t row, const char* bytes) {
    keys.insert(keys.end(), bytes + field_offset_, bytes + field_offset_ + key_length_);
    row_numbers.push_back(static_cast<std::uint32_t>(row));
  });
  if (upper_) upper_in_place(keys.data(), keys.size());
  const std::vector<std::uint32_t> order = ordinals_in_key_order(keys, length, row_numbers.size());

  // The entries in key order; `source` says where each one's key stands now.
  // A unique index keeps the first row of each key.
  const char* key_bytes = keys.data();
  rows_.resize(row_numbers.size());
  std::vector<std::uint32_t> source(row_numbers.size());
  std::size_t kept = 0;
  for (const std::uint32_t ordinal : order) {
    const bool repeats_the_last_kept = unique_ && kept > 0 &&
        std::memcmp(key_bytes + source[kept - 1] * length, key_bytes + ordinal * length, length) == 0;
    if (repeats_the_last_kept) continue;
    source[kept] = ordinal;
    rows_[kept] = row_numbers[ordinal];
    ++kept;
  }
  std::vector<std::uint32_t>().swap(row_numbers);
  move_keys_into_order(keys, source, kept, length);
  keys.resize(kept * length);
  keys_ = std::move(keys);
  rows_.resize(kept);
  keys_.shrink_to_fit();
  rows_.shrink_to_fit();
  fill_prefixes();
}

void Index::fill_fences() {
  fences_.clear();
  for (std::size_t i = 0; i < rows_.size(); i += static_cast<std::size_t>(fence_step)) {
    fences_.push_back(prefixes_[2 * i]);
    fences_.push_back(prefixes_[2 * i + 1]);
  }
}

void Index::fill_prefixes() {
  prefixes_.resize(2 * rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const char* key = keys_.data() + i * static_cast<std::size_t>(key_length_);
    prefixes_[2 * i] = key_word(key, key_length_, 0);
    prefixes_[2 * i + 1] = key_word(key, key_length_, 8);
  }
  fill_fences();
}

void Index::save(FileSystem& files) const {
  File file = create_file_asking_retry(files, file_name_, true);
  std::string header(header_size, '\0');
  std::copy(magic.begin(), magic.end(), header.begin());
  put_le(header, 6, format_version, 2);
  put_le(header, 8, static_cast<std::uint64_t>(key_length_), 4);
  put_le(header, 12, unique_ ? 1 : 0, 4);
  put_le(header, 16, rows_.size(), 8);
  put_le(header, 24, expression_.size(), 4);
  BufferedWriter out(file, 0);
  out.append(header);
  out.append(expression_);
  out.append(keys_.data(), keys_.size());
  std::string row_bytes(rows_.size() * 4, '\0');
  for (std::size_t i = 0; i < rows_.size(); ++i) put_le(row_bytes, 4 * i, rows_[i], 4);
  out.append(row_bytes);
  if (!out.flush()) fail_write(file);
  if (!file.close()) fail_write(file);
}

Index Index::load(FileSystem& files, const std::string& file_name, std::int64_t row_count) {
  File file = open_file_asking_retry(files, file_name, false, true);
  std::int64_t size = file.size();
  char header[header_size];
  if (size < static_cast<std::int64_t>(header_size) || file.read_at(header, header_size, 0) != static_cast<std::int64_t>(header_size) ||
      std::string_view(header, magic.size()) != magic) {
    fail_corruption(file_name, "not an index file");
  }
  if (get_le(header + 6, 2) != format_version) fail_corruption(file_name, "index file version");
  std::uint64_t key_length = get_le(header + 8, 4);
  std::uint64_t unique = get_le(header + 12, 4);
  std::uint64_t count = get_le(header + 16, 8);
  std::uint64_t expression_length = get_le(header + 24, 4);
  if (key_length < 1 || key_length > static_cast<std::uint64_t>(max_key_length) || unique > 1 ||
      expression_length > 1024 || count > static_cast<std::uint64_t>(row_count) ||
      static_cast<std::uint64_t>(size) != header_size + expression_length + count * (key_length + 4)) {
    fail_corruption(file_name, "index file header");
  }
  Index index;
  index.file_name_ = file_name;
  index.key_length_ = static_cast<int>(key_length);
  index.unique_ = unique == 1;
  index.expression_.resize(expression_length);
  index.keys_.resize(count * key_length);
  std::vector<char> row_bytes(count * 4);
  std::int64_t at = header_size;
  auto read_exactly = [&](char* data, std::size_t bytes) {
    if (bytes > 0 && file.read_at(data, bytes, at) != static_cast<std::int64_t>(bytes)) fail_read(file_name);
    at += static_cast<std::int64_t>(bytes);
  };
  read_exactly(index.expression_.data(), index.expression_.size());
  read_exactly(index.keys_.data(), index.keys_.size());
  read_exactly(row_bytes.data(), row_bytes.size());
  index.rows_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t row = get_le(row_bytes.data() + i * 4, 4);
    if (row < 1 || row > static_cast<std::uint64_t>(row_count)) fail_corruption(file_name, "index entry beyond the table");
    index.rows_[i] = static_cast<std::uint32_t>(row);
  }
  index.upper_ = parse_key_expression(index.expression_).upper;
  index.fill_prefixes();
  return index;
}

std::string Index::key_of(const char* row) const {
  std::string key(row + field_offset_, static_cast<std::size_t>(key_length_));
  if (upper_) upper_in_place(key.data(), key.size());
  return key;
}

bool Index::below(std::int64_t position, std::uint64_t hi, std::uint64_t lo, const SearchKey& search,
                  std::int64_t row) const {
  hi &= search.mask_hi;
  if (hi != search.hi) return hi < search.hi;
  lo &= search.mask_lo;
  if (lo != search.lo) return lo < search.lo;
  const char* key = keys_.data() + position * key_length_;
  if (search.text.size() > 16) {
    int order = std::memcmp(key + 16, search.text.data() + 16, search.text.size() - 16);
    if (order != 0) return order < 0;
  }
  // Equal over the search text: below only as an equal key of a lower row.
  return row > 0 && row_at(position) < row;
}

Index::SearchKey Index::search_key(std::string_view text) const {
  SearchKey search;
  search.text = text.substr(0, std::min(text.size(), static_cast<std::size_t>(key_length_)));
  int length = static_cast<int>(search.text.size());
  search.mask_hi = leading_bytes_mask(length);
  search.mask_lo = leading_bytes_mask(length - 8);
  search.hi = key_word(search.text.data(), length, 0) & search.mask_hi;
  search.lo = key_word(search.text.data(), length, 8) & search.mask_lo;
  return search;
}

std::int64_t Index::first_not_below(const SearchKey& search, std::int64_t row) const {
  // First among the fences (every fence_step-th entry, kept together so the
  // search touches little memory), then within one step of entries.
  std::int64_t fence_count = static_cast<std::int64_t>(fences_.size() / 2);
  std::int64_t low_fence = 0;
  std::int64_t high_fence = fence_count;
  while (low_fence < high_fence) {
    std::int64_t middle = low_fence + (high_fence - low_fence) / 2;
    std::size_t at = static_cast<std::size_t>(2 * middle);
    if (below(middle * fence_step, fences_[at], fences_[at + 1], search, row)) {
      low_fence = middle + 1;
    } else {
      high_fence = middle;
    }
  }
  std::int64_t low = low_fence == 0 ? 0 : (low_fence - 1) * fence_step + 1;
  std::int64_t high = std::min(size(), low_fence * fence_step);
  if (low_fence == fence_count) high = size();
  while (low < high) {
    std::int64_t middle = low + (high - low) / 2;
    std::size_t at = static_cast<std::size_t>(2 * middle);
    if (below(middle, prefixes_[at], prefixes_[at + 1], search, row)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

std::int64_t Index::lower_bound(std::string_view key, std::int64_t row) const {
  return first_not_below(search_key(key), row);
}

std::optional<std::int64_t> Index::seek(std::string_view search_text) const {
  if (size() == 0) return std::nullopt;
  SearchKey search = search_key(search_text);
  if (search.text.empty()) return 0;  // the empty text begins every key
  std::int64_t position = first_not_below(search, 0);
  if (position < size() &&
      std::memcmp(keys_.data() + position * key_length_, search.text.data(), search.text.size()) == 0) {
    return position;
  }
  return std::nullopt;
}

}  // namespace wosnet
