#include "import/keywords_text.h"

#include "table/value.h"

namespace wosnet {

std::vector<std::string_view> list_items(std::string_view field) {
  std::vector<std::string_view> items;
  if (!sorts_after_blank(trim_right_view(field))) return items;
  std::size_t semicolon = field.find(';');
  if (semicolon == std::string_view::npos) {
    items.push_back(trim_right_view(field));
    return items;
  }
  std::string_view rest = field;
  for (; semicolon != std::string_view::npos; semicolon = rest.find(';')) {
    // Two semicolons in a row (an entity's before the separator, as in
    // "Chlorophyll & alpha;; Fluorescence lifetime") or one at the start
    // leave nothing between them: that is no item and takes no position.
    const std::string_view item = rest.substr(0, semicolon);
    if (!trim_right_view(item).empty()) items.push_back(item);
    rest.remove_prefix(semicolon + 1);
    // The blank after a semicolon belongs to the separator. Where none
    // follows (the export writes "&uuml;" inside a keyword), the next item
    // begins right after the semicolon and keeps its first character.
    if (rest.starts_with(' ')) rest.remove_prefix(1);
  }
  if (sorts_after_blank(trim_right_view(rest))) items.push_back(trim_right_view(rest));
  return items;
}

}  // namespace wosnet
