#include "app/run.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "app/console.h"
#include "app/error_handler.h"
#include "app/process_terminal.h"
#include "app/progress.h"
#include "categories/category_vector.h"
#include "cities/city_network.h"
#include "import/import.h"
#include "similarity/similarity.h"
#include "table/failure.h"
#include "table/plain_file.h"

namespace wosnet {

namespace {

constexpr std::string_view kUsage =
    "Usage: wosnet [--help | --version]\n"
    "\n"
    "Bibliometric analysis of a Web of Science download. wosnet works in the\n"
    "current folder: it reads data.txt, a download in the \"Plain text\" format,\n"
    "and writes its results next to it, replacing those of an earlier run:\n"
    "  - the records as dBASE III tables: core.dbf with au.dbf, af.dbf, em.dbf,\n"
    "    cs.dbf, csau.dbf, cr.dbf, de.dbf, id.dbf and wc.dbf, and abstract.txt;\n"
    "  - the city network: words.dbf, cities.txt, matrix.dbf, varlbl.sps,\n"
    "    coocc.dbf and coocc.dat, and on request cosine.dbf and cosine.dat;\n"
    "  - the subject-category profile: wc10.dbf, wc10.vec and batch.txt.\n"
    "\n"
    "It asks to retry when data.txt is missing (Y/N), then for a percentage\n"
    "threshold or a minimum number of occurrences for city names, and whether\n"
    "to compute cosines (Y/N).\n"
    "\n"
    "Answers can come from a pipe instead of the keyboard, one byte per key and\n"
    "CR or LF for Enter. For example\n"
    "  printf '\\r\\r\\rY' | wosnet\n"
    "passes the opening screen, keeps the threshold and the minimum, and asks\n"
    "for cosines. When the input runs out, a missing data.txt is not waited for\n"
    "and every further question keeps its default.\n"
    "\n"
    "Exit status: 0 when the run ended, 1 when a failure stopped it, 2 for a\n"
    "wrong argument, 128 + n when signal n ended it.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "The user's guide is docs/user-guide.md.\n";

constexpr std::string_view kOutOfMemoryMessage =
    "Out of memory: the system refused the memory the run needs (std::bad_alloc)";

constexpr const char* kWorkingFiles[] = {"country.ntx", "ucountry.ntx", "words.ntx", "nr.ntx", "sc.ntx", "temp.dbf"};

void write_out(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

// Ends the run after a stop, an interruption or an unexpected error: no more
// questions, and every table that can be closed is closed with its data.
void wind_down() {
  set_failure_handler({});
  try {
    release_all();
  } catch (...) {
  }
  try {
    close_console_files();
  } catch (...) {
  }
}

int run_on_process_terminal() {
  auto terminal = ProcessTerminal::open();
  install_terminal(terminal);
  install_error_handler();
  int status = 0;
  std::string message;
  try {
    run_sequence();
    close_console_files();
  } catch (const Interrupted& interruption) {
    status = 128 + interruption.signal_number();
    wind_down();
  } catch (const RunStopped& stop) {
    status = 1;
    message = stop.what();
    wind_down();
  } catch (const std::bad_alloc&) {
    status = 1;
    message = kOutOfMemoryMessage;
    wind_down();
  } catch (const std::exception& error) {
    status = 1;
    message = error.what();
    wind_down();
  }
  set_failure_handler({});
  install_terminal(nullptr);  // the last picture reaches the terminal
  terminal->restore();
  if (!message.empty()) {
    write_out(stderr, "wosnet: stopped: " + message + "\n");
  }
  return status;
}

}  // namespace

int run_program(std::span<char* const> arguments) {
  if (arguments.size() == 2) {
    const std::string_view argument = arguments[1];
    if (argument == "--help") {
      write_out(stdout, kUsage);
      return 0;
    }
    if (argument == "--version") {
      write_out(stdout, std::string("wosnet ") + WOSNET_VERSION + "\n");
      return 0;
    }
  }
  if (arguments.size() > 1) {
    const std::string_view refused = arguments.size() == 2 ? arguments[1] : arguments[2];
    write_out(stderr, "wosnet: unknown argument '" + std::string(refused) +
                          "'; wosnet takes no arguments (see wosnet --help)\n");
    return 2;
  }
  return run_on_process_terminal();
}

void run_sequence() {
  if (!wait_for_input_file()) {
    release_all();
    return;
  }
  if (in_phase("import", run_import) == ImportResult::declined) {
    release_all();
    return;
  }
  in_phase("category vector", build_category_vector);

  set_console_switch(true);
  Number vthresh = float_number(0.0, 10, 1);
  Number voccur = integer_number(0);
  Text vcos = "N";
  ask_questions(vthresh, voccur, vcos);
  show_progress_screen();

  in_phase("city labels", cut_city_labels);
  in_phase("capitalisation", capitalise_city_labels);
  if (!in_phase("vocabulary", [&] { return build_city_vocabulary(vthresh, voccur); })) {
    release_all();  // the vocabulary is too large: cities.txt is the last result
    return;
  }
  if (in_phase("occurrence matrix", build_occurrence_matrix)) {
    in_phase("similarity", [&] { run_similarity_phase(vcos); });
  }

  delete_working_files();
  release_all();
}

void ask_questions(Number& vthresh, Number& voccur, Text& vcos) {
  clear_screen();
  line_output();
  line_output("This program uses city names from the field \"CS\" or \"corporate source\". ");
  line_output("Because this field may include too many city names, the next question ");
  line_output("allows you to set a threshold. If you set the threshold, for example, ");
  line_output("at 1%, only the city names which contribute one percent or more to the ");
  line_output("total number of city names in the set will be included. ");
  line_output("(The default is 0%.)");
  line_output();

  const std::vector<EntryField> fields = {{16, 66, &vthresh}, {17, 66, &voccur}, {18, 66, &vcos}};
  const std::string_view labels[] = {
      "Specify threshold as a percentage level to be included ",
      "Alternatively, specify a minimum value of occurrence   ",
      "Compute also the cosines? (Y/N)                        ",
  };
  for (std::size_t i = 0; i < fields.size(); ++i) {
    put_text(fields[i].row, 10, labels[i]);
    show_entry_field(fields[i]);
  }
  entry_form(fields);
  if (exact_equals(vcos, "y")) vcos = "Y";
}

void show_progress_screen() {
  clear_screen();
  line_output();
  line_output("      The computer is operating on the files.");
  line_output();
}

void delete_working_files() {
  for (const char* name : kWorkingFiles) {
    if (file_exists(name)) file_delete(name);
  }
}

}  // namespace wosnet
