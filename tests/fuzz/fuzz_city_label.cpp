// The city-label rule chain and the capitalisation on arbitrary address and
// country texts (the input split at its first 0x00 byte: address, country).
// A label never exceeds the COUNTRY field; capitalising keeps the length.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cities/city_label.h"
#include "cities/label_capitalisation.h"
#include "fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wosnet;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view address = input.substr(0, split);
  const std::string_view country = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

  const Text folded = fold_uk_country(country);
  const Text label = city_label(address, folded);
  fuzzing::require(label.size() <= static_cast<std::size_t>(kCityLabelWidth));
  for (char byte : label) fuzzing::require(byte < 'A' || byte > 'Z');

  const Text shown = capitalise_label(label);
  fuzzing::require(shown.size() == trim_right(label).size());
  const Text shown_address = capitalise_label(address);
  fuzzing::require(shown_address.size() == trim_right(address).size());
  return 0;
}
