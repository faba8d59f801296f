// SQL statement collection: turns the lines of a classic dump that begin
// with an SQL verb (views, triggers, grants, sequences ...) into statement
// texts for `kexo_reader::m_lst_statements`, which the conversion run sends
// to the target database after the tables.
//
// A statement keeps the dump's bytes (no character-set conversion). Every
// statement that is not empty ends with a line end and "/" (or just "/"
// when its text already ends so); no two line ends follow each other inside
// it and it holds no zero byte. Some statements are stored as chunks: each
// a 16-bit little-endian length and that many bytes, a length of 0 ending
// the sequence. Nothing here reports an error: what cannot be read is left
// out, and reading never passes the stream's end. Called by the classic
// scan on the reading thread.
#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>

class kexo_stream;

// One of CREATE, ALTER, DROP, DELETE, UPDATE, SELECT, GRANT (exact case).
bool is_sql_verb(std::string_view word);

// Reads the statement whose line starts at `line_start` and appends it to
// `list` when it can be read; leaves the stream after what it read.
void read_sql_object(kexo_stream& stream, std::int64_t line_start, std::list<std::string>& list);

// Reads a chunk sequence into `text`. Without `marker` the sequence must
// begin with FD FF; with it, the sequence also ends where the marker's
// bytes stand in place of a length (they are consumed). The text's length,
// or nothing when the data ends inside the sequence (or FD FF is missing).
std::optional<std::size_t> read_chunks(kexo_stream& stream, std::string& text, std::string_view marker = {});

// Reads one chunk, appending its bytes up to their first zero byte. The
// chunk's length (0 at the end of a sequence), or -1 when the data ends.
int read_chunk(kexo_stream& stream, std::string& text, std::string_view marker = {});

// What a statement makes or does, in words for a note: the kind of object
// a CREATE makes ("view", "procedure", "package body", "materialized view";
// "CREATE statement" when it cannot be told), "grant", or the verb of any
// other statement ("ALTER statement"). Read from its leading words, in any
// letter case.
std::string statement_kind(std::string_view statement);
// The kind counted: "1 view", "2 package bodies", "3 indexes".
std::string counted_kind(const std::string& kind, int count);

// Every run of line ends becomes one; the text ends at its first zero byte.
std::string collapse_newlines(std::string_view text);

// Empty stays empty; a text ending in "/" is kept; one ending in a line end
// gets "/"; any other gets a line end and "/".
std::string terminate_statement(std::string text);
