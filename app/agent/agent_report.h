// The console program's way of ending after an argument error or an
// unexpected failure, and its usage text. One thread: main's.
#pragma once

#include <string>

// Writes `text` to the trace log (level 3) and, unless the convertor is
// silent, with a line end to standard error; ends the process with -1
// (seen as 255).
[[noreturn]] void print_and_exit(const std::string& text);

// The exit statuses. A run that completed gives clean or lost; usage,
// argument, connection and fatal errors give failed (-1, seen as 255).
enum agent_exit_status {
  agent_exit_clean = 0,   // everything the dump held arrived
  agent_exit_lost = 2,    // the run completed, but something was lost or refused (each reported)
  agent_exit_failed = -1, // the run could not start or was ended by an error
};

// The usage text (without a final line end).
std::string agent_usage_text();
