// Reading the gazetteer file and the lookups on it.
#include "places/gazetteer.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "places/gazetteer_data.h"
#include "places/place_text.h"

namespace wosnet {

namespace {

constexpr std::string_view kFirstLine = "wosnet-gazetteer 1";
constexpr std::string_view kFileName = "gazetteer.txt";

std::string read_whole_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    throw GazetteerError("cannot read the gazetteer " + path + ": " + std::strerror(errno) +
                         " (it comes with wosnet; install it again)");
  }
  std::string text;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) text.reserve(static_cast<std::size_t>(status.st_size));
  char block[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      ::close(fd);
      throw GazetteerError("cannot read the gazetteer " + path + ": " + std::strerror(error));
    }
    if (got == 0) break;
    text.append(block, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

// Lines and tab-separated fields of the file, each a view into its text.
class Reader {
 public:
  Reader(std::string_view text, const std::string& path) : rest_(text), path_(path) {}

  bool at_end() const { return rest_.empty(); }
  std::string_view line() {
    if (rest_.empty()) fail("it ends too early");
    const std::size_t end = rest_.find('\n');
    ++line_number_;
    std::string_view line = rest_.substr(0, end);
    rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
    return line;
  }
  // The count of the section header "NAME<tab>COUNT".
  std::size_t section(std::string_view name) {
    std::string_view header = line();
    while (header.starts_with("#")) header = line();
    std::string_view fields[2];
    if (split(header, fields) != 2 || fields[0] != name) fail("the section \"" + std::string(name) + "\" is missing");
    return number<std::size_t>(fields[1]);
  }
  // Splits a line into exactly as many fields as `fields` holds; returns the count found.
  template <std::size_t N>
  std::size_t split(std::string_view line, std::string_view (&fields)[N]) {
    std::size_t count = 0;
    for (;;) {
      const std::size_t tab = line.find('\t');
      if (count == N) return N + 1;
      fields[count++] = line.substr(0, tab);
      if (tab == std::string_view::npos) return count;
      line.remove_prefix(tab + 1);
    }
  }
  template <std::size_t N>
  void fields(std::string_view line, std::string_view (&fields)[N]) {
    if (split(line, fields) != N) fail("a record has the wrong number of fields");
  }
  template <typename Integer>
  Integer number(std::string_view text) {
    Integer value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) fail("\"" + std::string(text) + "\" is not a number");
    return value;
  }
  [[noreturn]] void fail(const std::string& reason) const {
    throw GazetteerError("the gazetteer " + path_ + " is damaged at line " + std::to_string(line_number_) + ": " +
                         reason + " (it comes with wosnet; install it again)");
  }

 private:
  std::string_view rest_;
  const std::string& path_;
  std::size_t line_number_ = 0;
};

void read_countries(Reader& reader, Gazetteer::Data& data) {
  const std::size_t count = reader.section("countries");
  data.countries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string_view f[4];
    reader.fields(reader.line(), f);
    if (f[0].size() != 2) reader.fail("a country code is not two letters");
    const auto index = static_cast<std::uint32_t>(data.countries.size());
    data.countries.push_back({f[0], f[1], f[3]});
    for (std::string_view keys = f[2]; !keys.empty();) {
      const std::size_t bar = keys.find('|');
      data.country_keys.push_back({keys.substr(0, bar), index});
      keys = bar == std::string_view::npos ? std::string_view() : keys.substr(bar + 1);
    }
  }
  std::sort(data.country_keys.begin(), data.country_keys.end(),
            [](const auto& a, const auto& b) { return a.folded < b.folded; });
}

void read_divisions(Reader& reader, Gazetteer::Data& data) {
  const std::size_t count = reader.section("divisions");
  data.divisions.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string_view f[3];
    reader.fields(reader.line(), f);
    data.divisions.push_back({f[0], f[2], f[1]});
  }
  std::sort(data.divisions.begin(), data.divisions.end(), [](const auto& a, const auto& b) {
    return std::pair(a.iso, a.folded) < std::pair(b.iso, b.folded);
  });
}

void read_places(Reader& reader, Gazetteer::Data& data) {
  const std::size_t count = reader.section("places");
  data.places.resize(count);
  for (auto& place : data.places) {
    std::string_view f[5];
    reader.fields(reader.line(), f);
    if (f[1].size() != 2) reader.fail("a country code is not two letters");
    place.geonameid = reader.number<std::int32_t>(f[0]);
    place.iso[0] = f[1][0];
    place.iso[1] = f[1][1];
    place.division = f[2];
    place.latitude = reader.number<std::int32_t>(f[3]);
    place.longitude = reader.number<std::int32_t>(f[4]);
    if (std::abs(place.latitude) > 900000 || std::abs(place.longitude) > 1800000) reader.fail("a coordinate is out of range");
    place.own_name = UINT32_MAX;
  }
}

void read_names(Reader& reader, Gazetteer::Data& data) {
  const std::size_t count = reader.section("names");
  data.names.resize(count);
  data.name_places.reserve(count + count / 4);
  std::vector<std::size_t> folded_ends;
  folded_ends.reserve(count);
  data.folded_names.reserve(count * 12);
  std::string folded;
  for (std::uint32_t n = 0; n < count; ++n) {
    std::string_view f[2];
    reader.fields(reader.line(), f);
    auto& name = data.names[n];
    name.written = f[0];
    name.first_place = static_cast<std::uint32_t>(data.name_places.size());
    for (std::string_view list = f[1]; !list.empty();) {
      const std::size_t comma = list.find(',');
      std::string_view item = list.substr(0, comma);
      const bool own = item.ends_with('*');
      if (own) item.remove_suffix(1);
      const auto place = reader.number<std::uint32_t>(item);
      if (place >= data.places.size()) reader.fail("a place number is out of range");
      if (own) data.places[place].own_name = n;
      data.name_places.push_back(place);
      list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    name.place_count = static_cast<std::uint32_t>(data.name_places.size()) - name.first_place;
    if (name.place_count == 0) reader.fail("a name has no place");
    fold_place_name_into(name.written, folded);
    data.folded_names += folded;
    folded_ends.push_back(data.folded_names.size());
  }
  data.name_keys.resize(count);
  std::size_t start = 0;
  for (std::size_t n = 0; n < count; ++n) {
    data.name_keys[n] = std::string_view(data.folded_names).substr(start, folded_ends[n] - start);
    start = folded_ends[n];
  }
  if (!std::is_sorted(data.name_keys.begin(), data.name_keys.end())) reader.fail("the names are out of order");
  for (const auto& place : data.places) {
    if (place.own_name == UINT32_MAX) reader.fail("a place has no name of its own");
  }
}

}  // namespace

Gazetteer::Gazetteer(std::unique_ptr<Data> data) : data_(std::move(data)) {}
Gazetteer::Gazetteer(Gazetteer&&) noexcept = default;
Gazetteer& Gazetteer::operator=(Gazetteer&&) noexcept = default;
Gazetteer::~Gazetteer() = default;

Gazetteer Gazetteer::load(const std::string& path) {
  auto data = std::make_unique<Data>();
  data->text = read_whole_file(path);
  Reader reader(data->text, path);
  if (reader.at_end() || reader.line() != kFirstLine) reader.fail("it is not a wosnet gazetteer");
  read_countries(reader, *data);
  read_divisions(reader, *data);
  read_places(reader, *data);
  read_names(reader, *data);
  if (reader.at_end() || reader.line() != "end") reader.fail("its last line is missing");
  return Gazetteer(std::move(data));
}

std::string Gazetteer::program_path() {
  if (const char* chosen = std::getenv("WOSNET_GAZETTEER"); chosen != nullptr && *chosen != '\0') return chosen;
  char program[4096];
  const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
  std::string folder = length > 0 ? std::string(program, static_cast<std::size_t>(length)) : std::string();
  folder = folder.substr(0, folder.rfind('/') + 1);
  return folder + "../share/wosnet/" + std::string(kFileName);
}

std::size_t Gazetteer::place_count() const { return data_->places.size(); }

const Gazetteer::Data::Country* Gazetteer::Data::country_of(std::string_view iso) const {
  for (const auto& country : countries) {
    if (country.iso == iso) return &country;
  }
  return nullptr;
}

int Gazetteer::Data::country_index(std::string_view folded) const {
  const auto at = std::lower_bound(country_keys.begin(), country_keys.end(), folded,
                                   [](const Key& key, std::string_view value) { return key.folded < value; });
  return at != country_keys.end() && at->folded == folded ? static_cast<int>(at->item) : -1;
}

std::string_view Gazetteer::Data::division_code(std::string_view iso, std::string_view folded) const {
  const auto wanted = std::pair(iso, folded);
  const auto at = std::lower_bound(divisions.begin(), divisions.end(), wanted, [](const Division& d, const auto& value) {
    return std::pair(d.iso, d.folded) < value;
  });
  return at != divisions.end() && at->iso == iso && at->folded == folded ? at->code : std::string_view();
}

std::string Gazetteer::country_label(std::string_view iso) const {
  const Data::Country* country = data_->country_of(iso);
  return country == nullptr ? std::string() : std::string(country->label);
}

}  // namespace wosnet
