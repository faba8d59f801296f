// Byte searches and name helpers shared by the classic scan, the statement
// collection, the table definitions and the Data Pump discovery.
//
// `seek_to_symbols` finds the next occurrence of a byte pattern at or after
// the stream's position, reading 8192-byte windows (each keeping the last
// n - 1 bytes of the one before, so an occurrence across two windows is
// found); it never reads past `limit` or the stream's end. The name helpers
// work on the dump's 8-bit text. Free functions of no shared state (each
// thread has its own search window); the stream belongs to the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class kexo_stream;

// Finds `pattern` (at most 4096 bytes) at or after the stream's position,
// ending at or before `limit` (-1: the stream's end). On a hit the stream
// stands right after it, `pos` holds that position and the result is true.
// Otherwise the stream goes back where it was, `pos` is unchanged and the
// result is false. Throws a level-1 tk_exception "Buffer size is too small"
// for a longer pattern and "Something went wrong when searching a string in
// the file" when the source fails to deliver bytes before its end.
bool seek_to_symbols(kexo_stream& stream, std::string_view pattern, std::int64_t& pos, std::int64_t limit = -1);

// A text longer than two characters whose first and last are '"'.
bool is_quoted(std::string_view s);
// `s` without one enclosing pair of `c` (only when longer than two
// characters and both ends are `c`); otherwise `s` unchanged.
std::string embellish_name(std::string_view s, char c);
// Without leading (trailing) spaces.
std::string trim_leading_blanks(std::string_view s);
std::string trim_trailing_blanks(std::string_view s);
// Without leading and trailing spaces, tabs, carriage returns, line feeds.
std::string trim_blanks(std::string_view s);
// Bytes that may not be text, as a message shows them: printable ASCII as it
// is, every other byte as \xNN; past `limit` bytes, cut and ended by "...".
std::string escaped_bytes(std::string_view bytes, std::size_t limit = std::string_view::npos);

// The text from the stream's position up to the next "(" on the same line,
// without the "(" and trimmed of spaces; the stream is left just before the
// "(". Empty, with the stream where it was, when the line (or the next
// 4096 bytes) holds no "(", and empty when nothing stands before it.
std::string read_object_name(kexo_stream& stream);

// The nested tables a CREATE TABLE line declares, in its order: the column
// and the storage table of each NESTED TABLE "<column>" STORE AS "<table>"
// clause, their names without quotes.
std::vector<std::pair<std::string, std::string>> kexo_nested_storage_clauses(std::string_view definition);

// The column list of an INSERT line ("INSERT INTO <name> (<list>) VALUES
// (...)"): the text between the " (" after the table's name (quoted, with a
// doubled quote inside it, or bare) and ") VALUES (". Empty when the line
// has no such list.
std::string insert_column_list(std::string_view line);
