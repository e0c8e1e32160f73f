// The whole run on an arbitrary data.txt: the import with its subject-category
// vector, the city network and the similarity phase with cosines, with the
// keys a user would press. Every file lives in a file system held in memory,
// so an input costs no disk I/O. Any failure must reach the error handler
// (here: the default one, which stops the run); nothing may crash, hang,
// touch memory it does not own, leave a file open or write to the disk.
// The memory holds none of the program's own files but knows where the
// program is: the report draws with the layout module (loaded from the
// disk), and goes without the gazetteer's look-up of the labels, which
// fuzz_address_place covers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/run.h"
#include "fuzz_folder.h"
#include "support/scripted_terminal.h"
#include "table/failure.h"
#include "table/file_io.h"
#include "table/memory_file_system.h"

namespace {

// The one place that chooses where the run's files live: every input's run
// goes through this memory file system, with the program's own threads on,
// as the operating system's files run for a user.
wosnet::MemoryFileSystem& memory() {
  static wosnet::MemoryFileSystem files(wosnet::BackgroundThreads::on);
  static const bool found = (files.put_link("/proc/self/exe",
                                            wosnet::operating_system_files().link_target("/proc/self/exe").value_or("")),
                             true);
  (void)found;
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wosnet;
  MemoryFileSystem& files = memory();
  reset_run_state();
  // The working folder stays empty: it shows any file written past the
  // memory file system.
  fuzzing::enter_empty_folder();
  files.clear();
  files.put("data.txt", std::string_view(reinterpret_cast<const char*>(data), size));
  // A key for the introduction, Enter for the threshold and the minimum, and
  // "Y" for the cosines; every later key wait finds the input at its end.
  ScriptedTerminal::install("\r\r\rY");
  try {
    run_sequence(files);
  } catch (const RunStopped&) {
    // A reported failure (a number too wide for its field, too many documents):
    // the run stops as the user would see it stop.
  }
  reset_run_state();
  fuzzing::require(files.open_count() == 0);
  fuzzing::require(fuzzing::folder_is_empty());
  // The run's files go now, not at the next input: an input that ends with
  // more memory held than it began with is run a second time by the fuzzer
  // (to look for a leak), which would double the cost of almost every input.
  files.clear();
  return 0;
}
