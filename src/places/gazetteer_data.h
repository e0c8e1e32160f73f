// The gazetteer as it stands in memory: the file's text, read once, and
// tables of views into it. Shared by the loader and the address rule.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "places/gazetteer.h"
#include "table/file_io.h"

namespace wosnet {

struct Gazetteer::Data {
  struct Country {
    std::string_view iso;
    std::string_view label;
    // Other codes whose places count as this country's: "HK,MO", "GB/NIR"
    // (only that division of GB).
    std::string_view also;
  };
  struct Key {  // a folded spelling and what it stands for, sorted by spelling
    std::string_view folded;
    std::uint32_t item;  // index into the table the key belongs to
  };
  struct Division {  // sorted by country, then folded name or code
    std::string_view iso;
    std::string_view folded;
    std::string_view code;
  };
  struct Place {
    std::int32_t geonameid;
    char iso[2];
    std::string_view division;
    std::int32_t latitude;   // 1/10,000 degree
    std::int32_t longitude;
    std::uint32_t own_name = UINT32_MAX;  // index into names: GeoNames' ASCII name of the place
  };
  struct Name {
    std::string_view written;  // as the gazetteer spells it
    std::uint32_t first_place;  // into name_places: the places of this name, most populous first
    std::uint32_t place_count;
  };

  Data() = default;
  Data(const Data&) = delete;
  Data& operator=(const Data&) = delete;
  ~Data();

  FileSystem* files = nullptr;     // the file system that mapped the file
  const char* mapping = nullptr;  // the file, mapped
  std::int64_t mapping_size = 0;
  std::string_view text;     // the whole file
  std::string folded_names[2];  // the names' folded forms, one after another, in two halves
  std::vector<Country> countries;
  std::vector<Key> country_keys;
  std::vector<Division> divisions;
  std::vector<Place> places;
  std::vector<Name> names;
  std::vector<std::string_view> name_keys;  // folded form of names[i], in the same (sorted) order
  std::vector<std::uint32_t> name_places;

  // The places whose name folds to `folded`, as (name index, place index)
  // pairs: by name, then by falling population.
  template <typename Visit>
  void for_each_named(std::string_view folded, Visit&& visit) const;
  const Country* country_of(std::string_view iso) const;
  // Country index for a folded spelling, or -1.
  int country_index(std::string_view folded) const;
  // The division code a folded name or code stands for in a country; empty when none.
  std::string_view division_code(std::string_view iso, std::string_view folded) const;
};

template <typename Visit>
void Gazetteer::Data::for_each_named(std::string_view folded, Visit&& visit) const {
  auto at = std::lower_bound(name_keys.begin(), name_keys.end(), folded);
  for (; at != name_keys.end() && *at == folded; ++at) {
    const auto name = static_cast<std::uint32_t>(at - name_keys.begin());
    const Name& entry = names[name];
    for (std::uint32_t i = 0; i < entry.place_count; ++i) visit(name, name_places[entry.first_place + i]);
  }
}

}  // namespace wosnet
