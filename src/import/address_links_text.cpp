// The name rules of the address-author links.
#include "import/address_links.h"
#include "table/value.h"

namespace wosnet {

// Position 2 skips the opening "[", since positions count from 1. The semicolon added below ends
// the last name like the others, so the loop needs no separate step for it.
std::vector<std::string> bracket_names(std::string_view bracket_text) {
  std::string list(substring_view(bracket_text, 2));
  list += ';';
  std::vector<std::string> names;
  std::string_view rest = list;
  for (std::size_t semicolon = rest.find(';'); semicolon != std::string_view::npos; semicolon = rest.find(';')) {
    names.emplace_back(trim_left_view(rest.substr(0, semicolon)));
    rest.remove_prefix(semicolon + 1);
  }
  return names;
}

std::string short_name_key(std::string_view name) {
  const std::string key = to_upper(trim_right_view(name));
  const std::int64_t comma_blank = find_first(", ", key);
  // No match gives 0, hence three bytes. In "QUORN, ALBA B." the comma is at 6, so 9 bytes stay:
  // "QUORN, AL".
  return std::string(first_bytes(key, static_cast<std::size_t>(comma_blank + 3)));
}

}  // namespace wosnet
