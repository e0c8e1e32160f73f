// The name rules of the address-author links.
#include "import/address_links.h"
#include "import/row_text.h"

namespace wosnet {

namespace rt = row_text;

std::vector<std::string> bracket_names(std::string_view bracket_text) {
  std::string list(rt::substring(bracket_text, 2));
  list += ';';
  std::vector<std::string> names;
  std::string_view rest = list;
  for (std::size_t semicolon = rest.find(';'); semicolon != std::string_view::npos; semicolon = rest.find(';')) {
    names.emplace_back(rt::trim_left(rest.substr(0, semicolon)));
    rest.remove_prefix(semicolon + 1);
  }
  return names;
}

std::string short_name_key(std::string_view name) {
  const std::string key = rt::to_upper(rt::trim_right(name));
  const std::int64_t comma_blank = rt::find_first(", ", key);
  return std::string(rt::first(key, static_cast<std::size_t>(comma_blank + 3)));
}

}  // namespace wosnet
