#include "categories/category_lookup.h"

#include <algorithm>

#include "categories/category_names.h"
#include "table/index.h"
#include "table/value.h"

namespace wosnet {

int category_row_for(std::string_view category_text) {
  std::string_view text = trim_right_view(category_text);
  // A blank category would otherwise be the beginning of every name and
  // count for the first one; it names no category.
  if (text.empty()) return 0;
  if (text.size() > kCategoryKeyLength) text = text.substr(0, kCategoryKeyLength);

  char key_bytes[kCategoryKeyLength];
  for (std::size_t i = 0; i < text.size(); ++i) key_bytes[i] = upper_ascii(text[i]);
  const std::string_view key(key_bytes, text.size());

  // The padded names are in ascending order, so are their prefixes of any
  // length: the first name whose prefix is not below the key is the candidate.
  const auto candidate = std::partition_point(
      kCategoryNames.begin(), kCategoryNames.end(),
      [key](std::string_view name) { return compare_padded_prefix(name, key) < 0; });
  if (candidate == kCategoryNames.end() || compare_padded_prefix(*candidate, key) != 0) return 0;
  return static_cast<int>(candidate - kCategoryNames.begin()) + 1;
}

}  // namespace wosnet
