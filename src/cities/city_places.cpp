// The places pass of a --places run: the labels of the addresses the
// gazetteer places, and places.dbf with every address's place.
#include <string>
#include <string_view>
#include <vector>

#include "cities/city_label.h"
#include "cities/city_network.h"
#include "cities/city_schemas.h"
#include "places/gazetteer.h"
#include "table/field_spec.h"
#include "table/plain_file.h"
#include "table/table.h"

namespace wosnet {

namespace {

struct AddressRow {
  std::string nr;
  Number csnr;
  std::string label;  // the label as the network counts it
};

// The city of a label as it shows it: the text before its last ", ".
std::string_view label_city(std::string_view label) {
  const std::size_t comma = label.rfind(", ");
  return comma == std::string_view::npos ? label : label.substr(0, comma);
}

void write_places_table(const std::vector<AddressRow>& rows, const std::vector<AddressPlace>& places) {
  file_delete("temp.dbf");
  create_structure_table("temp.dbf");
  append_structure_rows(kPlaceFields);
  file_delete("places.dbf");
  create_table_from("places.dbf", "temp.dbf");
  const FieldRef nr = field_ref("nr");
  const FieldRef csnr = field_ref("csnr");
  const FieldRef city = field_ref("city");
  const FieldRef iso = field_ref("iso");
  const FieldRef lat = field_ref("lat");
  const FieldRef lon = field_ref("lon");
  const FieldRef geonameid = field_ref("geonameid");
  const FieldRef found = field_ref("found");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const AddressPlace& place = places[i];
    append_row();
    write_field(nr, rows[i].nr);
    write_field(csnr, rows[i].csnr);
    write_field(city, label_city(rows[i].label));
    write_field(iso, place.iso);
    if (place.found) {
      write_field(lat, float_number(place.latitude, 9, 4));
      write_field(lon, float_number(place.longitude, 9, 4));
      write_field(geonameid, integer_number(place.geonameid, 10));
    }
    write_field(found, place.found ? "Y" : "N");
  }
  close_table();
  file_delete("temp.dbf");
}

}  // namespace

void place_city_labels(const Gazetteer& gazetteer) {
  select_area(1);
  const FieldRef address = field_ref("cs");
  const FieldRef country = field_ref("country");
  const FieldRef nr = field_ref("nr");
  const FieldRef csnr = field_ref("csnr");
  std::vector<std::string> addresses;
  std::vector<AddressRow> rows;
  addresses.reserve(static_cast<std::size_t>(row_count()));
  rows.reserve(static_cast<std::size_t>(row_count()));
  for (go_top(); !at_end(); skip_rows(1)) {
    addresses.emplace_back(trim_right_view(read_stored(address)));
    rows.push_back({std::string(read_stored(nr)), read_number(csnr), std::string(trim_right_view(read_stored(country)))});
  }
  const std::vector<AddressPlace> places =
      gazetteer.place_addresses(std::vector<std::string_view>(addresses.begin(), addresses.end()));
  std::int64_t row = 1;
  for (std::size_t i = 0; i < rows.size(); ++i, ++row) {
    if (!places[i].found) continue;
    std::string label = places[i].label.substr(0, kCityLabelWidth);
    go_to_row(row);
    write_field(country, label);
    rows[i].label = std::move(label);
  }
  go_bottom();
  skip_rows(1);
  select_area(2);
  write_places_table(rows, places);
  select_area(1);
}

}  // namespace wosnet
