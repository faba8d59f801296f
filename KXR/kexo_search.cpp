// Byte searches over the dump stream and the 8-bit name helpers.
#include "KXR/kexo_search.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "KXR/kexo_stream.h"
#include "TK/tk_excep.h"
#include "TK/tk_log.h"

namespace {

// Finds byte patterns in a kexo_stream and picks names, column lists and nested table clauses out
// of dump text. A one-byte pattern goes to the stream's own find_byte, a longer one through a
// window that is refilled until the pattern or the end turns up. A hit moves the stream and a miss
// puts it back, so a caller can try one pattern after another from the same place. The column list
// and clause parsers work on text already in memory and return an empty result when the expected
// shape is missing.
constexpr std::size_t window_size = 8192;
constexpr std::size_t max_name_bytes = 4096;

// Position of the first occurrence of `pattern` in [data, data + n), or -1.
std::int64_t find_in(const std::uint8_t* data, std::size_t n, std::string_view pattern) {
  const auto* first = reinterpret_cast<const std::uint8_t*>(pattern.data());
  const std::uint8_t* hit = std::search(data, data + n, first, first + pattern.size());
  // std::search gives the end of the range for a miss, also when fewer bytes are held than the
  // pattern has, so that address must be told apart before the subtraction.
  return hit == data + n ? -1 : hit - data;
}

// The one-byte search (a line end, most often) looks into the stream's
// buffer in place: the scan runs it once per line.
bool seek_to_byte(kexo_stream& stream, std::uint8_t byte, std::int64_t end, std::int64_t& pos) {
  std::int64_t after = 0;
  if (stream.find_byte(byte, end, after)) {
    pos = after;
    return true;
  }
  // find_byte answers false for a miss and for a read error alike; bad() tells them apart. The
  // state is cleared before the throw, so whoever catches it has a usable stream at the old
  // position.
  if (stream.bad()) {
    stream.clear();
    throw tk_exception("Something went wrong when searching a string in the file", tk_level::ends_operation);
  }
  return false;
}

}  // namespace

bool seek_to_symbols(kexo_stream& stream, std::string_view pattern, std::int64_t& pos, std::int64_t limit) {
  tk_trace(1, "kexo_reader::seek_to_symbols('{}',pos={})", pattern, pos);
  const std::int64_t start = stream.tell();
  const std::int64_t end = (limit < 0 || limit > stream.end()) ? stream.end() : limit;
  if (pattern.empty() || stream.fail() || start >= end) return false;
  // With the pattern at most half the window, the carried tail is at most 4095 bytes. Each pass
  // then has at least 4097 free bytes to read into, so the loop keeps moving.
  if (pattern.size() * 2 > window_size) throw tk_exception("Buffer size is too small", tk_level::ends_operation);
  if (pattern.size() == 1) return seek_to_byte(stream, static_cast<std::uint8_t>(pattern[0]), end, pos);

  thread_local std::vector<std::uint8_t> window(window_size);
  const std::size_t keep = pattern.size() - 1;
  std::size_t held = 0;             // bytes in the window
  std::int64_t window_pos = start;  // file position of window[0]
  while (window_pos + static_cast<std::int64_t>(held) < end) {
    std::size_t want = static_cast<std::size_t>(
        std::min<std::int64_t>(window_size - held, end - window_pos - static_cast<std::int64_t>(held)));
    std::size_t got = stream.read(window.data() + held, want);
    if (got < want && stream.bad()) {
      stream.seek(start);
      throw tk_exception("Something went wrong when searching a string in the file", tk_level::ends_operation);
    }
    held += got;
    std::int64_t at = find_in(window.data(), held, pattern);
    if (at >= 0) {
      pos = window_pos + at + static_cast<std::int64_t>(pattern.size());
      // The window was usually filled past the match, so the stream has to step back to the byte
      // after it.
      stream.seek(pos);
      return true;
    }
    if (got < want) break;  // the end of the data
    // For a 3-byte pattern, a full window read from position 0 carries 2 bytes and window_pos
    // becomes 8190. A match starting there is found at index 0 in the next pass, and pos becomes
    // 8190 + 0 + 3 = 8193.
    std::size_t carry = std::min(keep, held);
    std::memmove(window.data(), window.data() + held - carry, carry);
    window_pos += static_cast<std::int64_t>(held - carry);
    held = carry;
  }
  // A short read at the end has set eof and fail; seek clears both on the way back.
  stream.seek(start);
  return false;
}

bool is_quoted(std::string_view s) { return s.size() > 2 && s.front() == '"' && s.back() == '"'; }

std::string embellish_name(std::string_view s, char c) {
  tk_trace(1, "kexo_reader::embellish_name('{}','{}')", s, c);
  if (s.size() > 2 && s.front() == c && s.back() == c) return std::string(s.substr(1, s.size() - 2));
  return std::string(s);
}

std::string trim_leading_blanks(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

std::string trim_trailing_blanks(std::string_view s) {
  std::size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

std::string trim_blanks(std::string_view s) {
  constexpr std::string_view blanks = " \t\r\n";
  std::size_t b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return {};
  std::size_t e = s.find_last_not_of(blanks);
  return std::string(s.substr(b, e - b + 1));
}

std::string read_object_name(kexo_stream& stream) {
  const std::int64_t start = stream.tell();
  std::string text;
  while (text.size() < max_name_bytes) {
    int c = stream.get();
    if (c < 0 || c == '\n') break;
    if (c == '(') {
      // get() has already taken the "(", so one step back leaves it for the next read.
      stream.seek(stream.tell() - 1);
      return trim_trailing_blanks(trim_leading_blanks(text));
    }
    text.push_back(static_cast<char>(c));
  }
  stream.seek(start);
  return {};
}

std::string insert_column_list(std::string_view line) {
  std::size_t pos = line.find("INTO ");
  if (pos == std::string_view::npos) return {};
  pos += 5;
  // A quoted table name is walked to its closing quote, so that a " (" inside the name is not
  // taken for the start of the list.
  if (pos < line.size() && line[pos] == '"') {
    for (++pos; pos < line.size(); ++pos) {
      if (line[pos] != '"') continue;
      if (pos + 1 < line.size() && line[pos + 1] == '"') {
        ++pos;
        continue;
      }
      break;
    }
  }
  const std::size_t open = line.find(" (", pos);
  const std::size_t values = line.rfind(") VALUES (");
  // In INSERT INTO "T" ("A", "B") VALUES (:1, :2), open is 15 and values is 25, so the 8 bytes
  // from 17 on are returned. The last test keeps the length from wrapping below zero.
  if (open == std::string_view::npos || values == std::string_view::npos || values < open + 2) return {};
  return std::string(line.substr(open + 2, values - open - 2));
}

std::string escaped_bytes(std::string_view bytes, std::size_t limit) {
  std::string out;
  for (char c : bytes.substr(0, limit)) {
    // A plain char may be signed; without the cast, bytes from 0x80 up could turn negative and
    // print as such.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) out.push_back(c);
    else out += fmt::format("\\x{:02X}", b);
  }
  if (bytes.size() > limit) out += "...";
  return out;
}

namespace {

// The quoted name at `at` (its quotes, a doubled quote inside it read as
// one); *end: the byte after it. Empty when none stands there.
std::string quoted_name_at(std::string_view text, std::size_t at, std::size_t* end) {
  std::string name;
  if (at >= text.size() || text[at] != '"') return name;
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] != '"') {
      name.push_back(text[i]);
      continue;
    }
    // For "A""B" the pair in the middle adds one quote and the name is A"B; a quote followed by
    // anything else closes it.
    if (i + 1 < text.size() && text[i + 1] == '"') {
      name.push_back('"');
      ++i;
      continue;
    }
    *end = i + 1;
    return name;
  }
  // Without a closing quote the part gathered so far is dropped and *end stays as the caller set
  // it.
  return {};
}

}  // namespace

std::vector<std::pair<std::string, std::string>> kexo_nested_storage_clauses(std::string_view definition) {
  constexpr std::string_view nested = "NESTED TABLE ";
  constexpr std::string_view store = " STORE AS ";
  std::vector<std::pair<std::string, std::string>> clauses;
  for (std::size_t at = definition.find(nested); at != std::string_view::npos; at = definition.find(nested, at + 1)) {
    std::size_t after_column = 0, after_table = 0;
    std::string column = quoted_name_at(definition, at + nested.size(), &after_column);
    // The empty name is tested first because after_column is set only by a closed name. It is then
    // at most the text's size, which substr accepts.
    if (column.empty() || definition.substr(after_column, store.size()) != store) continue;
    std::string table = quoted_name_at(definition, after_column + store.size(), &after_table);
    if (!table.empty()) clauses.emplace_back(std::move(column), std::move(table));
  }
  return clauses;
}
