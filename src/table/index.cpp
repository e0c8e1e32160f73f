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

#include "table/file_io.h"
#include "table/layer_failures.h"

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

// The first eight key bytes as one number that orders like the bytes.
std::uint64_t key_prefix(const char* key, int key_length) {
  std::uint64_t prefix = 0;
  int n = std::min(key_length, 8);
  for (int i = 0; i < 8; ++i) prefix = (prefix << 8) | (i < n ? static_cast<unsigned char>(key[i]) : 0U);
  return prefix;
}

struct SortItem {
  std::uint64_t prefix;
  std::uint32_t ordinal;  // position among the rows read, which is row order
};

}  // namespace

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
                   bool unique, const RowSource& rows) {
  Index index;
  index.file_name_ = std::move(file_name);
  index.expression_ = std::move(expression);
  index.upper_ = upper;
  index.unique_ = unique;
  index.key_length_ = key_length;
  index.field_offset_ = field_offset;
  index.rebuild(rows);
  return index;
}

void Index::rebuild(const RowSource& rows) {
  const std::size_t length = static_cast<std::size_t>(key_length_);
  std::vector<char> keys;
  std::vector<std::uint32_t> row_numbers;
  rows([&](std::int64_t row, const char* bytes) {
    keys.insert(keys.end(), bytes + field_offset_, bytes + field_offset_ + key_length_);
    row_numbers.push_back(static_cast<std::uint32_t>(row));
  });
  if (upper_) upper_in_place(keys.data(), keys.size());

  std::vector<SortItem> items(row_numbers.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    items[i] = SortItem{key_prefix(keys.data() + i * length, key_length_), static_cast<std::uint32_t>(i)};
  }
  const char* key_bytes = keys.data();
  const std::size_t rest = length > 8 ? length - 8 : 0;
  std::sort(items.begin(), items.end(), [key_bytes, length, rest](const SortItem& a, const SortItem& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    if (rest > 0) {
      int order = std::memcmp(key_bytes + a.ordinal * length + 8, key_bytes + b.ordinal * length + 8, rest);
      if (order != 0) return order < 0;
    }
    return a.ordinal < b.ordinal;  // equal keys stay in row order
  });

  keys_.clear();
  rows_.clear();
  keys_.reserve(keys.size());
  rows_.reserve(row_numbers.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const char* key = key_bytes + items[i].ordinal * length;
    if (unique_ && !rows_.empty() && std::memcmp(keys_.data() + keys_.size() - length, key, length) == 0) continue;
    keys_.insert(keys_.end(), key, key + length);
    rows_.push_back(row_numbers[items[i].ordinal]);
  }
  keys_.shrink_to_fit();
  rows_.shrink_to_fit();
}

void Index::save() const {
  File file;
  while (!(file = File::create(file_name_, true)).is_open()) ask_retry(FailureKind::create, file_name_);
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
  for (std::uint32_t row : rows_) {
    char bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((row >> (8 * i)) & 0xFF);
    out.append(bytes, 4);
  }
  if (!out.flush()) fail_write(file_name_);
  if (!file.close()) fail_write(file_name_);
}

Index Index::load(const std::string& file_name, std::int64_t row_count) {
  File file;
  while (!(file = File::open(file_name, false, true)).is_open()) ask_retry(FailureKind::open, file_name);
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
  return index;
}

std::string Index::key_of(const char* row) const {
  std::string key(row + field_offset_, static_cast<std::size_t>(key_length_));
  if (upper_) upper_in_place(key.data(), key.size());
  return key;
}

std::int64_t Index::lower_bound(std::string_view key, std::int64_t row) const {
  std::int64_t low = 0;
  std::int64_t high = size();
  const std::size_t length = std::min(static_cast<std::size_t>(key_length_), key.size());
  if (length == 0) return 0;
  while (low < high) {
    std::int64_t middle = low + (high - low) / 2;
    int order = std::memcmp(keys_.data() + middle * key_length_, key.data(), length);
    bool below = order < 0 || (order == 0 && row_at(middle) < row);
    if (below) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

std::optional<std::int64_t> Index::seek(std::string_view search_text) const {
  std::string_view wanted = search_text.substr(0, std::min(search_text.size(), static_cast<std::size_t>(key_length_)));
  if (size() == 0) return std::nullopt;
  if (wanted.empty()) return 0;  // the empty text begins every key
  std::int64_t low = 0;
  std::int64_t high = size();
  while (low < high) {
    std::int64_t middle = low + (high - low) / 2;
    if (std::memcmp(keys_.data() + middle * key_length_, wanted.data(), wanted.size()) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low < size() && std::memcmp(keys_.data() + low * key_length_, wanted.data(), wanted.size()) == 0) return low;
  return std::nullopt;
}

}  // namespace wosnet
