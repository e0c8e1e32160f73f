// The places rule on arbitrary address texts, with the shipped gazetteer: a
// place found has a label of its city and country and coordinates on the
// globe; an address not found has neither; labels are looked up alike.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_folder.h"
#include "places/gazetteer.h"
#include "table/file_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wosnet;
  static const Gazetteer gazetteer = Gazetteer::load(wosnet::operating_system_files(), WOSNET_GAZETTEER_FILE);
  const std::string_view address(reinterpret_cast<const char*>(data), size);

  const AddressPlace place = gazetteer.place_address(address);
  fuzzing::require(place.iso.empty() || place.iso.size() == 2);
  if (place.found) {
    fuzzing::require(!place.city.empty() && !place.country.empty());
    fuzzing::require(place.label == place.city + ", " + place.country);
    fuzzing::require(std::abs(place.latitude) <= 90 && std::abs(place.longitude) <= 180);
    fuzzing::require(place.geonameid > 0);
    // A label the rule made names a place of its country.
    fuzzing::require(gazetteer.label_names_place(place.label));
  } else {
    fuzzing::require(place.label.empty() && place.city.empty() && place.geonameid == 0);
  }
  // Twice in a batch: the same place for both, one spelling.
  const std::vector<AddressPlace> both = gazetteer.place_addresses({address, address});
  fuzzing::require(both.size() == 2 && both[0].label == both[1].label && both[0].found == place.found);
  gazetteer.label_names_place(address);
  return 0;
}
