// Joining a text field of the input with its continuation lines, as the
// text-field pass stores TI, SO, SE, SC, WC, ID, FU, FX, AB, RP and DE.
//
// A continuation line is appended after the value without its trailing
// blanks and one blank, and every "||| " is then removed. A line that ended
// in the cut marker "|||" is joined exactly: the next line's data follows
// the text that stood before the marker directly, blanks before it kept.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "table/value.h"

namespace wosnet {

// A joined character field stops growing once it holds this many bytes: the
// further continuation lines of that field are passed over. The fields keep
// at most 254 bytes; it keeps a field of one line of any length (cut into
// pieces of 100 bytes) from costing a join of all its pieces. The abstract,
// a memo of any length, is joined whole.
constexpr std::size_t kJoinedTextLimit = 65'536;

enum class JoinTrim {
  keep,   // TI, SC, WC, ID, FU, FX, AB, RP, DE: the joined value keeps the last line's blanks
  right,  // SO, SE: the joined value loses its trailing blanks
};

struct FieldJoin {
  Text value;  // what is stored after every line
  // While the last line ended in "|||": how much of `value` stood before the
  // marker (the text the next line's data follows).
  std::optional<std::size_t> cut_length;
  // No "||| " begins in `value` before this position, so that a join looks
  // for one from there or from its own line, not through the whole text.
  std::size_t clean_before = 0;
};

// The value after the tagged line: its data as it stands.
FieldJoin start_field_join(std::string_view data);
// The same into `join`, keeping its buffer: a long field's value is too long
// for the allocator's per-thread cache, and the import's threads share its arena.
void restart_field_join(FieldJoin& join, std::string_view data);
// The value after one more continuation line.
void join_continuation(FieldJoin& join, std::string_view data, JoinTrim trim);

}  // namespace wosnet
