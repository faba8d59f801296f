// Ending the process at once, and asking a run to stop by signal.
//
// exit_now flushes the standard streams (C and C++) and ends the process
// with _Exit: no static destructors run, so a worker thread may call it while
// other threads still use global objects. Any thread may call it.
#pragma once

namespace port {

// Flushes stdout/stderr and ends the process; status -1 is seen as 255.
// The exit hook, when one is set, runs first (once).
[[noreturn]] void exit_now(int status);

// A function exit_now calls before it ends the process, so that a program
// can close what must not be left half-written (the console closes its
// target database). Null removes it. Set by the main thread before any
// worker exists.
void set_exit_hook(void (*hook)());

// SIGINT and SIGTERM ask for a stop instead of ending the process: the
// handler only records the signal (async-signal-safe); the work polls
// stop_signal_caught() and ends cleanly. A second signal of the same kind
// ends the process at once (the handler resets itself on delivery).
void catch_stop_signals();
// The signal that asked for a stop (SIGINT, SIGTERM), 0 when none came.
int stop_signal_caught();
// "SIGINT", "SIGTERM", or "signal N".
const char* stop_signal_name(int signal_number);

}  // namespace port
