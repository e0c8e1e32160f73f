#include "places/place_text.h"

namespace wosnet {

namespace {

// Base letters of U+00C0 to U+024F (Latin-1 Supplement letters and Latin
// Extended-A and -B), lower case; empty for the signs among them.
constexpr const char* kLatinBase[] = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e",
    "i", "i", "i", "i", "d", "n", "o", "o", "o", "o", "o", "",
    "o", "u", "u", "u", "u", "y", "th", "ss", "a", "a", "a", "a",
    "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "", "o", "u", "u", "u",
    "u", "y", "th", "y", "a", "a", "a", "a", "a", "a", "c", "c",
    "c", "c", "c", "c", "c", "c", "d", "d", "d", "d", "e", "e",
    "e", "e", "e", "e", "e", "e", "e", "e", "g", "g", "g", "g",
    "g", "g", "g", "g", "h", "h", "h", "h", "i", "i", "i", "i",
    "i", "i", "i", "i", "i", "i", "ij", "ij", "j", "j", "k", "k",
    "", "l", "l", "l", "l", "l", "l", "l", "l", "l", "l", "n",
    "n", "n", "n", "n", "n", "", "", "", "o", "o", "o", "o",
    "o", "o", "oe", "oe", "r", "r", "r", "r", "r", "r", "s", "s",
    "s", "s", "s", "s", "s", "s", "t", "t", "t", "t", "t", "t",
    "u", "u", "u", "u", "u", "u", "u", "u", "u", "u", "u", "u",
    "w", "w", "y", "y", "y", "z", "z", "z", "z", "z", "z", "s",
    "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "o", "o", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "u",
    "u", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "dz", "dz", "dz", "lj",
    "lj", "lj", "nj", "nj", "nj", "a", "a", "i", "i", "o", "o", "u",
    "u", "u", "u", "u", "u", "u", "u", "u", "u", "", "a", "a",
    "a", "a", "", "", "", "", "g", "g", "k", "k", "o", "o",
    "o", "o", "", "", "j", "dz", "dz", "dz", "g", "g", "", "",
    "n", "n", "a", "a", "", "", "", "", "a", "a", "a", "a",
    "e", "e", "e", "e", "i", "i", "i", "i", "o", "o", "o", "o",
    "r", "r", "r", "r", "u", "u", "u", "u", "s", "s", "t", "t",
    "", "", "h", "h", "", "", "", "", "", "", "a", "a",
    "e", "e", "o", "o", "o", "o", "o", "o", "o", "o", "y", "y",
    "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "",
};
constexpr char32_t kLatinFirst = 0xC0;
constexpr char32_t kLatinEnd = kLatinFirst + sizeof(kLatinBase) / sizeof(kLatinBase[0]);

// One UTF-8 character at the start of `text`: its code point (0xFFFD for a
// broken sequence) and its length.
char32_t next_code_point(std::string_view text, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (lead >= 0x80 && lead < 0xC0) need = 1;
  if (need > text.size()) need = 1;
  char32_t code = need == 1 ? (lead < 0x80 ? lead : 0xFFFD) : lead & (0x7F >> need);
  for (std::size_t i = 1; i < need; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      length = i;
      return 0xFFFD;
    }
    code = (code << 6) | (byte(i) & 0x3F);
  }
  length = need;
  return code;
}

// Ends the word that begins at `start` of `folded`: "st" and "ste" become
// "saint" and "sainte".
void end_word(std::string& folded, std::size_t start) {
  const std::string_view word = std::string_view(folded).substr(start);
  if (word == "st") {
    folded.replace(start, 2, "saint");
  } else if (word == "ste") {
    folded.replace(start, 3, "sainte");
  }
}

}  // namespace

void fold_place_name_into(std::string_view text, std::string& folded) {
  folded.clear();
  std::size_t word_start = std::string::npos;  // where the current word begins, npos between words
  const auto letter = [&](std::string_view base) {
    if (word_start == std::string::npos) {
      if (!folded.empty()) folded += ' ';
      word_start = folded.size();
    }
    folded += base;
  };
  const auto word_break = [&] {
    if (word_start == std::string::npos) return;
    end_word(folded, word_start);
    word_start = std::string::npos;
  };
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      ++at;
      const char c = static_cast<char>(byte);
      if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        letter(std::string_view(&c, 1));
      } else if (c >= 'A' && c <= 'Z') {
        const char lower = static_cast<char>(c - 'A' + 'a');
        letter(std::string_view(&lower, 1));
      } else if (c != '\'' && c != '`') {
        word_break();
      }
      continue;
    }
    std::size_t length = 1;
    const char32_t code = next_code_point(text.substr(at), length);
    at += length;
    if (code == U'\u2019' || code == U'\u02BC' || code == U'\u2018') continue;
    if (code >= kLatinFirst && code < kLatinEnd && *kLatinBase[code - kLatinFirst] != '\0') {
      letter(kLatinBase[code - kLatinFirst]);
    } else {
      word_break();
    }
  }
  word_break();
}

std::string fold_place_name(std::string_view text) {
  std::string folded;
  fold_place_name_into(text, folded);
  return folded;
}

}  // namespace wosnet
