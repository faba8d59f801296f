// The console program's way of ending after an argument error or an
// unexpected failure, and its usage text. One thread: main's.
#pragma once

#include <string>

// Writes `text` to the trace log (level 3) and, unless the convertor is
// silent, with a line end to standard error; ends the process with -1
// (seen as 255).
[[noreturn]] void print_and_exit(const std::string& text);

// The usage text (without a final line end).
std::string agent_usage_text();
