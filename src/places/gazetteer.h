// The gazetteer: the populated places and first-level divisions (states,
// provinces) that ship with the program, and the rule that finds the city an
// address names among them.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace wosnet {

class FileSystem;

// What the gazetteer makes of one address.
struct AddressPlace {
  bool found = false;     // the city came from the gazetteer
  std::string city;       // the city as the label shows it ("Munich"); empty when not found
  std::string country;    // the country as labels show it ("Germany"); empty when the country is unknown
  std::string label;      // "Munich, Germany"; empty when not found
  std::string iso;        // ISO 3166 code of the country ("DE"); empty when unknown
  std::string division;   // first-level division code of the place ("02"); empty when not found
  double latitude = 0;    // degrees, 4 decimals; 0 when not found
  double longitude = 0;
  std::int64_t geonameid = 0;  // GeoNames id; 0 when not found
};

// A gazetteer file that cannot be read: the message names the file and why.
class GazetteerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Gazetteer {
 public:
  // Reads a gazetteer file from the file system given; throws
  // GazetteerError when it is missing, unreadable or damaged (GazetteerLoad
  // reads it on a thread of its own). The file system must outlive the
  // gazetteer, which keeps the file mapped.
  static Gazetteer load(FileSystem& files, const std::string& path);
  // The program's own copy: share/wosnet/gazetteer.txt beside the folder of
  // the running program (installed: PREFIX/bin and PREFIX/share; build tree:
  // build/src and build/share), unless WOSNET_GAZETTEER names another file.
  static std::string program_path(FileSystem& files);

  Gazetteer(Gazetteer&&) noexcept;
  Gazetteer& operator=(Gazetteer&&) noexcept;
  ~Gazetteer();

  // The city an address (the CS text of cs.dbf: institution first, country
  // last) names. The label's city spelling is the matched name; place_addresses
  // makes one spelling per place over many addresses.
  AddressPlace place_address(std::string_view address) const;
  // The same for a batch, with one city spelling per place: the one these
  // addresses write most often.
  std::vector<AddressPlace> place_addresses(const std::vector<std::string_view>& addresses) const;
  // The same for distinct addresses, each occurring as often as
  // `occurrences` says: one place per distinct address.
  std::vector<AddressPlace> place_distinct_addresses(const std::vector<std::string_view>& addresses,
                                                     const std::vector<std::size_t>& occurrences) const;
  // Whether a city label ("Brisbane, Australia", "Qld, Australia") names a
  // place of its country: its part before the last ", " is a place's name
  // and its part after it a country's spelling.
  bool label_names_place(std::string_view label) const;
  // ISO code of a country as exports write it ("Peoples R China", "CA 94305
  // USA", "Turkey"); empty when unknown.
  std::string country_code(std::string_view country) const;
  // The one spelling labels use for a country code ("TR" -> "Turkiye").
  std::string country_label(std::string_view iso) const;

  std::size_t place_count() const;

  struct Data;  // the loaded tables (places/gazetteer_data.h)

 private:
  friend class GazetteerLoad;
  explicit Gazetteer(std::unique_ptr<Data> data);
  // Reads the tables of a file mapped and checked already.
  static Gazetteer read(std::unique_ptr<Data> data, const std::string& path);
  std::unique_ptr<Data> data_;
};

// A gazetteer read on a thread of its own while the run goes on. Whatever
// can be wrong with the file (missing, unreadable, cut short, changed) is
// found by the constructor, which maps it and checks it whole, and throws
// GazetteerError: a run can refuse to start before it touches its folder.
class GazetteerLoad {
 public:
  // The file system must outlive the load and the gazetteer it gives.
  GazetteerLoad(FileSystem& files, const std::string& path);
  ~GazetteerLoad();  // waits for the reading to end
  GazetteerLoad(const GazetteerLoad&) = delete;
  GazetteerLoad& operator=(const GazetteerLoad&) = delete;

  // Waits for the reading to end; rethrows what it threw.
  const Gazetteer& get();
  // Waits for the reading to end and gives its memory back: for a run
  // whose later phases need no places.
  void release();

 private:
  std::string path_;
  std::optional<Gazetteer> gazetteer_;
  std::exception_ptr failure_;
  std::thread thread_;
};

// The attribution GeoNames asks for, one line.
constexpr std::string_view kGazetteerAttribution =
    "Places: GeoNames (www.geonames.org), licensed under CC BY 4.0";

}  // namespace wosnet
