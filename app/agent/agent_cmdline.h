// The console program's command line: parse_cmd_line fills the convertor's
// settings from the arguments in order, with the options of UDB/udb_options.h.
// One thread: main's.
#pragma once

#include <string>

#include "port/sys/files.h"

class quarto_convertor;

// True when the conversion can start. Ends the program itself (-1) for
// "--help" and every argument error, an unrecognised argument included
// (each is named: "unknown option --tabfile"); a missing table-list file,
// profile or unusable log file raise their level-1 tk_exception.
//
// Files: every file the line names to be read (--src, --profile,
// --tab_file, and a profile's src) must be a regular file; --port must be a
// number 1-65535. No file the run writes (the log, the embedded database
// and its journal files) may be one of those or each other: such a line is
// refused (255) naming both options, and nothing is opened for writing
// before the whole line is checked. One log file per run: --logfile wins
// over a profile's logfile, whatever the order; a profile's logfile is used
// when the line names none.
bool parse_cmd_line(int argc, char** argv, quarto_convertor& convertor);

// The refusal of an input named by an option: "--tab_file=/tmp/f: this is
// not a regular file (...)". `error_number` is open()'s errno, or 0.
std::string agent_input_refusal(const std::string& option, const std::string& path, port::input_status status,
                                int error_number);
// The refusal of the dump file: "Source file does not exist." and the
// others, each with the line that asks to verify the name, which ends with
// `naming` (agent_named_path).
std::string agent_source_refusal(port::input_status status, int error_number, const std::string& naming);
// How a message names a file an option gave: "--src=d.dmp (/home/u/d.dmp)",
// the absolute path added to a relative one; a profile's key
// "src= of profile p.qrto" becomes "src=d.dmp of profile p.qrto (...)".
std::string agent_named_path(const std::string& option, const std::string& path);
// "--logfile and --src name the same file (PATH): ...".
std::string agent_same_file_refusal(const std::string& output_option, const std::string& other_option,
                                    const std::string& path);
