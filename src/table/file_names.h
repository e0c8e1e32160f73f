// File names as the table layer forms them: a default extension is added only
// to a name that has none; everything else is used exactly as given.
#pragma once

#include <string>
#include <string_view>

namespace wosnet {

// True when the last path component holds a '.'.
inline bool has_extension(std::string_view name) {
  std::size_t slash = name.find_last_of('/');
  std::size_t dot = name.find_last_of('.');
  return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

// The name with extension (".dbf", ".ntx", ".txt") added when it has none.
inline std::string with_default_extension(std::string_view name, std::string_view extension) {
  std::string result(name);
  if (!has_extension(name)) result += extension;
  return result;
}

}  // namespace wosnet
