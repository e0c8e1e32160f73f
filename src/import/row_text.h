// Small text rules the address, reference and keyword passes apply to the
// texts they read from table fields. They follow the value rules of the
// system (table/value.h) and work on string views, so the hot loops of the
// import need no copies and the pure rules can be tested on their own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wosnet::row_text {

// Without trailing blanks (0x20 only).
inline std::string_view trim_right(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

// Without leading white space: blank, tab, line feed, carriage return.
inline std::string_view trim_left(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() &&
         (text[start] == ' ' || text[start] == '\t' || text[start] == '\n' || text[start] == '\r')) {
    ++start;
  }
  return text.substr(start);
}

inline std::string_view trim_both(std::string_view text) { return trim_left(trim_right(text)); }

// An empty needle is contained in nothing.
inline bool contains(std::string_view needle, std::string_view text) {
  return !needle.empty() && text.find(needle) != std::string_view::npos;
}

// 1-based position of the first or last occurrence, 0 when there is none.
inline std::int64_t find_first(std::string_view needle, std::string_view text) {
  if (needle.empty() || needle.size() > text.size()) return 0;
  std::size_t at = text.find(needle);
  return at == std::string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
}
inline std::int64_t find_last(std::string_view needle, std::string_view text) {
  if (needle.empty() || needle.size() > text.size()) return 0;
  std::size_t at = text.rfind(needle);
  return at == std::string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
}

// The value rules' substring: 1-based start; 0 counts as 1; a negative start
// counts from the end; a length of 0 or less gives the empty text.
inline std::string_view substring(std::string_view text, std::int64_t start) {
  const auto n = static_cast<std::int64_t>(text.size());
  std::int64_t begin = start;  // 1-based
  if (start < 0) {
    begin = n + start < 0 ? 1 : n + start + 1;
  } else if (start == 0) {
    begin = 1;
  }
  if (begin > n) return {};
  return text.substr(static_cast<std::size_t>(begin - 1));
}
inline std::string_view substring(std::string_view text, std::int64_t start, std::int64_t length) {
  if (length <= 0) return {};
  std::string_view rest = substring(text, start);
  return rest.substr(0, static_cast<std::size_t>(std::min<std::int64_t>(length, static_cast<std::int64_t>(rest.size()))));
}

// The first n bytes (a field of width n keeps no more).
inline std::string_view first(std::string_view text, std::size_t n) { return text.substr(0, std::min(n, text.size())); }

// Sorts after a blank: not empty and its first byte is above 0x20.
inline bool sorts_after_blank(std::string_view text) {
  return !text.empty() && static_cast<unsigned char>(text.front()) > 0x20;
}

// Whether the text, read as a number by the value rules (leading white
// space, an optional sign, digits with at most one point), is above 0.
inline bool reads_as_positive_number(std::string_view text) {
  text = trim_left(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  bool point_seen = false;
  bool nonzero_digit = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (c != '0') nonzero_digit = true;
    } else if (c == '.' && !point_seen) {
      point_seen = true;
    } else {
      break;
    }
  }
  return nonzero_digit && !negative;
}

// Every occurrence of the search text removed, scanning left to right.
inline std::string remove_all(std::string_view text, std::string_view search) {
  std::string result;
  result.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t hit = text.find(search, at);
    if (search.empty() || hit == std::string_view::npos) {
      result.append(text.substr(at));
      break;
    }
    result.append(text.substr(at, hit - at));
    at = hit + search.size();
  }
  return result;
}

inline std::string to_upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

inline bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace wosnet::row_text
