// The console program's command line: the option table and parse_cmd_line,
// which fills the convertor's settings from the arguments in order.
// One thread: main's.
#pragma once

class quarto_convertor;

// True when the conversion can start. Ends the program itself (-1) for
// "--help" and every argument error, an unrecognised argument included
// (each is named: "unknown option --tabfile"); a missing table-list file,
// profile or unusable log file raise their level-1 tk_exception.
bool parse_cmd_line(int argc, char** argv, quarto_convertor& convertor);
