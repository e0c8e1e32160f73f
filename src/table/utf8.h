// UTF-8 read one character at a time, for the places that show text to a
// person (the screen, the report page); the tables keep their bytes as they are.
#pragma once

#include <cstddef>
#include <string_view>

namespace wosnet {

// The UTF-8 byte-order mark, which a download may begin with (and a joined
// one may hold where two files met).
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Utf8Sequence {
  std::size_t length;  // bytes taken: the whole character, or the broken start of one
  bool valid;          // a whole character (overlong forms, surrogates and code points past U+10FFFF are not)
  char32_t code;       // its code point when valid
};

// The sequence at the start of a non-empty text. An invalid one is the
// longest start of a character that breaks off (at least one byte), which a
// browser shows as one replacement character.
Utf8Sequence next_utf8_sequence(std::string_view text);

// Characters, not bytes: a UTF-8 continuation byte does not start one.
std::size_t character_count(std::string_view text);

}  // namespace wosnet
