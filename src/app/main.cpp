#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <span>
#include <string>

#include "app/run.h"
#include "table/file_io.h"

int main(int argc, char** argv) {
  // A write past the file-size limit then fails like one on a full disk and
  // is reported as a write error, instead of the signal ending the run.
  std::signal(SIGXFSZ, SIG_IGN);
  // All threads allocate from one arena: they allocate seldom (their buffers
  // are kept and reused), and an arena of its own for each reserves address
  // space that a run under a limit of it (ulimit -v) cannot spare, by an
  // amount that depends on the threads' timing.
  mallopt(M_ARENA_MAX, 1);
  try {
    // Every file of the run goes through the operating system's file system, given from here.
    return wosnet::run_program(wosnet::operating_system_files(),
                               std::span<char* const>(argv, static_cast<std::size_t>(argc)));
  } catch (const std::exception& error) {
    // Only what fails before the run's own error handling reaches here, such
    // as a terminal thread that cannot start for want of memory.
    const std::string memory = wosnet::out_of_memory_message(error);
    std::fprintf(stderr, "wosnet: stopped: %s\n", memory.empty() ? error.what() : memory.c_str());
    return 1;
  }
}
