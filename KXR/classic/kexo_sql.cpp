// SQL statement collection from the lines and chunks of a classic dump.
#include "KXR/classic/kexo_sql.h"

#include <algorithm>
#include <array>

#include "KXR/kexo_search.h"
#include "KXR/kexo_stream.h"
#include "TK/tk_log.h"

namespace {

// A statement larger than this is corrupt data, not SQL: it is left out so
// that memory stays bounded whatever the dump holds.
constexpr std::size_t max_statement_bytes = 16u << 20;

constexpr std::array<std::string_view, 7> sql_verbs = {"CREATE", "ALTER",  "DROP", "DELETE",
                                                       "UPDATE", "SELECT", "GRANT"};

bool is_chunked_form(std::string_view word) {
  return word == "FORMAT71" || word == "FORMAT92TRIG" || word == "FORMAT71TRIG";
}

void append_statement(std::list<std::string>& list, std::string text) {
  list.push_back(terminate_statement(collapse_newlines(text)));
}

// CREATE FORMAT71 / FORMAT92TRIG / FORMAT71TRIG: the text follows the line
// as chunks.
void read_chunked_statement(kexo_stream& stream, std::string_view form, std::list<std::string>& list) {
  std::int64_t pos = 0;
  if (!seek_to_symbols(stream, "\n", pos)) return;
  std::string text;
  auto length = read_chunks(stream, text, form == "FORMAT71TRIG" ? "ALTER TRIGGER" : "");
  if (!length || text.empty()) return;
  if (form != "FORMAT71") text.insert(0, "CREATE ");
  append_statement(list, std::move(text));
}

// The query of a view: chunks behind the view's line, up to a zero length
// (Oracle's form) or a line end (one chunk and the next line). The query's
// own lines are part of it.
bool read_view_text(kexo_stream& stream, std::string& text) {
  if (read_chunk(stream, text) < 0) return false;
  for (;;) {
    if (text.size() > max_statement_bytes) return false;
    const std::int64_t at = stream.tell();
    std::uint8_t next[2];
    if (!stream.read_exact(next, 2)) {
      stream.seek(at);
      return true;
    }
    if (next[0] == 0 && next[1] == 0) return true;
    stream.seek(at);
    // A chunk's length never begins with a line end and a nonzero byte
    // unless it is over 2 KB, and then its own bytes follow, not a line.
    if (next[0] == '\n' && next[1] != 0) return true;
    if (read_chunk(stream, text) <= 0) return false;
  }
}

// CREATE OR REPLACE, FORCE and the like before VIEW.
bool is_view_modifier(std::string_view word) {
  return word == "OR" || word == "REPLACE" || word == "FORCE" || word == "NOFORCE" || word == "EDITIONABLE" ||
         word == "NONEDITIONABLE" || word == "EDITIONING";
}

// Any other verb line: the line itself, and for CREATE [OR REPLACE]
// [FORCE] VIEW the query that follows it.
void read_line_statement(kexo_stream& stream, std::int64_t line_start, std::string_view tested,
                         std::list<std::string>& list) {
  std::int64_t line_end = 0;
  if (!seek_to_symbols(stream, "\n", line_end)) return;
  const bool view = tested == "VIEW";
  const std::int64_t length = line_end - line_start - (view ? 0 : 1);
  if (length < 0 || static_cast<std::uint64_t>(length) > max_statement_bytes) return;
  stream.seek(line_start);
  std::string text;
  if (stream.read_append(text, static_cast<std::size_t>(length)) != static_cast<std::size_t>(length)) return;
  text.resize(std::char_traits<char>::length(text.c_str()));
  if (view) {
    stream.seek(line_end);
    text.push_back('\n');
    if (!read_view_text(stream, text)) return;
  }
  append_statement(list, std::move(text));
}

}  // namespace

namespace {

// The statement's next word, upper-cased; empty at anything but a word.
std::string next_word(std::string_view text, std::size_t& at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
  std::string word;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!letter) break;
    word.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return word;
}

std::string lower(std::string word) {
  for (char& c : word)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return word;
}

}  // namespace

std::string statement_kind(std::string_view statement) {
  std::size_t at = 0;
  const std::string verb = next_word(statement, at);
  if (verb == "GRANT") return "grant";
  if (verb != "CREATE") return (verb.empty() ? std::string("other") : verb) + " statement";
  constexpr std::array<std::string_view, 11> modifiers{"OR",     "REPLACE",     "FORCE",          "NOFORCE",
                                                       "NO",     "EDITIONABLE", "NONEDITIONABLE", "EDITIONING",
                                                       "PUBLIC", "UNIQUE",      "BITMAP"};
  std::string word = next_word(statement, at);
  while (std::find(modifiers.begin(), modifiers.end(), word) != modifiers.end()) word = next_word(statement, at);
  constexpr std::array<std::string_view, 11> kinds{"VIEW",     "TRIGGER", "PROCEDURE", "FUNCTION", "PACKAGE",  "TYPE",
                                                   "SEQUENCE", "SYNONYM", "INDEX",     "LIBRARY",  "DIRECTORY"};
  if (word == "MATERIALIZED") return next_word(statement, at) == "VIEW" ? "materialized view" : "CREATE statement";
  if (std::find(kinds.begin(), kinds.end(), word) == kinds.end()) return "CREATE statement";
  if ((word == "PACKAGE" || word == "TYPE") && next_word(statement, at) == "BODY") return lower(word) + " body";
  return lower(word);
}

std::string counted_kind(const std::string& kind, int count) {
  std::string text = std::to_string(count) + " " + kind;
  if (count == 1) return text;
  if (kind.ends_with("y")) return text.substr(0, text.size() - 1) + "ies";
  if (kind.ends_with("x")) return text + "es";
  return text + "s";
}

bool is_sql_verb(std::string_view word) {
  for (auto verb : sql_verbs)
    if (word == verb) return true;
  return false;
}

void read_sql_object(kexo_stream& stream, std::int64_t line_start, std::list<std::string>& list) {
  tk_trace(2, "kexo_reader::read_sql_object({})", line_start);
  if (!stream.seek(line_start)) return;
  std::string tested = stream.read_word();
  if (tested == "CREATE") {
    tested = stream.read_word();
    if (is_chunked_form(tested)) return read_chunked_statement(stream, tested, list);
    // A view with words before VIEW is a view all the same; any other
    // statement keeps its second word as the tested one.
    const std::int64_t after_tested = stream.tell();
    std::string word = tested;
    for (int words = 0; is_view_modifier(word) && words < 4; ++words) word = stream.read_word();
    if (word == "VIEW" && stream.tell() > after_tested) {
      const std::int64_t after_view = stream.tell();
      std::int64_t line_end = 0;
      stream.seek(line_start);
      if (seek_to_symbols(stream, "\n", line_end) && after_view < line_end) tested = word;
    }
    stream.seek(after_tested);
  }
  read_line_statement(stream, line_start, tested, list);
}

int read_chunk(kexo_stream& stream, std::string& text, std::string_view marker) {
  if (!marker.empty()) {
    const std::int64_t at = stream.tell();
    std::string probe;
    if (stream.read_append(probe, marker.size()) == marker.size() && probe == marker) return 0;
    stream.seek(at);
  }
  std::uint16_t length = 0;
  if (!stream.read_u16le(length)) return -1;
  if (length == 0) return 0;
  std::string bytes;
  if (stream.read_append(bytes, length) != length) return -1;
  text.append(bytes.c_str());  // up to the first zero byte
  return length;
}

std::optional<std::size_t> read_chunks(kexo_stream& stream, std::string& text, std::string_view marker) {
  if (marker.empty()) {
    std::uint8_t prefix[2];
    if (!stream.read_exact(prefix, 2) || prefix[0] != 0xFD || prefix[1] != 0xFF) return std::nullopt;
  }
  for (;;) {
    int length = read_chunk(stream, text, marker);
    if (length < 0 || text.size() > max_statement_bytes) return std::nullopt;
    if (length == 0) return text.size();
  }
}

std::string collapse_newlines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\0') break;
    if (c == '\n' && !out.empty() && out.back() == '\n') continue;
    out.push_back(c);
  }
  return out;
}

std::string terminate_statement(std::string text) {
  if (text.empty() || text.back() == '/') return text;
  if (text.back() != '\n') text.push_back('\n');
  text.push_back('/');
  return text;
}
