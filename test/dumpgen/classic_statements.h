// The SQL statements of a classic dump beside its tables (views, triggers,
// sequences, grants) in each of the dump's forms, and the text a reader
// collects from each: runs of line feeds made one, ended by a line feed and
// "/" (nothing added after a final "/", only "/" after a final line feed).
#pragma once

#include <string>
#include <vector>

#include "test/dumpgen/model.h"

namespace dumpgen {

// The statement's bytes in the dump.
std::string statement_bytes(const statement_def& s);

// A plain line: GRANT ..., CREATE SEQUENCE ..., DROP ...; `collected` says
// whether a reader keeps it (its tested word is one of the SQL verbs).
statement_def line_statement(const std::string& line, bool collected = true);
// CREATE [FORCE] VIEW line, then the query (its own lines kept) as Oracle
// writes it: one chunk, a zero length, a line end.
statement_def view_statement(const std::string& line, const std::string& query);
// CREATE FORMAT71 / FORMAT92TRIG: FD FF, chunks, a zero length.
statement_def format71_statement(const std::vector<std::string>& chunks);
statement_def format92trig_statement(const std::vector<std::string>& chunks);
// CREATE FORMAT71TRIG: chunks ended by the line ALTER TRIGGER ..., which a
// reader consumes with them.
statement_def format71trig_statement(const std::vector<std::string>& chunks, const std::string& alter_line);

std::string collapse_line_feeds(const std::string& text);
std::string terminate_statement(const std::string& text);

}  // namespace dumpgen
