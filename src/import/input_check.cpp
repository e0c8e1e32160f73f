// The check for data.txt, shared by the run control and the import.
#include "app/console.h"
#include "import/import.h"
#include "table/plain_file.h"
#include "table/value.h"

namespace wosnet {

bool wait_for_input_file() {
  if (file_exists("data.txt")) return true;
  clear_screen();
  Text answer = " ";
  const EntryField answer_field{11, 25, &answer};
  for (;;) {
    // The screen is not cleared again: the field keeps showing the last answer.
    put_text(10, 10, " There is no file data.txt");
    put_text(11, 10, " Retry? (Y/N) ");
    show_entry_field(answer_field);
    entry_form({answer_field});
    // Running out of input is a "N": nobody is left to create the file.
    if (prefix_equals(answer, "n") || prefix_equals(answer, "N") || input_ended()) return false;
    if (file_exists("data.txt")) return true;
  }
}

}  // namespace wosnet
