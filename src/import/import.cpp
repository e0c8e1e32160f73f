// The import's entry: introduction screen, input check, then its steps,
// each starting from closed tables.
#include "import/import.h"

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/progress.h"
#include "import/import_steps.h"

namespace wosnet {

namespace {

constexpr std::string_view kPleaseWait = "Processing. Please wait.";

std::string counted(std::int64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The three lines about the input's name: the advice to rename the saved
// file, or, when the run has joined the downloads itself, what it joined.
std::vector<std::string> input_name_lines(const JoinedDownloads& joined) {
  if (joined.files == 0) {
    return {"Note that the default name for the saved file is \"savedrecs.txt\". ",
            "This is too long a filename for this program to handle. ", "Rename it into \"data.txt\", please."};
  }
  const std::string downloads = joined.files == 1 ? "The download named on the command line was"
                                                  : "The " + counted(joined.files, "download", "downloads") +
                                                        " named on the command line were";
  return {downloads + " joined into \"data.txt\",",
          "each record once: " + counted(joined.records_kept, "record", "records") + " kept, " +
              counted(joined.duplicates, "duplicate", "duplicates") + " left out.",
          "This run reads \"data.txt\"."};
}

void show_introduction(const JoinedDownloads& joined) {
  release_all();
  clear_screen();
  line_output();
  line_output("The data are from ISI's Web-of-Science in the format \"Plain text\".");
  line_output("The program assumes a file with input and with the name \"data.txt\".");
  line_output();
  for (const std::string& text : input_name_lines(joined)) line_output(text);
  for (std::string_view text : {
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

void run_passes(FileSystem& files) {
  clear_screen();
  put_text(12, 1, kPleaseWait);
  set_console_switch(false);
  for (const ImportStep& step : kImportSteps) {
    if (step.phase.empty()) {
      step.run(files);
    } else {
      in_phase(step.phase, [&] { step.run(files); });
    }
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

ImportResult run_import(FileSystem& files, const JoinedDownloads& joined, const std::function<void()>& before_writing) {
  show_introduction(joined);
  if (!wait_for_input_file(files)) {
    release_all();
    return ImportResult::declined;
  }
  if (before_writing) before_writing();
  // A stop leaves whatever was written so far, with complete table files:
  // each step's tables are closed by their handles as the stop passes.
  run_passes(files);
  return ImportResult::done;
}

}  // namespace wosnet
