// The gazetteer file: the shipped one loads, a missing or damaged one is
// refused with its name and the reason, and names fold alike.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "places/gazetteer.h"
#include "places/place_text.h"
#include "support/failing_call.h"
#include "support/scratch.h"
#include "table/file_io.h"
#include "table/memory_file_system.h"

namespace wosnet::testing {
namespace {

std::string shipped_path() { return (source_folder() / "data" / "gazetteer.txt").string(); }

std::string write_scratch(const ScratchFolder& folder, const std::string& name, const std::string& text) {
  const std::filesystem::path path = folder.path() / name;
  write_bytes(path, text);
  return path.string();
}

std::string load_error(const std::string& path) {
  try {
    Gazetteer::load(operating_system_files(), path);
  } catch (const GazetteerError& error) {
    return error.what();
  }
  return "";
}

TEST(Gazetteer, TheShippedFileLoads) {
  const Gazetteer gazetteer = Gazetteer::load(operating_system_files(), shipped_path());
  EXPECT_GT(gazetteer.place_count(), 150000u);
  EXPECT_EQ(gazetteer.country_label("TR"), "Turkiye");
  EXPECT_EQ(gazetteer.country_label("GB"), "UK");
}

TEST(Gazetteer, ALoadOnItsOwnThreadChecksTheFileFirst) {
  const ScratchFolder folder;
  const std::string cut = write_scratch(folder, "cut.txt", read_bytes(shipped_path()).substr(0, 100000));
  EXPECT_THROW((GazetteerLoad{operating_system_files(), cut}), GazetteerError);
  GazetteerLoad load(operating_system_files(), shipped_path());
  EXPECT_EQ(load.get().place_count(), Gazetteer::load(operating_system_files(), shipped_path()).place_count());
}

TEST(Gazetteer, AMissingFileIsNamedWithTheSystemsReason) {
  const ScratchFolder folder;
  const std::string path = (folder.path() / "gazetteer.txt").string();
  const std::string message = load_error(path);
  EXPECT_NE(message.find(path), std::string::npos) << message;
  EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
}

TEST(Gazetteer, ADamagedFileIsNamedWithWhereAndWhy) {
  const ScratchFolder folder;
  const std::string text = read_bytes(shipped_path());
  ASSERT_GT(text.size(), 1000000u);
  std::string changed = text;
  changed[text.size() / 2] = changed[text.size() / 2] == 'x' ? 'y' : 'x';
  const struct {
    const char* name;
    std::string text;
    const char* reason;
  } cases[] = {
      {"empty.txt", "", "not a wosnet gazetteer"},
      {"other.txt", "name\tlatitude\n", "not a wosnet gazetteer"},
      {"cut.txt", text.substr(0, text.size() / 2), "cut short or changed"},
      {"no-end.txt", text.substr(0, text.rfind("end")), "cut short or changed"},
      {"changed.txt", changed, "cut short or changed"},
  };
  for (const auto& each : cases) {
    const std::string path = write_scratch(folder, each.name, each.text);
    const std::string message = load_error(path);
    EXPECT_NE(message.find("the gazetteer " + path + " is damaged"), std::string::npos) << each.name << ": " << message;
    EXPECT_NE(message.find(each.reason), std::string::npos) << each.name << ": " << message;
  }
}

// The file is read through the file system given: a copy held in memory
// loads, and one whose open or map fails is refused with the system's reason.
TEST(Gazetteer, IsReadThroughTheFileSystemGiven) {
  MemoryFileSystem memory;
  memory.put("share/gazetteer.txt", read_bytes(shipped_path()));
  EXPECT_GT(Gazetteer::load(memory, "share/gazetteer.txt").place_count(), 150000u);
  EXPECT_EQ(memory.open_count(), 0u);  // the file is closed once mapped
  const struct {
    FailingCall::Call call;
    int error;
    const char* message;
  } cases[] = {
      {FailingCall::Call::open_to_read, EACCES,
       "cannot read the gazetteer share/gazetteer.txt: Permission denied (it comes with wosnet; install it again)"},
      {FailingCall::Call::map_for_reading, ENOMEM, "cannot read the gazetteer share/gazetteer.txt: Cannot allocate memory"},
  };
  for (const auto& each : cases) {
    FailingCall failing(memory, each.call, "gazetteer.txt", each.error);
    try {
      GazetteerLoad load(failing, "share/gazetteer.txt");
      ADD_FAILURE() << each.message;
    } catch (const GazetteerError& error) {
      EXPECT_EQ(std::string(error.what()), each.message);
    }
    EXPECT_EQ(memory.open_count(), 0u);
  }
}

TEST(PlaceText, NamesFoldAlike) {
  const struct {
    const char* text;
    const char* folded;
  } cases[] = {
      {"St. Louis", "saint louis"},
      {"SAINT-LOUIS", "saint louis"},
      {"Ste Foy", "sainte foy"},
      {"Xi'an", "xian"},
      {"Xi\xe2\x80\x99" "an", "xian"},
      {"Z\xc3\xbcrich", "zurich"},
      {"Krak\xc3\xb3w", "krakow"},
      {"\xc5\x81\xc3\xb3" "d\xc5\xba", "lodz"},
      {"Stra\xc3\x9f" "burg", "strassburg"},
      {"  Aix-en-Provence  ", "aix en provence"},
      {"\xe5\x8c\x97\xe4\xba\xac Beijing", "beijing"},
      {"Mainz\xff", "mainz"},
  };
  for (const auto& each : cases) EXPECT_EQ(fold_place_name(each.text), each.folded) << each.text;
}

}  // namespace
}  // namespace wosnet::testing
