// Ending the process at once.
//
// exit_now flushes the standard streams (C and C++) and ends the process
// with _Exit: no static destructors run, so a worker thread may call it while
// other threads still use global objects. Any thread may call it.
#pragma once

namespace port {

// Flushes stdout/stderr and ends the process; status -1 is seen as 255.
[[noreturn]] void exit_now(int status);

}  // namespace port
