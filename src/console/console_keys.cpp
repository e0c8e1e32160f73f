// Key decoding shared by the real terminal, piped input and test scripts.
#include "console/console_keys.h"

#include <cstddef>
#include <string>

namespace wosnet {

namespace {

constexpr int kMaxSequenceLength = 16;

struct SequenceNumbers {
  int first = 1;
  int modifier = 1;  // xterm: 1 + (shift 1, alt 2, ctrl 4)
};

SequenceNumbers parse_numbers(const std::string& parameters) {
  SequenceNumbers numbers;
  const auto separator = parameters.find(';');
  const std::string first = parameters.substr(0, separator);
  if (!first.empty() && first.find_first_not_of("0123456789") == std::string::npos && first.size() < 4) {
    numbers.first = std::stoi(first);
  }
  if (separator != std::string::npos) {
    const std::string modifier = parameters.substr(separator + 1);
    if (!modifier.empty() && modifier.find_first_not_of("0123456789") == std::string::npos &&
        modifier.size() < 4) {
      numbers.modifier = std::stoi(modifier);
    }
  }
  return numbers;
}

bool with_ctrl(const SequenceNumbers& numbers) { return numbers.modifier > 1 && ((numbers.modifier - 1) & 4) != 0; }

}  // namespace

int KeyDecoder::take(int wait_ms) {
  if (pushed_back_ != kNoByte) {
    const int byte = pushed_back_;
    pushed_back_ = kNoByte;
    return byte;
  }
  return source_(wait_ms);
}

Key KeyDecoder::next() {
  int byte = take(-1);
  if (skip_line_feed_) {
    skip_line_feed_ = false;
    if (byte == '\n') byte = take(-1);
  }
  if (byte == kEndOfBytes || byte == kNoByte) {
    pushed_back_ = kEndOfBytes;  // stays at the end from now on
    return key_of(KeyCode::end_of_input);
  }
  switch (byte) {
    case '\r':
      skip_line_feed_ = true;
      return key_of(KeyCode::enter);
    case '\n': return key_of(KeyCode::enter);
    case '\t': return key_of(KeyCode::tab);
    case 0x7F:
    case 0x08: return key_of(KeyCode::backspace);
    case 0x17: return key_of(KeyCode::ctrl_w);
    case 0x1B: {
      const int following = take(kEscapeWaitMs);
      if (following == '[') return decode_csi();
      if (following == 'O') return decode_ss3();
      if (following >= 0 || following == kEndOfBytes) pushed_back_ = following;
      return key_of(KeyCode::escape);
    }
    default: break;
  }
  if (byte < 0x20) return key_of(KeyCode::other);
  return character_key(static_cast<unsigned char>(byte));
}

Key KeyDecoder::decode_csi() {
  std::string parameters;
  for (int length = 0; length < kMaxSequenceLength; ++length) {
    const int byte = take(kEscapeWaitMs);
    if (byte < 0) {
      if (byte == kEndOfBytes) pushed_back_ = kEndOfBytes;
      return key_of(KeyCode::other);
    }
    if (byte >= 0x20 && byte <= 0x3F) {
      parameters.push_back(static_cast<char>(byte));
      continue;
    }
    const SequenceNumbers numbers = parse_numbers(parameters);
    switch (byte) {
      case 'A': return key_of(KeyCode::up);
      case 'B': return key_of(KeyCode::down);
      case 'C': return key_of(KeyCode::right);
      case 'D': return key_of(KeyCode::left);
      case 'H': return key_of(with_ctrl(numbers) ? KeyCode::ctrl_home : KeyCode::home);
      case 'F': return key_of(KeyCode::end);
      case 'Z': return key_of(KeyCode::shift_tab);
      case '^':  // rxvt: Ctrl with the editing keys
        return key_of(numbers.first == 1 || numbers.first == 7 ? KeyCode::ctrl_home : KeyCode::other);
      case '~':
        switch (numbers.first) {
          case 1:
          case 7: return key_of(with_ctrl(numbers) ? KeyCode::ctrl_home : KeyCode::home);
          case 2: return key_of(KeyCode::insert);
          case 3: return key_of(KeyCode::del);
          case 4:
          case 8: return key_of(KeyCode::end);
          case 5: return key_of(KeyCode::page_up);
          case 6: return key_of(KeyCode::page_down);
          default: return key_of(KeyCode::other);
        }
      case '[':  // Linux console function keys: ESC [ [ letter
        take(kEscapeWaitMs);
        return key_of(KeyCode::other);
      default: return key_of(KeyCode::other);
    }
  }
  return key_of(KeyCode::other);
}

Key KeyDecoder::decode_ss3() {
  const int byte = take(kEscapeWaitMs);
  switch (byte) {
    case 'A': return key_of(KeyCode::up);
    case 'B': return key_of(KeyCode::down);
    case 'C': return key_of(KeyCode::right);
    case 'D': return key_of(KeyCode::left);
    case 'H': return key_of(KeyCode::home);
    case 'F': return key_of(KeyCode::end);
    case kEndOfBytes: pushed_back_ = kEndOfBytes; return key_of(KeyCode::other);
    default: return key_of(KeyCode::other);
  }
}

std::vector<Key> keys_from_bytes(std::string_view bytes) {
  std::size_t position = 0;
  KeyDecoder decoder([&](int) {
    return position < bytes.size() ? static_cast<int>(static_cast<unsigned char>(bytes[position++]))
                                   : KeyDecoder::kEndOfBytes;
  });
  std::vector<Key> keys;
  for (Key key = decoder.next(); key.code != KeyCode::end_of_input; key = decoder.next()) keys.push_back(key);
  return keys;
}

}  // namespace wosnet
