#include "app/run.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "app/download_join.h"
#include "app/error_handler.h"
#include "app/phase_beside.h"
#include "app/process_terminal.h"
#include "app/run_lock.h"
#include "app/run_summary.h"
#include "categories/category_vector.h"
#include "cities/city_network.h"
#include "console/console.h"
#include "console/progress.h"
#include "console/run_remarks.h"
#include "import/download_check.h"
#include "import/import.h"
#include "places/gazetteer.h"
#include "report/category_coverage.h"
#include "report/report.h"
#include "report/report_facts.h"
#include "similarity/similarity.h"
#include "table/failure.h"
#include "table/file_io.h"
#include "table/forwarding_file_system.h"
#include "table/plain_file.h"

namespace wosnet {

namespace {

constexpr std::string_view kUsage =
    "Usage: wosnet [OPTIONS] [FILE...]\n"
    "       wosnet join FILE... > data.txt\n"
    "       wosnet --help | --version\n"
    "\n"
    "Bibliometric analysis of a Web of Science download. wosnet works in the\n"
    "current folder: it reads data.txt, a download in the \"Plain text\" format,\n"
    "and writes its results next to it, replacing those of an earlier run:\n"
    "  - the records as dBASE III tables: core.dbf with au.dbf, af.dbf, em.dbf,\n"
    "    cs.dbf, csau.dbf, cr.dbf, de.dbf, id.dbf and wc.dbf, and abstract.txt;\n"
    "  - the city network: words.dbf, cities.txt, matrix.dbf, varlbl.sps,\n"
    "    coocc.dbf and coocc.dat, and on request cosine.dbf and cosine.dat;\n"
    "    for VOSviewer vosviewer-map.txt and vosviewer-network.txt;\n"
    "  - the subject-category profile: wc10.dbf, wc10.vec and batch.txt;\n"
    "  - the results at a glance for any web browser: report.html.\n"
    "\n"
    "With FILEs named (downloads such as \"savedrecs (1).txt\"), wosnet first\n"
    "joins them into data.txt, each record once (by its UT), and reports how\n"
    "many records it kept and how many duplicates it left out. \"wosnet join\"\n"
    "only joins them, onto standard output.\n"
    "\n"
    "Without options, wosnet asks to retry when data.txt is missing (Y/N),\n"
    "then for a percentage threshold or a minimum number of occurrences for\n"
    "city names, and whether to compute cosines (Y/N). Options give the\n"
    "answers instead; with any of the first four the questions are not shown:\n"
    "  --threshold PERCENT   keep cities with at least PERCENT of all addresses\n"
    "                        (0 to 100, one decimal at most; default 0)\n"
    "  --min-occurrence N    keep cities named in at least N addresses (default 0);\n"
    "                        auto: the smallest N that leaves at most 1023 cities\n"
    "  --cosines             also compute the cosines\n"
    "  --no-cosines          do not compute the cosines (the default)\n"
    "  --batch               wait for no key and show no screen: the pages and\n"
    "                        messages that wait for a key go on at once, a\n"
    "                        message that asks how to go on stops the run, a\n"
    "                        missing data.txt ends it; standard output gets only\n"
    "                        a summary of the run, errors go to standard error\n"
    "  --no-report           write no report page\n"
    "  --places              name each address's city from the places that come\n"
    "                        with wosnet (GeoNames) and write places.dbf with\n"
    "                        their coordinates, cities.geojson with the network\n"
    "                        on the map, and the map in report.html\n"
    "  --help                show this text\n"
    "  --version             show the version\n"
    "\n"
    "Answers can also come from a pipe, one byte per key and CR or LF for\n"
    "Enter: printf '\\r\\r\\rY' | wosnet passes the opening page, keeps the\n"
    "threshold and the minimum, and asks for cosines. When the input runs out,\n"
    "a missing data.txt is not waited for and every further question keeps\n"
    "its default.\n"
    "\n"
    "Exit status: 0 a complete run (also after the answer N to a missing\n"
    "data.txt), 1 a failure stopped it, 2 a wrong argument, 3 the run ended\n"
    "without the network files (too many cities, no city left), 128 + n\n"
    "signal n ended it.\n"
    "\n"
    "Examples:\n"
    "  wosnet --batch --min-occurrence 2 --cosines savedrecs*.txt\n"
    "  wosnet join savedrecs.txt \"savedrecs (1).txt\" > data.txt\n"
    "\n"
    "The user's guide is " WOSNET_GUIDE_PATH "\n"
    "(docs/user-guide.md in the source); see also man wosnet.\n";

constexpr std::string_view kInterruptedMessage = "wosnet: interrupted; the results in this folder are incomplete\n";
constexpr std::string_view kIncompleteRemark = "; the results in this folder are incomplete\n";
constexpr std::string_view kNoDataInBatchMessage =
    "wosnet: there is no file data.txt in this folder, and --batch waits for none\n";

// The network files. A run that cannot write some of them deletes those of
// an earlier run, so that the folder never mixes two runs' networks.
constexpr const char* kNetworkFiles[] = {"matrix.dbf", "matrix2.dbf", "varlbl.sps",        "coocc.dbf",
                                         "coocc.dat",  "cosine.dbf",  "cosine.dat",        "vosviewer-map.txt",
                                         "vosviewer-network.txt"};
// What the similarity phase writes only at its end: its Pajek files.
constexpr const char* kPajekFiles[] = {"coocc.dat", "cosine.dat"};

void delete_if_there(FileSystem& files, std::span<const char* const> names) {
  for (const char* name : names) {
    if (file_exists(files, name)) file_delete(files, name);
  }
}

constexpr const char* kReportFile[] = {"report.html"};

// The report page of this run and the network's VOSviewer files, with the
// figures the summary tells; with the report turned off, the page of an
// earlier run goes, as it would describe other results, and the figures are
// gathered for a summary that wants them when the VOSviewer files did not.
void write_report(FileSystem& files, const ReportOptions& report, const Number& vthresh, const Number& voccur, const Text& vcos,
                  NetworkOutcome outcome, const DocumentYears& years, RunFacts& facts, bool figures_wanted) {
  if (!report.enabled) delete_if_there(files, kReportFile);
  ReportFacts figures;
  in_phase("report", [&] {
    write_run_report(files, report, vthresh, voccur, vcos, outcome, &years, &facts.categories, &figures);
  });
  facts.report_written = report.enabled;
  if (!report.enabled && outcome != NetworkOutcome::built) {
    if (!figures_wanted) return;
    const ReportAnswers answers{vthresh.as_double(), static_cast<std::int64_t>(voccur.as_double()),
                                prefix_equals(vcos, "Y"), report.places};
    figures = in_phase("report", [&] {
      return gather_report_facts(files, answers, outcome, &years, &facts.categories);
    });
  }
  facts.figures = std::move(figures);
}

constexpr const char* kWorkingFiles[] = {"country.ntx", "ucountry.ntx", "words.ntx", "nr.ntx", "sc.ntx", "temp.dbf"};

void write_out(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

// The text of --help or --version: what the user asked for is the output
// itself, so a write that does not go in (a full disk, a closed pipe) is
// an error with the system's reason, not a silent success.
int show_on_standard_output(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = written < 0 ? errno : EIO;
      write_out(stderr, "wosnet: cannot write standard output (" + system_reason(error) + ")\n");
      return kExitFailure;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return kExitComplete;
}

// Ends the run after a stop, an interruption or an unexpected error: no more
// questions, and every file that can be closed (the echo and print files,
// a plain file a phase had open) is closed with its data.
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
  close_every_file();
}

// Whether anything, a file or not, has the name data.txt.
bool data_txt_named(FileSystem& files) {
  const EntryStatus status = files.status("data.txt");
  return status.found() || status.error != ENOENT;
}

// Every file that a run writes. A run removes those of an earlier run before
// it writes its first, so that the folder never mixes two runs' results; a
// new result or working file belongs in this list.
constexpr const char* kRunFiles[] = {
    "data2.txt",   "data.dbf",     "core.dbf",       "core.dbt",          "au.dbf",
    "af.dbf",      "em.dbf",       "cs.dbf",         "cr.dbf",            "csau.dbf",
    "de.dbf",      "id.dbf",       "wc.dbf",         "abstract.txt",      "temp.txt",
    "temp.dbf",    "nr.ntx",       "au8.ntx",        "au9.ntx",           "sc.ntx",
    "wc10.dbf",    "wc10.vec",     "batch.txt",      "cs1.dbf",           "cs2.dbf",
    "places.dbf",  "country.ntx",  "ucountry.ntx",   "words.dbf",         "words.ntx",
    "words.txt",   "cities.txt",   "matrix.dbf",     "matrix2.dbf",       "varlbl.sps",
    "coocc.dbf",   "coocc.dat",    "cosine.dbf",     "cosine.dat",        "vosviewer-map.txt",
    "vosviewer-network.txt",       "cities.geojson"};

// A file that an earlier run wrote into this folder, named among the
// downloads to join (`wosnet *.txt` once a run has written its text files):
// no export, and a file the run would remove.
std::optional<std::string> earlier_result_among(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    const std::string_view name = std::string_view(file).starts_with("./") ? std::string_view(file).substr(2) : file;
    if (std::ranges::find(kRunFiles, name) != std::end(kRunFiles)) return file;
  }
  return std::nullopt;
}

constexpr std::string_view kRunUnderWay =
    "A run of wosnet is working in this folder, or it ended before it could say why: it was killed (kill -9, "
    "the system's out-of-memory killer) or the machine stopped.";

// The run's file system, noting whether the run has changed the folder (a
// file created, removed or renamed): from then on a run that does not end
// leaves a page that says so and says that the results are incomplete. A
// folder the run may not change (read-only) keeps an earlier run's results
// whole, and a stop there says only why it stopped.
class FolderChanges : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  bool changed() const { return changed_.load(); }

  FileDescriptor create_new(const std::string& name) override {
    const FileDescriptor fd = ForwardingFileSystem::create_new(name);
    if (fd >= 0) changed_.store(true);
    return fd;
  }
  bool make_room(const std::string& name) override {
    const bool was_there = ForwardingFileSystem::exists(name);
    const bool free = ForwardingFileSystem::make_room(name);
    if (was_there && free) changed_.store(true);
    return free;
  }
  bool remove(const std::string& name) override { return noted(ForwardingFileSystem::remove(name)); }
  bool rename(const std::string& from, const std::string& to) override {
    return noted(ForwardingFileSystem::rename(from, to));
  }

 private:
  bool noted(bool done) {
    if (done) changed_.store(true);
    return done;
  }

  std::atomic<bool> changed_{false};
};

// Runs when data.txt is there and the import is about to write its first
// file: nothing of an earlier run is touched before data.txt has passed.
// report.html then says that the results are incomplete until the run's
// own report replaces it, and the earlier results go, so that a run that
// stops midway leaves only its own files. A file the run could not replace
// (a read-only table) stays, for the run to report when it gets to it.
void begin_writing(FileSystem& files) {
  check_input_file(files);
  write_incomplete_report(files, kRunUnderWay);
  for (const char* name : kRunFiles) file_make_room(files, name);
  remove_unfinished_joins(files);
}

// What the page of a run that did not end says.
std::string incomplete_reason(int status, const std::string& message) {
  if (status >= kExitSignalBase) {
    const int signal_number = status - kExitSignalBase;
    const char* cause = signal_number == SIGINT    ? " (Ctrl+C)"
                        : signal_number == SIGTERM ? " (kill)"
                        : signal_number == SIGHUP  ? " (the terminal was closed)"
                                                   : "";
    return "The run was interrupted: signal " + std::to_string(signal_number) + cause + " ended it.";
  }
  return "The run stopped: " + message + ".";
}

// With --min-occurrence auto, the line under the count of cities that says
// which minimum was taken.
void show_chosen_minimum(const CityVocabulary& vocabulary) {
  const std::string text =
      vocabulary.minimum_raised
          ? "--min-occurrence auto: " + std::to_string(vocabulary.minimum_used) + ", the smallest minimum that fits"
          : "--min-occurrence auto: all cities fit; the minimum stays " + std::to_string(vocabulary.minimum_used);
  put_text(13, 5, text);
}

std::string working_folder() {
  std::error_code failed;
  const std::filesystem::path folder = std::filesystem::current_path(failed);
  return failed ? std::string(".") : folder.string();
}

int run_on_process_terminal(FileSystem& files, const RunOptions& options, const JoinedDownloads& joined, const std::string& join_line,
                            GazetteerLoad* gazetteer) {
  FolderChanges run_files(files);
  // A --batch run shows nothing: standard output carries only its summary.
  auto terminal = ProcessTerminal::open(options.batch, options.batch);
  install_terminal(terminal);
  install_error_handler();
  int status = kExitComplete;
  std::string message;
  RunFacts facts;
  bool ended = false;  // the run reached its end (not declined, not stopped)
  std::string refused;  // data.txt refused before anything was written
  try {
    const RunOutcome outcome = run_sequence(run_files, options, gazetteer, joined, &facts);
    if (outcome == RunOutcome::without_network) status = kExitWithoutNetwork;
    ended = outcome != RunOutcome::declined;
    close_console_files();
  } catch (const Interrupted& interruption) {
    status = kExitSignalBase + interruption.signal_number();
    wind_down();
  } catch (const InputRefused& refusal) {
    status = kExitFailure;
    refused = refusal.what();
    wind_down();
  } catch (const RunStopped& stop) {
    status = kExitFailure;
    message = stop.what();
    wind_down();
  } catch (const std::exception& error) {
    status = kExitFailure;
    message = out_of_memory_message(error);
    if (message.empty()) message = error.what();
    wind_down();
  }
  set_failure_handler({});
  if (run_files.changed() && status != kExitComplete && status != kExitWithoutNetwork) {
    write_incomplete_report(files, incomplete_reason(status, message));
  }
  install_terminal(nullptr);  // the last picture reaches the terminal
  terminal->restore();
  if (!join_line.empty()) write_out(stderr, join_line);
  for (const std::string& remark : take_run_remarks()) write_out(stderr, remark + "\n");
  if (ended && options.batch) {
    if (facts.network == NetworkEnd::too_many_cities && facts.vocabulary) {
      write_out(stderr, city_limit_line(*facts.vocabulary));
    }
    write_out(stdout, batch_summary(facts, working_folder()));
  } else if (ended) {
    write_out(stdout, closing_lines(facts));
  }
  if (status >= kExitSignalBase) {
    write_out(stderr, kInterruptedMessage);
  } else if (!refused.empty()) {
    write_out(stderr, refused + "\n");
  } else if (status == kExitFailure) {
    write_out(stderr, "wosnet: stopped: " + message + std::string(run_files.changed() ? kIncompleteRemark : "\n"));
  }
  return status;
}

int join_to_standard_output(FileSystem& files, const RunOptions& options) {
  try {
    const JoinSummary summary = join_downloads(files, options.files, STDOUT_FILENO, "standard output");
    write_out(stderr, "wosnet: joined: " + join_report(summary) + "\n");
    return kExitComplete;
  } catch (const JoinFailed& failure) {
    write_out(stderr, std::string(failure.what()) + "\n");
    return kExitFailure;
  }
}

}  // namespace

std::string out_of_memory_message(const std::exception& error) {
  constexpr std::string_view refused = "Out of memory: the system refused the memory the run needs";
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return std::string(refused) + " (std::bad_alloc)";
  const auto* system = dynamic_cast<const std::system_error*>(&error);
  if (system != nullptr && system->code() == std::errc::resource_unavailable_try_again) {
    return std::string(refused) + " (a thread could not start)";
  }
  return {};
}

int run_program(FileSystem& files, std::span<char* const> arguments) {
  const ParsedOptions parsed = parse_run_options(arguments.subspan(arguments.empty() ? 0 : 1));
  if (!parsed.error.empty()) {
    write_out(stderr, parsed.error + "\n");
    return kExitUsage;
  }
  const RunOptions& options = parsed.options;
  switch (options.command) {
    case Command::help: return show_on_standard_output(kUsage);
    case Command::version:
      return show_on_standard_output(std::string("wosnet ") + WOSNET_VERSION + "\n" +
                                     std::string(kGazetteerAttribution) + "\n");
    case Command::join: return join_to_standard_output(files, options);
    case Command::run: break;
  }
  // The gazetteer is checked before anything in the folder changes: a run
  // that cannot place its addresses leaves an earlier run's results as they
  // are. It is read on a thread of its own while the records are.
  std::unique_ptr<GazetteerLoad> gazetteer;
  if (options.places) {
    try {
      gazetteer = std::make_unique<GazetteerLoad>(files, Gazetteer::program_path(files));
    } catch (const GazetteerError& error) {
      write_out(stderr, std::string("wosnet: ") + error.what() + "\n");
      return kExitFailure;
    }
  }
  // Only a run writes into the folder, and one at a time.
  if (!lock_working_folder(files)) {
    write_out(stderr, kFolderInUseMessage);
    return kExitFailure;
  }
  std::string join_line;
  JoinedDownloads joined;
  if (const std::optional<std::string> result = earlier_result_among(options.files)) {
    write_out(stderr, "wosnet: " + *result + " is a file of an earlier run in this folder, not a download; " +
                          "name the downloads alone, as in wosnet savedrecs*.txt\n");
    return kExitFailure;
  }
  if (!options.files.empty()) {
    try {
      const JoinSummary summary = join_into_data_txt(files, options.files);
      joined = {summary.files, summary.records_kept, summary.duplicates};
      join_line = "wosnet: joined into data.txt: " + join_report(summary) + "\n";
    } catch (const JoinInterrupted& interruption) {
      write_out(stderr, std::string(interruption.what()) + "\n");
      return kExitSignalBase + interruption.signal_number();
    } catch (const JoinFailed& failure) {
      write_out(stderr, std::string(failure.what()) + "\n");
      return kExitFailure;
    }
  }
  if (options.batch) {
    if (!data_txt_named(files)) {
      write_out(stderr, kNoDataInBatchMessage);
      return kExitFailure;
    }
    try {
      check_input_file(files);
    } catch (const InputRefused& refusal) {
      write_out(stderr, std::string(refusal.what()) + "\n");
      return kExitFailure;
    }
  }
  return run_on_process_terminal(files, options, joined, join_line, gazetteer.get());
}

RunOutcome run_sequence(FileSystem& files, const RunOptions& options, GazetteerLoad* gazetteer, const JoinedDownloads& joined,
                        RunFacts* gathered) {
  RunFacts own_facts;
  RunFacts& facts = gathered != nullptr ? *gathered : own_facts;
  const bool figures_wanted = options.batch;
  progress_run_started(files);
  const ReportOptions report{options.report, gazetteer != nullptr};
  if (!wait_for_input_file(files)) {
    release_all();
    return RunOutcome::declined;
  }
  const auto import_step = [&] { return run_import(files, joined, [&] { begin_writing(files); }); };
  if (in_phase("import", import_step) == ImportResult::declined) {
    release_all();
    return RunOutcome::declined;
  }
  // The places are found while the category vector and the questions go on.
  std::unique_ptr<AddressPlacing> placing;
  if (gazetteer != nullptr) {
    placing = in_phase("places", [&] { return std::make_unique<AddressPlacing>(files, *gazetteer); });
  }
  // The category vector's first step makes temp.dbf, as the city network's
  // phases do: it comes first; the rest runs beside the city network.
  TableHandle profile = in_phase("category table", [&] { return start_category_vector(files); });

  set_console_switch(true);
  Number vthresh = float_number(0.0, 10, 1);
  Number voccur = integer_number(0);
  Text vcos = "N";
  if (options.answers_given()) {
    // The same run as typing these answers into the form.
    if (options.threshold_tenths) vthresh = float_number(static_cast<double>(*options.threshold_tenths) / 10.0, 10, 1);
    if (options.min_occurrence) voccur = integer_number(*options.min_occurrence);
    if (options.cosines) vcos = *options.cosines ? "Y" : "N";
  } else {
    ask_questions(vthresh, voccur, vcos);
  }
  show_progress_screen();

  // The report's years and the categories outside the profile are counted
  // in the category vector's passes over core.dbf and wc.dbf, which no
  // phase of the city network reads. The report waits for it.
  DocumentYearCount years;
  CategoryCoverageCount categories;
  PhaseBeside category_vector(
      [&] {
        in_phase("category vector", [&] {
          finish_category_vector(
              files, std::move(profile), [&](const TableHandle& core) { years.count_current_row(core); },
              [&](const TableHandle& rows, bool listed) { categories.count_current_row(rows, listed); });
        });
      },
      // A file system that one thread at a time must call keeps the usual order.
      files.writes_in_background());
  const auto categories_done = [&] {
    category_vector.wait();
    facts.categories = categories.coverage();
  };

  in_phase("city labels", [&] { cut_city_labels(files); });
  in_phase("capitalisation", [&] { capitalise_city_labels(files); });
  if (placing != nullptr) {
    in_phase("places", [&] { place_city_labels(files, *placing); });
    // Nothing later needs the places: their memory goes back before the network's phases.
    placing.reset();
    gazetteer->release();
  }
  const MinimumChoice choice = options.fitting_minimum ? MinimumChoice::fitting : MinimumChoice::as_given;
  facts.vocabulary =
      in_phase("vocabulary", [&] { return build_city_vocabulary(files, vthresh, voccur, choice); });
  if (facts.vocabulary->minimum_choice_asked) {
    voccur = integer_number(facts.vocabulary->minimum_used);
    show_chosen_minimum(*facts.vocabulary);
  }
  if (!facts.vocabulary->fits()) {
    facts.network = NetworkEnd::too_many_cities;
    delete_if_there(files, kNetworkFiles);
    categories_done();
    release_all();  // the vocabulary is too large: cities.txt is the last result
    write_report(files, report, vthresh, voccur, vcos, NetworkOutcome::too_many_cities, years.years(), facts, figures_wanted);
    return RunOutcome::without_network;
  }
  if (!in_phase("occurrence matrix", [&] { return build_occurrence_matrix(files); })) {
    facts.network = NetworkEnd::no_city;
    delete_if_there(files, kNetworkFiles);  // no city: no matrix, no labels, no network
    categories_done();
    delete_working_files(files);
    release_all();
    write_report(files, report, vthresh, voccur, vcos, NetworkOutcome::no_city, years.years(), facts, figures_wanted);
    return RunOutcome::without_network;
  }
  // The similarity phase makes cosine.dbf in any case, cosine.dat only with cosines.
  if (!prefix_equals(vcos, "Y") && file_exists(files, "cosine.dat")) file_delete(files, "cosine.dat");
  CosineReport cosines;
  const bool network = in_phase("similarity", [&] { return run_similarity_phase(files, vcos, &cosines); });
  if (network && prefix_equals(vcos, "Y")) facts.cosines = cosines;
  if (!network) {
    facts.network = NetworkEnd::zero_column;
    delete_if_there(files, kPajekFiles);
  }

  categories_done();
  delete_working_files(files);
  release_all();
  write_report(files, report, vthresh, voccur, vcos, NetworkOutcome::built, years.years(), facts, figures_wanted);
  return network ? RunOutcome::complete : RunOutcome::without_network;
}

namespace {

// Rows 20 and 21 below the form, from the labels' column, broken at a blank.
void show_answer_refusal(std::string_view refusal) {
  constexpr int kFirstRow = 20;
  constexpr int kColumn = 10;
  constexpr std::size_t kWidth = kScreenColumns - kColumn;
  for (int row = kFirstRow; row < kFirstRow + 2; ++row) clear_row_part(row, 0);
  for (int row = kFirstRow; row < kFirstRow + 2 && !refusal.empty(); ++row) {
    std::size_t cut = refusal.size() <= kWidth ? refusal.size() : refusal.rfind(' ', kWidth);
    if (cut == std::string_view::npos || cut == 0) cut = std::min(kWidth, refusal.size());
    put_text(row, kColumn, refusal.substr(0, cut));
    refusal.remove_prefix(std::min(refusal.size(), cut + 1));
  }
}

}  // namespace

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
  // An answer the options would refuse is refused here too, in their words:
  // the field gets back the value it had and the form is filled in again.
  for (;;) {
    const Number threshold_before = vthresh;
    const Number minimum_before = voccur;
    entry_form(fields);
    std::string refusal = threshold_refusal(trim_left(number_to_text(vthresh)));
    if (!refusal.empty()) vthresh = threshold_before;
    std::string minimum = minimum_refusal(trim_left(number_to_text(voccur)));
    if (!minimum.empty()) voccur = minimum_before;
    if (refusal.empty()) refusal = std::move(minimum);
    show_answer_refusal(refusal);
    if (refusal.empty()) break;
    show_entry_field(fields[0]);
    show_entry_field(fields[1]);
  }
  if (exact_equals(vcos, "y")) vcos = "Y";
}

void show_progress_screen() {
  clear_screen();
  line_output();
  line_output("      The computer is operating on the files.");
  line_output();
}

void delete_working_files(FileSystem& files) { delete_if_there(files, kWorkingFiles); }

}  // namespace wosnet
