// The whole program on a disk that fills up while one file is written:
//
//   app_tool_full_disk NAME BYTES
//
// runs wosnet in the working folder (keys from standard input, screen on
// standard output, as the program itself) with files called NAME unable to
// grow beyond BYTES bytes, as on a disk that is full: a write past that size
// stores what fits and fails with ENOSPC, while bytes within it can still be
// rewritten and the file cut shorter. The program runs with its own threads
// (background writers, the input's read-ahead), as for a user. The exit
// status is the program's.
#include <cstdio>
#include <cstdlib>
#include <span>

#include "app/run.h"
#include "support/full_disk.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: app_tool_full_disk NAME BYTES\n", stderr);
    return 2;
  }
  using wosnet::testing::FullDisk;
  FullDisk disk(argv[1], std::strtoll(argv[2], nullptr, 10), FullDisk::Room::file_size,
                FullDisk::Names::exactly, /*in_background=*/true);
  char* program[] = {argv[0]};
  return wosnet::run_program(disk, std::span<char* const>(program, 1));
}
