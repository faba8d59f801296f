// The console program's two standard streams as the conversion driver and
// the console agent write them.
//
// Standard output carries the progress lines and the summary, standard
// error every report (tk_console_write_out/err): both are flushed after each
// write and a report first ends an open output line, so that on one terminal
// the lines appear in the order they were produced and never break. Wide
// texts (paths, table names) are narrowed to the locale's character set. Used by the console program's one thread only.
#pragma once

#include <string>

// Text to standard output, as it is (no line end added).
void qto_out(const std::string& text);
void qto_out(const std::u16string& text);
// Text to standard error, as it is (no line end added).
void qto_err(const std::string& text);
