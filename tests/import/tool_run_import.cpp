// Runs the import steps on data.txt in the working folder, in the order of
// the import entry but without its screens, and prints the wall-clock and
// processor seconds each step took (processor time counts this process only,
// so it stays meaningful on a busy machine). Used by benchmarks and by
// script tests that need the import tables.
//
//   import_tool_run_import            passes with timings on stdout
//   import_tool_run_import --quiet    passes only
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <exception>

#include "console/console.h"
#include "import/import_steps.h"
#include "table/failure.h"
#include "table/file_io.h"

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

int main(int argc, char** argv) {
  const bool quiet = argc > 1 && std::strcmp(argv[1], "--quiet") == 0;
  wosnet::set_console_switch(false);
  const Clock::time_point start = Clock::now();
  const std::clock_t processor_start = std::clock();
  if (!quiet) std::printf("%-26s %9s %13s\n", "", "wall", "processor");
  try {
    for (const wosnet::ImportStep& pass : wosnet::kImportSteps) {
      const Clock::time_point pass_start = Clock::now();
      const std::clock_t pass_processor_start = std::clock();
      pass.run(wosnet::operating_system_files());
      wosnet::release_all();
      if (!quiet) {
        const double seconds = std::chrono::duration<double>(Clock::now() - pass_start).count();
        const double processor = static_cast<double>(std::clock() - pass_processor_start) / CLOCKS_PER_SEC;
        std::printf("%-26.*s %9.3f s %11.3f s\n", static_cast<int>(pass.name.size()), pass.name.data(), seconds,
                    processor);
      }
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "import stopped: %s\n", failure.what());
    return 1;
  }
  if (!quiet) {
    std::printf("%-26s %9.3f s %11.3f s\n", "import", std::chrono::duration<double>(Clock::now() - start).count(),
                static_cast<double>(std::clock() - processor_start) / CLOCKS_PER_SEC);
  }
  return 0;
}
