// Threads of the program's own (the background writer, the input's
// read-ahead) take none of the signals the program handles: those reach the
// thread that runs the phases. Faults stay with the thread that caused them.
#pragma once

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <thread>
#include <utility>

namespace wosnet {

template <class Work>
std::thread start_quiet_thread(Work&& work) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  for (int kept : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGXFSZ}) sigdelset(&all, kept);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  std::thread thread;
  try {
    thread = std::thread(std::forward<Work>(work));
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return thread;
}

// Whether this program may run on more than two processors. With two, the
// background writer, the input's read-ahead and the references keep both busy
// already, and a further thread only adds hand-overs (measured slower).
inline bool processors_to_spare() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 2;
}

}  // namespace wosnet
