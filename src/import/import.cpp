// The import's entry: introduction screen, input check, then its steps,
// each starting from closed tables.
#include "import/import.h"

#include <string_view>

#include "console/console.h"
#include "console/progress.h"
#include "import/import_steps.h"
#include "table/failure.h"
#include "table/table.h"

namespace wosnet {

namespace {

constexpr std::string_view kPleaseWait = "Processing. Please wait.";

void show_introduction() {
  release_all();
  clear_screen();
  for (std::string_view text : {
           "",
           "The data are from ISI's Web-of-Science in the format \"Plain text\".",
           "The program assumes a file with input and with the name \"data.txt\".",
           "",
           "Note that the default name for the saved file is \"savedrecs.txt\". ",
           "This is too long a filename for this program to handle. ",
           "Rename it into \"data.txt\", please.",
           "",
           "The output is the organization of this information in files which allow for ",
           "relational database management (e.g., MS Access) or separate analysis as ",
           "spreadsheets. These files are in the dBASE-format.",
           "",
           "The program uses a lot of diskspace which is given free thereafter.",
           "Without sufficient diskspace an error is generated and the routine stops.",
           "",
       }) {
    line_output(text);
  }
  key_wait("Any key >");
}

void run_passes() {
  clear_screen();
  put_text(12, 1, kPleaseWait);
  set_console_switch(false);
  for (const ImportStep& step : kImportSteps) {
    if (step.phase.empty()) {
      step.run();
    } else {
      in_phase(step.phase, step.run);
    }
    close_all_tables();
    if (step.show_after != nullptr) step.show_after();
  }
  release_all();
}

}  // namespace

void show_wait_after_tables() { put_text(13, 1, kPleaseWait); }

void show_wait_after_documents() {
  clear_screen();
  put_text(14, 1, kPleaseWait);
  clear_screen();
  clear_screen();
}

ImportResult run_import() {
  show_introduction();
  if (!wait_for_input_file()) {
    release_all();
    return ImportResult::declined;
  }
  try {
    run_passes();
  } catch (const RunStopped&) {
    // Whatever was written so far stays, with complete table files.
    close_all_tables();
    throw;
  }
  return ImportResult::done;
}

}  // namespace wosnet
