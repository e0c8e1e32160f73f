// data2.txt into data.dbf: one row per line, the first three characters of
// the line as the tag FIELDN and the rest as DATA.
#include <string_view>

#include "app/console.h"
#include "import/import_steps.h"
#include "table/table.h"

namespace wosnet {

namespace {

constexpr std::size_t kTagLength = 3;

// The tag a loaded line keeps: its first three characters, but "EFP" (a line
// that reads EFPT ...) opens a document like "PT ".
std::string_view loaded_tag(std::string_view tag) { return tag == "EFP" ? std::string_view("PT ") : tag; }

}  // namespace

void load_tagged_lines() {
  select_area(1);
  open_table("data.dbf");
  empty_table();
  import_sdf("data2.txt");

  // The whole line first lies in DATA; one walk moves its first three
  // characters to FIELDN and keeps the rest in DATA.
  const FieldRef data = field_ref("data");
  const FieldRef tag = field_ref("fieldn");
  for_each_row([&] {
    const Text line = read_text(data);
    const std::string_view text(line);
    write_field(tag, loaded_tag(text.substr(0, kTagLength)));
    write_field(data, text.substr(kTagLength));
  });
  release_all();
}

}  // namespace wosnet
