// The console program's way of ending after an argument error or an
// unexpected failure, and its usage text. One thread: main's.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "UDB/udb_options.h"

// Writes `text` to the trace log (level 3) and, unless the convertor is
// silent, with a line end to standard error; ends the process with -1
// (seen as 255).
[[noreturn]] void print_and_exit(const std::string& text);

// Writes `text` and a line end to standard output, silent or not (the user
// asked for it), and ends the process with 0. For --help and --version.
[[noreturn]] void print_and_leave(const std::string& text);

// The exit statuses. A run that completed gives clean or lost; usage,
// argument, connection and fatal errors give failed (-1, seen as 255).
enum agent_exit_status {
  agent_exit_clean = 0,    // everything the dump held arrived
  agent_exit_lost = 2,     // the run completed, but something was lost or refused (each reported)
  agent_exit_failed = -1,  // the run could not start or was ended by an error
};

// Where the usage text's descriptions start: one blank after the longest
// name as shown ("   --tab_file=..." and a blank: 18 for today's options).
std::size_t agent_usage_column(std::span<const udb_option> options);
// The usage text's lines for `options`, in their order: each name, then its
// description from the column above; each '\n' of a description starts a
// line indented to that column.
std::string agent_option_lines(std::span<const udb_option> options);

// The usage text (without a final line end).
std::string agent_usage_text();
// What --version prints (without a final line end): "qrtoagent v1.3".
std::string agent_version_text();
