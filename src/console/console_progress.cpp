// The progress line and the phase times file.
#include "console/progress.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "console/console.h"
#include "table/file_io.h"

namespace wosnet {

namespace progress_internal {
thread_local std::int64_t calls_until_check = 1;
}  // namespace progress_internal

namespace {

using Clock = std::chrono::steady_clock;

// Rows between two looks at the clock, and the shortest time between two
// drawings of the line.
constexpr std::int64_t kCallsPerCheck = 4096;
constexpr auto kDrawInterval = std::chrono::milliseconds(250);
// A pass shows its estimated time left once it has run this long.
constexpr auto kEstimateAfter = std::chrono::seconds(3);

struct Phase {
  std::string name;  // "outer/inner" for a nested phase
  std::int64_t total = 0;
  Clock::time_point started;
  double cpu_started = 0;
};

// Each thread has its phases: a phase run beside the others on a thread of
// its own is timed as one of them, and only the run's own thread draws the line.
std::vector<Phase>& phases() {
  thread_local std::vector<Phase> open;
  return open;
}

// The thread that began the run (or the first phase) draws the line.
std::atomic<std::thread::id> line_owner{};
bool owns_line() {
  std::thread::id none{};
  const std::thread::id self = std::this_thread::get_id();
  line_owner.compare_exchange_strong(none, self);
  return line_owner.load() == self;
}

Clock::time_point last_drawn;
// The line's elapsed time counts from the run's start, or without one from
// the outermost open phase's.
std::optional<Clock::time_point> run_started;
bool line_shown = false;
// The file system the times file is appended through (the run's).
FileSystem* times_files = nullptr;

// The process's CPU seconds on the run's own thread (its phases' helper
// threads count with them), the thread's own on any other.
double cpu_seconds() {
  if (owns_line()) return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The work as the user's guide names it: the innermost part of the phase's
// full name ("import/addresses/name indexes") that names one.
std::string_view work_of(std::string_view phase) {
  constexpr struct {
    std::string_view phase, work;
  } kWorks[] = {
      {"cited references", "cited references"}, {"addresses", "addresses"},
      {"cosines", "cosines"},                   {"cosine.dat", "cosines"},
      {"import", "reading records"},            {"category vector", "reading records"},
      {"category table", "reading records"},
      {"city labels", "city network"},          {"capitalisation", "city network"},
      {"places", "city network"},
      {"vocabulary", "city network"},           {"occurrence matrix", "city network"},
      {"similarity", "city network"},           {"links", "addresses"},
      {"report", "report page"},
  };
  for (;;) {
    const std::size_t slash = phase.rfind('/');
    const std::string_view part = slash == std::string_view::npos ? phase : phase.substr(slash + 1);
    for (const auto& known : kWorks) {
      if (known.phase == part) return known.work;
    }
    if (slash == std::string_view::npos) return part;
    phase = phase.substr(0, slash);
  }
}

std::string clock_text(std::int64_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return text;
}

std::string progress_line(const Phase& phase, std::int64_t done, Clock::time_point now) {
  const auto seconds = [](Clock::duration span) {
    return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(span).count());
  };
  const std::string work(work_of(phase.name));
  const Clock::time_point since = run_started ? *run_started : phases().front().started;
  const std::string elapsed = clock_text(seconds(now - since)) + " elapsed";
  char line[120];
  if (phase.total <= 0) {
    std::snprintf(line, sizeof line, " %-16s          %s", work.c_str(), elapsed.c_str());
    return line;
  }
  const double fraction = std::min(1.0, static_cast<double>(done) / static_cast<double>(phase.total));
  std::string left;
  const auto in_pass = now - phase.started;
  if (in_pass >= kEstimateAfter && fraction > 0.0) {
    const double seconds_left = std::chrono::duration<double>(in_pass).count() * (1.0 - fraction) / fraction;
    left = ", about " + clock_text(static_cast<std::int64_t>(seconds_left + 0.5)) + " left";
  }
  std::snprintf(line, sizeof line, " %-16s %5.1f%%   %s%s", work.c_str(), 100.0 * fraction, elapsed.c_str(),
                left.c_str());
  return line;
}

void append_times(const Phase& phase) {
  const char* file_name = std::getenv("WOSNET_PHASE_TIMES");
  if (file_name == nullptr || *file_name == '\0') return;
  const double wall = std::chrono::duration<double>(Clock::now() - phase.started).count();
  const double cpu = cpu_seconds() - phase.cpu_started;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Wall and CPU seconds, then the peak memory of the run so far (KiB).
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, "\t%.3f\t%.3f\t%ld\n", wall, cpu, usage.ru_maxrss);
  FileSystem& files = times_files != nullptr ? *times_files : operating_system_files();
  files.append(file_name, phase.name + numbers);
}

}  // namespace

namespace progress_internal {

void check_clock(std::int64_t done) {
  calls_until_check = kCallsPerCheck;
  if (phases().empty() || !owns_line()) return;
  const auto now = Clock::now();
  if (now - last_drawn < kDrawInterval) return;
  last_drawn = now;
  show_status_line(progress_line(phases().back(), done, now));
  line_shown = true;
}

}  // namespace progress_internal

void progress_begin(std::string_view phase, std::int64_t total) {
  Phase started;
  started.name = phases().empty() ? std::string(phase) : phases().back().name + "/" + std::string(phase);
  started.total = total;
  const auto started_at = Clock::now();
  started.started = started_at;
  started.cpu_started = cpu_seconds();
  phases().push_back(std::move(started));
  progress_internal::calls_until_check = 1;  // the first step draws the new phase's line
  last_drawn = started_at;
}

void progress_run_started(FileSystem& files) {
  line_owner.store(std::this_thread::get_id());
  times_files = &files;
  run_started = Clock::now();
}

void progress_step_block(std::int64_t done) { progress_internal::check_clock(done); }

void progress_total(std::int64_t total) {
  if (!phases().empty()) phases().back().total = total;
}

void progress_end() {
  if (phases().empty()) return;
  append_times(phases().back());
  phases().pop_back();
  if (line_shown && owns_line()) {
    show_status_line({});
    line_shown = false;
  }
  progress_internal::calls_until_check = 1;
}

}  // namespace wosnet
