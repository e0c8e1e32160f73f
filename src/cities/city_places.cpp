// The places pass of a --places run: the labels of the addresses the
// gazetteer places, and places.dbf with every address's place.
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cities/city_label.h"
#include "cities/city_network.h"
#include "cities/city_schemas.h"
#include "places/gazetteer.h"
#include "table/field_spec.h"
#include "table/plain_file.h"
#include "table/quiet_thread.h"
#include "table/row_layout.h"
#include "table/table_handle.h"

namespace wosnet {

namespace {

// The city of a label as it shows it: the text before its last ", ".
std::string_view label_city(std::string_view label) {
  const std::size_t comma = label.rfind(", ");
  return comma == std::string_view::npos ? label : label.substr(0, comma);
}

struct PlacesFields {
  FieldRef nr, csnr, city, iso, lat, lon, geonameid, found;
};

// places.dbf, empty and open.
TableHandle create_places_table(FileSystem& files) {
  return create_table_from_fields(files, "places.dbf", kPlaceFields);
}

PlacesFields places_fields(const TableHandle& places) {
  return {places.field_ref("nr"),  places.field_ref("csnr"), places.field_ref("city"),      places.field_ref("iso"),
          places.field_ref("lat"), places.field_ref("lon"),  places.field_ref("geonameid"), places.field_ref("found")};
}

}  // namespace

AddressPlacing::AddressPlacing(FileSystem& files, GazetteerLoad& gazetteer) {
  TableHandle addresses = TableHandle::open(files, "cs.dbf");
  const FieldRef address = addresses.field_ref("cs");
  // Each distinct address once: an address repeats for every author's paper.
  std::unordered_map<std::string, std::uint32_t> index;
  std::vector<std::string_view> distinct;
  std::vector<std::size_t> occurrences;
  distinct_of_row_.reserve(static_cast<std::size_t>(addresses.row_count()));
  for (addresses.go_top(); !addresses.at_end(); addresses.skip_rows(1)) {
    const auto [at, fresh] = index.try_emplace(std::string(trim_right_view(addresses.read_stored(address))),
                                               static_cast<std::uint32_t>(distinct.size()));
    if (fresh) {
      distinct.push_back(at->first);
      occurrences.push_back(0);
    }
    ++occurrences[at->second];
    distinct_of_row_.push_back(at->second);
  }
  addresses.close();
  thread_ = start_quiet_thread(
      [this, &gazetteer, index = std::move(index), distinct = std::move(distinct), occurrences = std::move(occurrences)] {
        try {
          places_ = gazetteer.get().place_distinct_addresses(distinct, occurrences);
        } catch (...) {
          failure_ = std::current_exception();
        }
      });
}

AddressPlacing::~AddressPlacing() {
  if (thread_.joinable()) thread_.join();
}

const AddressPlace& AddressPlacing::place_of_row(std::size_t row) const { return places_[distinct_of_row_[row]]; }

std::size_t AddressPlacing::row_count() const { return distinct_of_row_.size(); }

void AddressPlacing::wait() {
  if (thread_.joinable()) thread_.join();
  if (failure_) std::rethrow_exception(failure_);
}

void place_city_labels(FileSystem& files, AddressPlacing& placing) {
  placing.wait();
  TableHandle places_table = create_places_table(files);
  const PlacesFields places = places_fields(places_table);
  const RowLayout layout = RowLayout::of(places_table);
  TableHandle labels = TableHandle::open(files, "cs1.dbf");
  const FieldRef country = labels.field_ref("country");
  const FieldRef nr = labels.field_ref("nr");
  const FieldRef csnr = labels.field_ref("csnr");
  if (static_cast<std::size_t>(labels.row_count()) != placing.row_count()) {
    throw std::logic_error("cs1.dbf holds other rows than cs.dbf");
  }
  // One pass over cs1.dbf: its labels, and places.dbf's rows laid out
  // beside it and handed over a batch at a time.
  RowBatch batch([&](std::string& laid_out) { places_table.append_stored_rows(laid_out); });
  std::string label;
  std::size_t i = 0;
  for (labels.go_top(); !labels.at_end(); labels.skip_rows(1), ++i) {
    const AddressPlace& place = placing.place_of_row(i);
    if (place.found) {
      label.assign(place.label, 0, std::min<std::size_t>(place.label.size(), kCityLabelWidth));
      labels.write_field(country, std::string_view(label));
    } else {
      label.assign(trim_right_view(labels.read_stored(country)));
    }
    char* const row = layout.add_blank_row(batch.rows());
    layout.put_text(row, places.nr, labels.read_stored(nr));
    layout.put_number(row, places.csnr, labels.read_number(csnr));
    layout.put_text(row, places.city, label_city(label));
    layout.put_text(row, places.iso, place.iso);
    // Every value fits its field: coordinates within 180 degrees, ids of nine digits.
    if (place.found) {
      layout.put_number(row, places.lat, float_number(place.latitude, 9, 4));
      layout.put_number(row, places.lon, float_number(place.longitude, 9, 4));
      layout.put_number(row, places.geonameid, integer_number(place.geonameid, 10));
    }
    layout.put_text(row, places.found, place.found ? "Y" : "N");
    batch.hand_over_when_full();
  }
  batch.finish();
  places_table.close();
  file_delete(files, "temp.dbf");
  labels.close();
}

}  // namespace wosnet
