// The closing steps of the import: the index files removed, the abstracts
// written to temp.txt by line output and copied to abstract.txt.
#include "import/abstracts_text.h"

#include <filesystem>
#include <system_error>

#include "app/console.h"
#include "app/progress.h"
#include "import/import_steps.h"
#include "import/row_text.h"
#include "table/output_file.h"
#include "table/plain_file.h"
#include "table/table.h"

namespace wosnet {

namespace rt = row_text;

std::string abstract_line(std::string_view record_number, std::string_view abstract) {
  std::string line(record_number);
  line += "| ";
  line += rt::trim_right(abstract);
  return line;
}

void copy_without_first_line_break(std::string_view from, std::string_view to) {
  constexpr std::int64_t kBlock = 512;
  const FileHandle source = file_open(from);
  file_delete(to);
  const FileHandle target = create_output_file(to);
  bool first_block = true;
  std::string buffer;
  std::error_code no_size;
  progress_total(static_cast<std::int64_t>(std::filesystem::file_size(std::string(from), no_size)));
  std::int64_t copied = 0;
  for (;;) {
    buffer.assign(kBlock, ' ');
    const std::int64_t read = file_read(source, buffer, kBlock);
    progress_step(copied += read);
    std::string_view block = buffer;
    if (first_block) block.remove_prefix(2);
    first_block = false;
    if (read < kBlock) {
      write_output(target, rt::trim_right(block), to);
      break;
    }
    write_output(target, block, to);
  }
  file_close(source);
  close_output_file(target, to);
}

void index_removal_and_abstracts() {
  close_all_tables();
  file_delete("nr.ntx");
  file_delete("au8.ntx");
  file_delete("au9.ntx");

  set_exclusive(true);
  select_area(1);
  open_table("core.dbf");
  const FieldRef record = field_ref("NR");
  const FieldRef abstract = field_ref("AB");
  file_delete("temp.txt");
  open_print_file("temp.txt");
  set_print_switch(true);
  progress_total(row_count());
  for (go_top(); !at_end(); skip_rows(1)) {
    progress_step(row_number());
    const Text text = read_text(abstract);
    if (rt::sorts_after_blank(rt::trim_right(text))) line_output(abstract_line(read_text(record), text));
  }
  set_print_switch(false);
  open_print_file("");

  in_phase("copy", [] { copy_without_first_line_break("temp.txt", "abstract.txt"); });
  release_all();
}

}  // namespace wosnet
