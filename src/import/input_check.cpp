// The check for data.txt, shared by the run control and the import.
#include "console/console.h"
#include "import/import.h"
#include "import/import_files.h"
#include "table/file_io.h"
#include "table/plain_file.h"
#include "table/value.h"

namespace wosnet {

namespace {

bool is_folder(FileSystem& files, const char* name) { return files.status(name).kind == EntryStatus::Kind::folder; }

}  // namespace

bool wait_for_input_file(FileSystem& files) {
  if (file_exists(files, kInputFile)) return true;
  clear_screen();
  Text answer = " ";
  const EntryField answer_field{11, 25, &answer};
  for (;;) {
    // The screen is not cleared again: the field keeps showing the last answer.
    put_text(10, 10, " There is no file data.txt");
    put_text(11, 10, " Retry? (Y/N) ");
    // A folder of that name is no input; say so, or the prompt looks wrong.
    clear_row_part(13, 0);
    if (is_folder(files, kInputFile)) put_text(13, 10, " data.txt here is a folder; the input must be a file");
    show_entry_field(answer_field);
    entry_form({answer_field});
    // Running out of input is a "N": nobody is left to create the file.
    if (prefix_equals(answer, "n") || prefix_equals(answer, "N") || input_ended()) return false;
    if (file_exists(files, kInputFile)) return true;
  }
}

}  // namespace wosnet
