#include <csignal>
#include <cstdio>
#include <span>

#include "app/run.h"
#include "app/run_lock.h"

int main(int argc, char** argv) {
  // A write past the file-size limit then fails like one on a full disk and
  // is reported as a write error, instead of the signal ending the run.
  std::signal(SIGXFSZ, SIG_IGN);
  // Only a run writes into the folder; --help and --version never wait for one.
  if (argc == 1 && !wosnet::lock_working_folder()) {
    std::fputs(wosnet::kFolderInUseMessage, stderr);
    return 1;
  }
  return wosnet::run_program(std::span<char* const>(argv, static_cast<std::size_t>(argc)));
}
