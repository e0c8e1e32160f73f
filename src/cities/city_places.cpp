// The places pass of a --places run: the labels of the addresses the
// gazetteer places, and places.dbf with every address's place.
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cities/city_label.h"
#include "cities/city_network.h"
#include "cities/city_schemas.h"
#include "places/gazetteer.h"
#include "table/field_spec.h"
#include "table/plain_file.h"
#include "table/quiet_thread.h"
#include "table/row_layout.h"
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
  const RowLayout layout = RowLayout::of_current_table();
  const FieldRef nr = field_ref("nr");
  const FieldRef csnr = field_ref("csnr");
  const FieldRef city = field_ref("city");
  const FieldRef iso = field_ref("iso");
  const FieldRef lat = field_ref("lat");
  const FieldRef lon = field_ref("lon");
  const FieldRef geonameid = field_ref("geonameid");
  const FieldRef found = field_ref("found");
  // The rows are laid out here and reach the table a batch at a time; every
  // value fits its field (coordinates within 180 degrees, ids of 9 digits).
  RowBatch batch([](std::string& laid_out) { append_stored_rows(laid_out); });
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const AddressPlace& place = places[i];
    char* const row = layout.add_blank_row(batch.rows());
    layout.put_text(row, nr, rows[i].nr);
    layout.put_number(row, csnr, rows[i].csnr);
    layout.put_text(row, city, label_city(rows[i].label));
    layout.put_text(row, iso, place.iso);
    if (place.found) {
      layout.put_number(row, lat, float_number(place.latitude, 9, 4));
      layout.put_number(row, lon, float_number(place.longitude, 9, 4));
      layout.put_number(row, geonameid, integer_number(place.geonameid, 10));
    }
    layout.put_text(row, found, place.found ? "Y" : "N");
    batch.hand_over_when_full();
  }
  batch.finish();
  close_table();
  file_delete("temp.dbf");
}

}  // namespace

AddressPlacing::AddressPlacing(GazetteerLoad& gazetteer) {
  select_area(1);
  open_table("cs.dbf");
  const FieldRef address = field_ref("cs");
  addresses_.reserve(static_cast<std::size_t>(row_count()));
  for (go_top(); !at_end(); skip_rows(1)) addresses_.emplace_back(trim_right_view(read_stored(address)));
  close_table();
  thread_ = start_quiet_thread([this, &gazetteer] {
    try {
      places_ = gazetteer.get().place_addresses(std::vector<std::string_view>(addresses_.begin(), addresses_.end()));
    } catch (...) {
      failure_ = std::current_exception();
    }
  });
}

AddressPlacing::~AddressPlacing() {
  if (thread_.joinable()) thread_.join();
}

const std::vector<AddressPlace>& AddressPlacing::places() {
  if (thread_.joinable()) thread_.join();
  if (failure_) std::rethrow_exception(failure_);
  return places_;
}

void place_city_labels(AddressPlacing& placing) {
  const std::vector<AddressPlace>& places = placing.places();
  select_area(1);
  const FieldRef country = field_ref("country");
  const FieldRef nr = field_ref("nr");
  const FieldRef csnr = field_ref("csnr");
  if (static_cast<std::size_t>(row_count()) != places.size()) {
    throw std::logic_error("cs1.dbf holds other rows than cs.dbf");
  }
  std::vector<AddressRow> rows;
  rows.reserve(places.size());
  std::size_t i = 0;
  for (go_top(); !at_end(); skip_rows(1), ++i) {
    rows.push_back({std::string(read_stored(nr)), read_number(csnr), std::string(trim_right_view(read_stored(country)))});
    if (!places[i].found) continue;
    rows.back().label = places[i].label.substr(0, kCityLabelWidth);
    write_field(country, rows.back().label);
  }
  select_area(2);
  write_places_table(rows, places);
  select_area(1);
}

}  // namespace wosnet
