// Reading the gazetteer file and the lookups on it.
#include "places/gazetteer.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <thread>
#include <utility>

#include "places/gazetteer_data.h"
#include "places/place_text.h"
#include "table/program_folder.h"
#include "table/quiet_thread.h"

namespace wosnet {

namespace {

// Maps the gazetteer file into memory, checks its first line and checksum, then parses its
// sections into a Gazetteer::Data whose tables largely hold views into the mapped text.
// Gazetteer::load does all of this in one call. GazetteerLoad opens and checks on the calling
// thread, parses on a thread of its own and hands over the result or the failure in get(). Parsing
// takes countries and divisions in turn, then the places and two halves of the names at once, each
// through its own Reader. The lookups by folded name rely on tables sorted while reading.
constexpr std::string_view kFirstLine = "wosnet-gazetteer 1 ";
const std::string kReinstall = " (it comes with wosnet; install it again)";

// The checksum the first line carries (tools/build-gazetteer computes the same).
std::uint64_t checksum(std::string_view data) {
  constexpr std::uint64_t kPrime = 0x100000001B3;
  std::uint64_t value = 0xCBF29CE484222325;
  std::size_t at = 0;
  // Whole 8-byte words first, then one word for what is left: 20 bytes make two full words and a
  // tail of 4.
  for (; at + 8 <= data.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, data.data() + at, 8);  // little-endian on every machine wosnet runs on
    value = (value ^ word) * kPrime;
  }
  if (at < data.size()) {
    // The tail is padded with zero bytes, so the copy must not take more than the bytes that
    // remain.
    std::uint64_t word = 0;
    std::memcpy(&word, data.data() + at, data.size() - at);
    value = (value ^ word) * kPrime;
  }
  // Mixing in the length tells apart texts whose padded tails are equal, such as "ab" and "ab"
  // followed by a zero byte.
  return (value ^ data.size()) * kPrime;
}

// The first line and the checksum of all after it: a file cut short or
// changed in any byte is refused before anything is read from it.
void check_whole_file(const Gazetteer::Data& data, const std::string& path) {
  const std::string_view text = data.text;
  const std::size_t end = text.find('\n');
  const std::string_view first = text.substr(0, end);
  std::uint64_t expected = 0;
  // substr throws std::out_of_range when it starts past the end, so the offset is capped for a
  // first line shorter than kFirstLine.
  const std::string_view digits = first.substr(std::min(first.size(), kFirstLine.size()));
  const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), expected, 16);
  // Exactly 16 hexadecimal digits must fill the rest of the line. The missing newline has to be
  // refused here too, since end + 1 below would wrap round to 0 and take the first line into the
  // checksum.
  if (!first.starts_with(kFirstLine) || digits.size() != 16 || error != std::errc() ||
      stop != digits.data() + digits.size() || end == std::string_view::npos) {
    throw GazetteerError("the gazetteer " + path + " is damaged: it is not a wosnet gazetteer" + kReinstall);
  }
  if (checksum(text.substr(end + 1)) != expected) {
    throw GazetteerError("the gazetteer " + path + " is damaged: it is cut short or changed (its checksum differs)" +
                         kReinstall);
  }
}
constexpr std::string_view kFileName = "gazetteer.txt";

// The file mapped into memory, its pages read in meanwhile. Only a file
// that cannot be opened is one to install again; a folder or any other
// entry of its name is no file at all.
void map_whole_file(FileSystem& files, const std::string& path, Gazetteer::Data& data) {
  const FileDescriptor fd = files.open_to_read(path);
  if (fd < 0 && errno != EISDIR) {
    throw GazetteerError("cannot read the gazetteer " + path + ": " + std::strerror(errno) + kReinstall);
  }
  if (fd < 0) throw GazetteerError("cannot read the gazetteer " + path + ": " + std::strerror(EISDIR));
  const EntryStatus status = files.descriptor_status(fd);
  // The kind is asked of the open descriptor, not of the path, so it describes the very entry that
  // would be mapped. The size is asked only of a regular file, and -1 sends every other case to
  // the error below.
  const std::int64_t size = status.kind == EntryStatus::Kind::regular ? files.size(fd) : -1;
  if (size < 0) {
    // errno still belongs to files.size() here, and it is read before close() can overwrite it.
    const int error = !status.found() ? status.error : status.kind != EntryStatus::Kind::regular ? EISDIR : errno;
    files.close(fd);
    throw GazetteerError("cannot read the gazetteer " + path + ": " + std::strerror(error));
  }
  if (size > 0) files.will_read(fd, 0, size);
  // An empty file is not mapped. It becomes an empty text, which check_whole_file then refuses as
  // not being a gazetteer.
  const char* mapped = size == 0 ? nullptr : files.map_for_reading(fd, size);
  // Kept before close(), which may change errno. The text is used long after the descriptor is
  // closed.
  const int error = errno;
  files.close(fd);
  if (size > 0 && mapped == nullptr) {
    throw GazetteerError("cannot read the gazetteer " + path + ": " + std::strerror(error));
  }
  // ~Data unmaps through this pointer, so the FileSystem must outlive the Data.
  data.files = &files;
  data.mapping = mapped;
  data.mapping_size = size;
  data.text = size == 0 ? std::string_view() : std::string_view(mapped, static_cast<std::size_t>(size));
}

// Lines and tab-separated fields of the file, each a view into its text.
class Reader {
 public:
  // Reads `part` of the file's `whole` text.
  Reader(std::string_view whole, std::string_view part, const std::string& path)
      : whole_(whole), rest_(part), path_(path) {}

  bool at_end() const { return rest_.empty(); }
  std::string_view line() {
    if (rest_.empty()) fail("it ends too early");
    const std::size_t end = rest_.find('\n');
    line_start_ = rest_.data();
    std::string_view line = rest_.substr(0, end);
    // A last line without a newline is still returned, and leaves nothing to read.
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
      // Checked before storing, so a line with too many fields never writes past the array. With N
      // = 2, "a<tab>b<tab>c" stores "a" and "b" and returns 3. An empty line counts as one empty
      // field.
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
    // The whole field must be the number: an empty field, trailing characters, a value too large
    // for Integer, or a minus sign for an unsigned type all fail.
    if (error != std::errc() || end != text.data() + text.size()) fail("\"" + std::string(text) + "\" is not a number");
    return value;
  }
  [[noreturn]] void fail(const std::string& reason) const {
    // Points at the start of the line read last, or at the start of this Reader's part if none was
    // read. The newlines before it in the whole text, plus one, give the line number.
    const char* at = line_start_ != nullptr ? line_start_ : rest_.data();
    const auto line_number =
        1 + std::count(whole_.data(), at == nullptr ? whole_.data() + whole_.size() : at, '\n');
    throw GazetteerError("the gazetteer " + path_ + " is damaged at line " + std::to_string(line_number) + ": " +
                         reason + kReinstall);
  }
  std::string_view rest() const { return rest_; }

 private:
  std::string_view whole_;
  std::string_view rest_;
  const std::string& path_;
  const char* line_start_ = nullptr;  // the line read last
};

void read_countries(Reader& reader, Gazetteer::Data& data) {
  const std::size_t count = reader.section("countries");
  data.countries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string_view f[4];
    reader.fields(reader.line(), f);
    if (f[0].size() != 2) reader.fail("a country code is not two letters");
    // The keys refer to a country by its position, so data.countries must keep the file's order;
    // only data.country_keys is sorted.
    const auto index = static_cast<std::uint32_t>(data.countries.size());
    data.countries.push_back({f[0], f[1], f[3]});
    // One country can have several keys: "a|b" in the third record adds "a" and "b", both with
    // index 2. An empty field adds none.
    for (std::string_view keys = f[2]; !keys.empty();) {
      const std::size_t bar = keys.find('|');
      data.country_keys.push_back({keys.substr(0, bar), index});
      keys = bar == std::string_view::npos ? std::string_view() : keys.substr(bar + 1);
    }
  }
  // country_index searches this table by halves and needs this order.
  std::sort(data.country_keys.begin(), data.country_keys.end(),
            [](const auto& a, const auto& b) { return a.folded < b.folded; });
}

void read_divisions(Reader& reader, Gazetteer::Data& data) {
  const std::size_t count = reader.section("divisions");
  data.divisions.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string_view f[3];
    reader.fields(reader.line(), f);
    // The record's second and third fields change places here to match the order of the struct's
    // members.
    data.divisions.push_back({f[0], f[2], f[1]});
  }
  // The same pair order as in division_code, which searches by halves; the two must change
  // together.
  std::sort(data.divisions.begin(), data.divisions.end(), [](const auto& a, const auto& b) {
    return std::pair(a.iso, a.folded) < std::pair(b.iso, b.folded);
  });
}

// The place records: `data.places` has their count already. Runs beside
// read_names, which writes only the places' own_name.
void read_places(Reader& reader, Gazetteer::Data& data) {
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
    // The limits themselves are allowed: a latitude of 900000 passes and 900001 is refused.
    if (std::abs(place.latitude) > 900000 || std::abs(place.longitude) > 1800000) reader.fail("a coordinate is out of range");
  }
  if (!reader.at_end()) reader.fail("it holds more places than it counts");
}

// A run of name records: the names numbered from `first` on, with their
// place lists in `places` (numbered from 0, moved behind the earlier runs'
// ones afterwards) and their folded forms in `folded`. Runs beside the other
// runs and read_places; of the places it writes only own_name.
void read_names(Reader& reader, Gazetteer::Data& data, std::size_t first, std::size_t count,
                std::vector<std::uint32_t>& places, std::string& folded) {
  places.reserve(count + count / 4);
  // End offsets are kept instead of views, because `folded` may move its characters as it grows.
  std::vector<std::size_t> folded_ends;
  folded_ends.reserve(count);
  folded.reserve(count * 12);
  std::string name_folded;
  for (std::size_t n = first; n < first + count; ++n) {
    std::string_view f[2];
    reader.fields(reader.line(), f);
    auto& name = data.names[n];
    name.written = f[0];
    // Counts within this run's own list; read() shifts it for the second run once both are done.
    name.first_place = static_cast<std::uint32_t>(places.size());
    // The list holds place numbers parted by commas, and "*" marks a place whose own name this is.
    // "3*,17" adds places 3 and 17 and sets own_name of place 3 to n.
    for (std::string_view list = f[1]; !list.empty();) {
      const std::size_t comma = list.find(',');
      std::string_view item = list.substr(0, comma);
      const bool own = item.ends_with('*');
      if (own) item.remove_suffix(1);
      const auto place = reader.number<std::uint32_t>(item);
      // Must come before the number is used as an index. Reading places.size() here is fine beside
      // read_places, which fills the elements but never resizes the vector.
      if (place >= data.places.size()) reader.fail("a place number is out of range");
      if (own) data.places[place].own_name = static_cast<std::uint32_t>(n);
      places.push_back(place);
      list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    name.place_count = static_cast<std::uint32_t>(places.size()) - name.first_place;
    if (name.place_count == 0) reader.fail("a name has no place");
    fold_place_name_into(name.written, name_folded);
    folded += name_folded;
    folded_ends.push_back(folded.size());
  }
  // `folded` is complete now, so views into it hold. It must not be changed afterwards, as
  // name_keys points into it.
  std::size_t start = 0;
  for (std::size_t n = 0; n < count; ++n) {
    data.name_keys[first + n] = std::string_view(folded).substr(start, folded_ends[n] - start);
    start = folded_ends[n];
  }
}

// Runs `work` and keeps what it throws, for the thread that waits for it.
template <typename Work>
std::exception_ptr failure_of(Work&& work) {
  try {
    work();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

}  // namespace

Gazetteer::Data::~Data() {
  if (mapping != nullptr) files->unmap(mapping, mapping_size);
}

namespace {

// If the check throws, `data` goes out of scope and its destructor unmaps the file.
std::unique_ptr<Gazetteer::Data> open_checked(FileSystem& files, const std::string& path) {
  auto data = std::make_unique<Gazetteer::Data>();
  map_whole_file(files, path, *data);
  check_whole_file(*data, path);
  return data;
}

}  // namespace

// A file that cannot be opened or fails the checksum throws from this constructor. Damage found
// while parsing is kept in failure_ until get(). The thread uses `this`, so the object must stay
// where it is until the thread is joined.
GazetteerLoad::GazetteerLoad(FileSystem& files, const std::string& path) : path_(path) {
  std::unique_ptr<Gazetteer::Data> data = open_checked(files, path);
  thread_ = start_quiet_thread([this, data = std::move(data)]() mutable {
    try {
      gazetteer_.emplace(Gazetteer::read(std::move(data), path_));
    } catch (...) {
      failure_ = std::current_exception();
    }
  });
}

// The thread writes to members, so they may not go away before it has finished.
GazetteerLoad::~GazetteerLoad() {
  if (thread_.joinable()) thread_.join();
}

// Waits for a load still running, then drops the gazetteer. References obtained from get() are
// invalid afterwards.
void GazetteerLoad::release() {
  if (thread_.joinable()) thread_.join();
  gazetteer_.reset();
}

// Joining first makes the thread's writes to gazetteer_ and failure_ visible here. A failed load
// throws the same failure on every call, even after release().
const Gazetteer& GazetteerLoad::get() {
  if (thread_.joinable()) thread_.join();
  if (failure_) std::rethrow_exception(failure_);
  if (!gazetteer_) throw std::logic_error("the gazetteer was released");
  return *gazetteer_;
}

// Only the pointer to Data changes hands in a move, so the views between Data's members stay
// valid.
Gazetteer::Gazetteer(std::unique_ptr<Data> data) : data_(std::move(data)) {}
Gazetteer::Gazetteer(Gazetteer&&) noexcept = default;
Gazetteer& Gazetteer::operator=(Gazetteer&&) noexcept = default;
Gazetteer::~Gazetteer() = default;

Gazetteer Gazetteer::load(FileSystem& files, const std::string& path) {
  return read(open_checked(files, path), path);
}

// Expects text that has passed check_whole_file.
Gazetteer Gazetteer::read(std::unique_ptr<Data> data, const std::string& path) {
  const std::string_view text = data->text;
  Reader reader(text, text, path);
  reader.line();  // the first line, checked already
  read_countries(reader, *data);
  read_divisions(reader, *data);
  data->places.resize(reader.section("places"));

  // The places and two halves of the names are read side by side: the
  // names' section begins at the one line that starts with its header, and
  // its second half at the first record after its middle.
  const std::string_view rest = reader.rest();
  // Looks for the header at the start of a line, so the names can be found without parsing the
  // places first.
  std::size_t names_at = rest.starts_with("names\t") ? 0 : rest.find("\nnames\t");
  if (names_at == std::string_view::npos) reader.fail("the section \"names\" is missing");
  // Steps over the newline found, which stays with the places as the end of their last record.
  if (names_at != 0) ++names_at;
  Reader places_reader(text, rest.substr(0, names_at), path);
  Reader names_reader(text, rest.substr(names_at), path);
  const std::size_t name_count = names_reader.section("names");
  const std::string_view names = names_reader.rest();
  // Cuts just after the first newline at or past the middle, so no record is split. For two 5-byte
  // records and "end" with its newline, 14 bytes, the search starts at 7, finds the newline at 9
  // and cuts at 10. With no newline found, npos + 1 wraps to 0 and the second half takes
  // everything.
  const std::size_t middle = std::min(names.size(), names.find('\n', names.size() / 2) + 1);
  // The newlines before the cut give the number of the second half's first name. The cap at
  // name_count keeps the subtraction below from wrapping.
  const auto first_half = std::min<std::size_t>(name_count, std::count(names.begin(), names.begin() + middle, '\n'));
  Reader first_reader(text, names.substr(0, middle), path);
  Reader second_reader(text, names.substr(middle), path);
  // Sized before the threads start: each run then writes only its own elements, and nothing is
  // reallocated under the others.
  data->names.resize(name_count);
  data->name_keys.resize(name_count);
  std::vector<std::uint32_t> second_places;

  std::exception_ptr places_failure;
  std::exception_ptr second_failure;
  std::thread places_thread =
      start_quiet_thread([&] { places_failure = failure_of([&] { read_places(places_reader, *data); }); });
  std::thread second_thread = start_quiet_thread([&] {
    second_failure = failure_of([&] {
      read_names(second_reader, *data, first_half, name_count - first_half, second_places, data->folded_names[1]);
      // The line after the last counted name must be "end", so a surplus record is reported here
      // as well. at_end() is asked first because line() would fail with another message.
      if (second_reader.at_end() || second_reader.line() != "end") second_reader.fail("its last line is missing");
    });
  });
  // A failure on this thread is held back too: leaving before the joins would destroy running
  // threads, which ends the program.
  const std::exception_ptr first_failure = failure_of([&] {
    read_names(first_reader, *data, 0, first_half, data->name_places, data->folded_names[0]);
    if (!first_reader.at_end()) first_reader.fail("it holds more names than it counts");
  });
  places_thread.join();
  second_thread.join();
  // The first damage in the file is the one reported.
  for (const std::exception_ptr& failure : {places_failure, first_failure, second_failure}) {
    if (failure) std::rethrow_exception(failure);
  }

  // The second run numbered its lists from 0. If the first run stored 5 places, a second-run
  // first_place of 0 becomes 5.
  const auto offset = static_cast<std::uint32_t>(data->name_places.size());
  data->name_places.insert(data->name_places.end(), second_places.begin(), second_places.end());
  for (std::size_t n = first_half; n < name_count; ++n) data->names[n].first_place += offset;
  // Checked over both halves together, so the seam between them is covered; equal keys are
  // allowed.
  if (!std::is_sorted(data->name_keys.begin(), data->name_keys.end())) reader.fail("the names are out of order");
  for (const auto& place : data->places) {
    // own_name still holds UINT32_MAX when no name marked the place with "*".
    if (place.own_name == UINT32_MAX) places_reader.fail("a place has no name of its own");
  }
  return Gazetteer(std::move(data));
}

std::string Gazetteer::program_path(FileSystem& files) {
  // A variable that is set but empty counts as not set.
  if (const char* chosen = std::getenv("WOSNET_GAZETTEER"); chosen != nullptr && *chosen != '\0') return chosen;
  // No separator is added, so program_folder must return a path ending in one.
  return program_folder(files) + "../share/wosnet/" + std::string(kFileName);
}

std::size_t Gazetteer::place_count() const { return data_->places.size(); }

const Gazetteer::Data::Country* Gazetteer::Data::country_of(std::string_view iso) const {
  for (const auto& country : countries) {
    if (country.iso == iso) return &country;
  }
  return nullptr;
}

// `folded` must already be in the folded form the file's keys use. Returns the position in
// `countries`, or -1 if no key is equal.
int Gazetteer::Data::country_index(std::string_view folded) const {
  const auto at = std::lower_bound(country_keys.begin(), country_keys.end(), folded,
                                   [](const Key& key, std::string_view value) { return key.folded < value; });
  return at != country_keys.end() && at->folded == folded ? static_cast<int>(at->item) : -1;
}

// The result is a view into the gazetteer's text and lives no longer than the Data; it is empty
// when the country has no such division.
std::string_view Gazetteer::Data::division_code(std::string_view iso, std::string_view folded) const {
  const auto wanted = std::pair(iso, folded);
  const auto at = std::lower_bound(divisions.begin(), divisions.end(), wanted, [](const Division& d, const auto& value) {
    return std::pair(d.iso, d.folded) < value;
  });
  return at != divisions.end() && at->iso == iso && at->folded == folded ? at->code : std::string_view();
}

// Returns a copy, which may outlive the gazetteer; an unknown code gives an empty string.
std::string Gazetteer::country_label(std::string_view iso) const {
  const Data::Country* country = data_->country_of(iso);
  return country == nullptr ? std::string() : std::string(country->label);
}

}  // namespace wosnet
