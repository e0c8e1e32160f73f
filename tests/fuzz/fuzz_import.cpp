// The whole run on an arbitrary data.txt: the import with its subject-category
// vector, the city network and the similarity phase with cosines, in a
// temporary folder, with the keys a user would press. Any failure must reach
// the error handler (here: the default one, which stops the run); nothing may
// crash, hang or touch memory it does not own.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/console_script.h"
#include "app/run.h"
#include "fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wosnet;
  fuzzing::reset_run_state();
  fuzzing::enter_empty_folder();
  fuzzing::write_file("data.txt", std::string_view(reinterpret_cast<const char*>(data), size));
  // A key for the introduction, Enter for the threshold and the minimum, and
  // "Y" for the cosines; every later key wait finds the input at its end.
  ScriptedTerminal::install("\r\r\rY");
  try {
    run_sequence();
  } catch (const RunStopped&) {
    // A reported failure (a number too wide for its field, too many documents):
    // the run stops as the user would see it stop.
  }
  fuzzing::reset_run_state();
  return 0;
}
