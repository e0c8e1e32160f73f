// Keys from a byte stream: what a terminal or a pipe sends for each key of
// the keyboard, decoded into the console's key codes.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace wosnet {

class KeyDecoder {
 public:
  static constexpr int kNoByte = -1;      // the wait ran out
  static constexpr int kEndOfBytes = -2;  // no more bytes will come
  // How long an Esc waits for the rest of a key sequence before it counts
  // as the Esc key itself.
  static constexpr int kEscapeWaitMs = 50;

  // The next byte, waiting at most wait_ms milliseconds (-1: as long as it
  // takes); kNoByte or kEndOfBytes otherwise.
  using ByteSource = std::function<int(int wait_ms)>;

  explicit KeyDecoder(ByteSource source) : source_(std::move(source)) {}

  // The next key; end_of_input once the bytes have run out.
  // CR, LF and CR LF are Enter; 0x7F and 0x08 Backspace; ESC [ and ESC O
  // sequences the cursor and editing keys; a lone ESC the Esc key.
  Key next();

 private:
  int take(int wait_ms);
  Key decode_csi();
  Key decode_ss3();

  ByteSource source_;
  int pushed_back_ = kNoByte;
  bool skip_line_feed_ = false;  // the LF of a CR LF pair
};

// Every key in a byte string, as a pipe would deliver it.
std::vector<Key> keys_from_bytes(std::string_view bytes);

}  // namespace wosnet
