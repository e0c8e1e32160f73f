// Threads of the program's own (the background writer, the input's
// read-ahead) take none of the signals the program handles: those reach the
// thread that runs the phases. Faults stay with the thread that caused them.
#pragma once

#include <pthread.h>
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

}  // namespace wosnet
