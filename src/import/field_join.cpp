#include "import/field_join.h"

#include <algorithm>
#include <cstring>

#include "import/rewrite.h"

namespace wosnet {

namespace {

constexpr std::string_view kMarkerAndBlank = "||| ";

// Where the cut marker begins when `data` ends (before its blanks) in one;
// std::string_view::npos otherwise.
std::size_t cut_marker_position(std::string_view data) {
  // Lines are padded to their full width: the blanks go eight at a time.
  const std::string_view text = trim_right_view(data);
  return text.ends_with(kCutMarker) ? text.size() - kCutMarker.size() : std::string_view::npos;
}

// Removes every "||| " from `text`, from `from` on, in one pass from the left
// as replace_all does, in place. A `position` at or after `from` (one that no
// "||| " straddles) moves to where its byte lands.
void remove_markers_and_blank(Text& text, std::size_t from, std::optional<std::size_t>& position) {
  bool moved = !position || *position < from;
  std::size_t write = from;
  std::size_t read = from;
  for (;;) {
    const std::size_t next = std::string_view(text).find(kMarkerAndBlank, read);
    const std::size_t end = next == std::string_view::npos ? text.size() : next;
    if (!moved && *position <= end) {
      *position = write + (*position - read);
      moved = true;
    }
    std::memmove(text.data() + write, text.data() + read, end - read);
    write += end - read;
    if (next == std::string_view::npos) break;
    read = next + kMarkerAndBlank.size();
  }
  text.resize(write);
}

}  // namespace

FieldJoin start_field_join(std::string_view data) {
  FieldJoin join;
  restart_field_join(join, data);
  return join;
}

void restart_field_join(FieldJoin& join, std::string_view data) {
  join.value.assign(data);
  join.cut_length.reset();
  join.clean_before = 0;
  const std::size_t marker = cut_marker_position(data);
  if (marker != std::string_view::npos) join.cut_length = marker;
}

// The value is joined in place: a long abstract's many cut lines would
// otherwise copy the whole text several times per line.
void join_continuation(FieldJoin& join, std::string_view data, JoinTrim trim) {
  Text& joined = join.value;
  if (join.cut_length) {
    joined.resize(*join.cut_length);
  } else {
    joined.resize(trim_right_view(joined).size());
    joined += ' ';
  }
  const std::size_t data_start = joined.size();
  joined.append(data);
  if (trim == JoinTrim::right) joined.resize(trim_right_view(joined).size());

  // The marker's pipes end no "||| " that begins before them, so the text
  // before the marker comes out of the removal as it would alone.
  const std::size_t marker = cut_marker_position(data);
  join.cut_length.reset();
  if (marker != std::string_view::npos) join.cut_length = data_start + marker;
  // A new "||| " takes at least one byte of this line or the blank before it.
  const std::size_t search_from = std::min(join.clean_before, data_start >= 4 ? data_start - 4 : 0);
  const std::size_t first = std::string_view(joined).find(kMarkerAndBlank, search_from);
  if (first == std::string_view::npos) {
    join.clean_before = joined.size();
    return;
  }
  remove_markers_and_blank(joined, first, join.cut_length);
  // Taking one out can join bytes into a new one, beginning at most three
  // bytes before the first removal; the next line's pass takes that one.
  join.clean_before = first >= 3 ? first - 3 : 0;
}

}  // namespace wosnet
