// Runs the import passes on data.txt in the working folder, in the order of
// the import entry but without its screens, and prints the seconds each pass
// took. Used by benchmarks and by script tests that need the import tables.
//
//   import_tool_run_import            passes with timings on stdout
//   import_tool_run_import --quiet    passes only
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

#include "app/console.h"
#include "import/import_steps.h"
#include "table/failure.h"
#include "table/table.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Pass {
  const char* name;
  void (*run)();
};

constexpr Pass kPasses[] = {
    {"rewrite", wosnet::rewrite_input},
    {"create tables", wosnet::create_import_tables},
    {"load", wosnet::load_tagged_lines},
    {"document pass", wosnet::document_pass},
    {"text-field pass", wosnet::text_field_pass},
    {"address pass", wosnet::address_pass},
    {"cited-reference pass", wosnet::cited_reference_pass},
    {"keywords and categories", wosnet::keyword_and_category_tables},
    {"own reference keys", wosnet::own_reference_keys},
    {"abstracts", wosnet::index_removal_and_abstracts},
};

}  // namespace

int main(int argc, char** argv) {
  const bool quiet = argc > 1 && std::strcmp(argv[1], "--quiet") == 0;
  wosnet::set_console_switch(false);
  const Clock::time_point start = Clock::now();
  try {
    for (const Pass& pass : kPasses) {
      const Clock::time_point pass_start = Clock::now();
      pass.run();
      wosnet::release_all();
      if (!quiet) {
        const double seconds = std::chrono::duration<double>(Clock::now() - pass_start).count();
        std::printf("%-26s %9.3f s\n", pass.name, seconds);
      }
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "import stopped: %s\n", failure.what());
    return 1;
  }
  if (!quiet) {
    std::printf("%-26s %9.3f s\n", "import",
                std::chrono::duration<double>(Clock::now() - start).count());
  }
  return 0;
}
