#include "import/field_join.h"

#include "import/rewrite.h"

namespace wosnet {

namespace {

constexpr std::string_view kMarkerAndBlank = "||| ";

// Where the cut marker begins when `data` ends (before its blanks) in one;
// std::string_view::npos otherwise.
std::size_t cut_marker_position(std::string_view data) {
  const std::size_t end = data.find_last_not_of(' ');
  if (end == std::string_view::npos || end + 1 < kCutMarker.size()) return std::string_view::npos;
  const std::size_t start = end + 1 - kCutMarker.size();
  return data.substr(start, kCutMarker.size()) == kCutMarker ? start : std::string_view::npos;
}

}  // namespace

FieldJoin start_field_join(std::string_view data) {
  FieldJoin join{Text(data), std::nullopt};
  const std::size_t marker = cut_marker_position(data);
  if (marker != std::string_view::npos) join.text_before_cut = Text(data.substr(0, marker));
  return join;
}

void join_continuation(FieldJoin& join, std::string_view data, JoinTrim trim) {
  Text joined = join.text_before_cut ? std::move(*join.text_before_cut) : trim_right(join.value) + " ";
  const std::size_t data_start = joined.size();
  joined.append(data);
  if (trim == JoinTrim::right) joined = trim_right(joined);

  const std::size_t marker = cut_marker_position(data);
  if (marker != std::string_view::npos) {
    // The text before this marker, as the stored value will show it.
    join.text_before_cut = replace_all(std::string_view(joined).substr(0, data_start + marker), kMarkerAndBlank, "");
  } else {
    join.text_before_cut.reset();
  }
  join.value = replace_all(joined, kMarkerAndBlank, "");
}

}  // namespace wosnet
