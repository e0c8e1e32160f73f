// Progress of long phases: a line on the terminal's last row while a phase
// works (not on the screen the program writes, nor in any file) that names
// the work as the user's guide does ("reading records", "addresses", "cited
// references", "city network", "cosines") with the time since the first
// phase began and, once a pass has run a few seconds, its time left; and, when
// the environment variable WOSNET_PHASE_TIMES names a file, one line of wall
// and CPU seconds per phase appended to that file.
#pragma once

#include <cstdint>
#include <string_view>

#include "table/file_io.h"

namespace wosnet {

// The run begins on this thread, which draws the line: its elapsed time
// counts from now on, and the times file is appended through `files`.
// Phases on other threads are timed in the file but not shown.
void progress_run_started(FileSystem& files);
// Starts a phase; `total` is the count progress_step reports against (0:
// unknown, only the elapsed time is shown). Phases may nest; the line shows
// the innermost one and the times file names a nested phase "outer/inner".
void progress_begin(std::string_view phase, std::int64_t total = 0);
// Sets the total of the innermost phase once it is known (e.g. a table's rows).
void progress_total(std::int64_t total);
// How far the innermost phase has come (out of its total). Cheap enough for
// every row: the clock is looked at only every few thousand calls.
inline void progress_step(std::int64_t done);
// As progress_step for loops over large blocks (e.g. a megabyte of input a
// turn): looks at the clock on every call.
void progress_step_block(std::int64_t done);
// Ends the innermost phase: clears its line and appends its times.
void progress_end();

// Ends the phase when the scope is left, also by an exception.
class ProgressScope {
 public:
  explicit ProgressScope(std::string_view phase, std::int64_t total = 0) { progress_begin(phase, total); }
  ~ProgressScope() { progress_end(); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;
};

// Runs the step as a phase and gives back its result.
template <class Step>
decltype(auto) in_phase(std::string_view phase, Step&& step) {
  ProgressScope scope(phase);
  return step();
}

namespace progress_internal {
extern thread_local std::int64_t calls_until_check;
void check_clock(std::int64_t done);
}  // namespace progress_internal

inline void progress_step(std::int64_t done) {
  if (--progress_internal::calls_until_check <= 0) progress_internal::check_clock(done);
}

}  // namespace wosnet
