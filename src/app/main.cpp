#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <span>
#include <system_error>

#include "app/run.h"

int main(int argc, char** argv) {
  // A write past the file-size limit then fails like one on a full disk and
  // is reported as a write error, instead of the signal ending the run.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return wosnet::run_program(std::span<char* const>(argv, static_cast<std::size_t>(argc)));
  } catch (const std::exception& error) {
    // Only what fails before the run's own error handling reaches here, such
    // as a terminal thread that cannot start for want of memory.
    const auto* system = dynamic_cast<const std::system_error*>(&error);
    const bool memory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr ||
                        (system != nullptr && system->code() == std::errc::resource_unavailable_try_again);
    std::fprintf(stderr, "wosnet: stopped: %s\n",
                 memory ? "Out of memory: the system refused the memory the run needs" : error.what());
    return 1;
  }
}
