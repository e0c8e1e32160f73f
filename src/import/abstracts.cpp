// The abstracts: written to temp.txt by line output, document by document,
// and at the end copied to abstract.txt once the index files are removed.
#include "import/abstracts_text.h"

#include <filesystem>
#include <system_error>

#include "console/console.h"
#include "console/progress.h"
#include "import/import_files.h"
#include "import/import_steps.h"
#include "table/value.h"
#include "table/output_file.h"
#include "table/plain_file.h"
#include "table/table.h"

namespace wosnet {

std::string abstract_line(std::string_view record_number, std::string_view abstract) {
  std::string line(record_number);
  line += "| ";
  line += trim_right_view(abstract);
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
      write_output(target, trim_right_view(block), to);
      break;
    }
    write_output(target, block, to);
  }
  file_close(source);
  close_output_file(target, to);
}

void start_abstract_lines() {
  file_delete(kAbstractLinesFile);
  open_print_file(kAbstractLinesFile);
}

void write_abstract_line(std::string_view record_number, std::string_view abstract) {
  if (!sorts_after_blank(trim_right_view(abstract))) return;
  // Line output reaches temp.txt only while the print switch is on; off
  // between the lines, no other output of the import can reach it.
  set_print_switch(true);
  line_output(abstract_line(record_number, abstract));
  set_print_switch(false);
}

void finish_abstract_lines() { open_print_file(""); }

void index_removal_and_abstracts() {
  close_all_tables();
  file_delete(kRecordNumberIndex);
  file_delete(kFullNameIndex);
  file_delete(kShortNameIndex);
  in_phase("copy", [] { copy_without_first_line_break(kAbstractLinesFile, kAbstractFile); });
  release_all();
}

}  // namespace wosnet
