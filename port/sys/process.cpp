#include "port/sys/process.h"

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace port {

namespace {

std::atomic<void (*)()> exit_hook{nullptr};

// Written by the signal handler: must stay lock-free.
std::atomic<int> caught_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void record_stop_signal(int signal_number) { caught_signal.store(signal_number, std::memory_order_relaxed); }

}  // namespace

void set_exit_hook(void (*hook)()) { exit_hook.store(hook); }

void exit_now(int status) {
  if (void (*hook)() = exit_hook.exchange(nullptr)) hook();
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}

void catch_stop_signals() {
  struct sigaction action {};
  action.sa_handler = record_stop_signal;
  sigemptyset(&action.sa_mask);
  // A system call under way goes on; a second signal gets the default action.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

int stop_signal_caught() { return caught_signal.load(std::memory_order_relaxed); }

const char* stop_signal_name(int signal_number) {
  switch (signal_number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "a signal";
  }
}

}  // namespace port
