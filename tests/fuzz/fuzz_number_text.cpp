// text_to_number on arbitrary bytes and number_to_text on arbitrary values,
// widths and decimals. Every written number fills exactly its width, and a
// written integer that fits reads back as itself.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz_folder.h"
#include "table/value.h"

namespace {

using namespace wosnet;

// Reads a value of type T from the front of the input (zeros when it runs out).
template <typename T>
T take(const std::uint8_t*& data, std::size_t& size) {
  T value{};
  const std::size_t count = std::min(sizeof(T), size);
  std::memcpy(&value, data, count);
  data += count;
  size -= count;
  return value;
}

void check_written(const Text& written, int width) { fuzzing::require(static_cast<int>(written.size()) == width); }

// Widths and decimals as fields and the logic use them, with some room on
// either side (numeric fields are at most 255 wide; the logic never asks for more).
int width_of(std::int16_t raw) { return static_cast<int>(raw % 300); }

void write_every_way(const Number& n, int width, int decimals) {
  const Text own = number_to_text(n);
  if (n.width >= 1 && n.width <= 20 && n.decimals >= 0 && n.decimals <= 20) {
    check_written(own, n.decimals > 0 ? n.width + 1 + n.decimals : n.width);
  }
  const Text plain = number_to_text(n, width);
  check_written(plain, width < 1 ? 10 : width);
  const Text with_decimals = number_to_text(n, width, decimals);
  check_written(with_decimals, width < 1 ? 10 : width);
  if (!n.is_float && width >= 1 && plain.find('*') == Text::npos) {
    const Number back = text_to_number(plain);
    fuzzing::require(!back.is_float && back.integer == n.integer);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto mode = take<std::uint8_t>(data, size);
  const int width = width_of(take<std::int16_t>(data, size));
  const int decimals = width_of(take<std::int16_t>(data, size)) / 8;
  Number n;
  switch (mode % 3) {
    case 0: {  // the rest of the input is the text of a number
      n = text_to_number(std::string_view(reinterpret_cast<const char*>(data), size));
      fuzzing::require(n.width >= 1 && n.decimals >= 0);
      break;
    }
    case 1:
      n = integer_number(take<std::int64_t>(data, size), 10);
      break;
    default: {
      const auto bits = take<std::uint64_t>(data, size);
      double value;
      std::memcpy(&value, &bits, sizeof value);
      n = float_number(value, std::clamp(width_of(take<std::int16_t>(data, size)), -5, 20),
                       std::clamp(width_of(take<std::int16_t>(data, size)), -5, 20));
      break;
    }
  }
  write_every_way(n, width, decimals);
  return 0;
}
