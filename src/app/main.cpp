#include <csignal>
#include <span>

#include "app/run.h"

int main(int argc, char** argv) {
  // A write past the file-size limit then fails like one on a full disk and
  // is reported as a write error, instead of the signal ending the run.
  std::signal(SIGXFSZ, SIG_IGN);
  return wosnet::run_program(std::span<char* const>(argv, static_cast<std::size_t>(argc)));
}
