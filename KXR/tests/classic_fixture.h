// Hand-written classic dumps for the reader's tests, built byte by byte.
//
// A fixture is a header (version 7: three bytes and the text words; from
// version 8: also the binary part with the character sets and the
// multi-part word) followed by lines and raw bytes. Rows are written in the
// version-7 form: a column description (count, then type and size per
// column), then per row each column's 2-byte little-endian length and bytes,
// 00 00 after a row and FF FF after the last.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KXR/kexo_file.h"
#include "KXR/kexo_reader.h"
#include "KXR/kexo_source.h"
#include "TK/tk_excep.h"

namespace classic_fixture {

struct header_options {
  int version = 10;
  std::string version_word{};  // empty: "EXPORT:Vnn.01.00" from version
  std::uint16_t charset = 178;
  std::uint16_t ncharset = 2000;
  std::optional<std::uint16_t> session_charset{};  // file bytes 1-2; none: the database set
  std::uint16_t multipart_word = 0x0020;
  std::optional<std::int64_t> first_dump_length{};
};

class dump {
 public:
  explicit dump(const header_options& options = {});

  dump& line(std::string_view text);
  dump& raw(std::string_view bytes);
  dump& u16(std::uint16_t value);
  // A version-7 column description: one (type, size) pair per column.
  dump& description(std::initializer_list<std::pair<std::uint16_t, std::uint16_t>> columns);
  // The description of versions 8.1 to 12 without LOB columns: the pairs
  // (4 more bytes after types 1 and 96), a LOB count of 0 and the flag 1
  // (no LOB section behind the rows).
  dump& description8(std::initializer_list<std::pair<std::uint16_t, std::uint16_t>> columns);
  // One row: each value as its bytes; std::nullopt is NULL (FE FF).
  dump& row(std::initializer_list<std::optional<std::string>> values);
  // FF FF, and the line end before the next statement.
  dump& end_of_rows() { return raw("\xFF\xFF\n"); }

  const std::string& bytes() const { return m_bytes; }
  // Position of the first occurrence of `text`.
  std::int64_t offset_of(std::string_view text) const;
  // Patches the first dump length written by the header (multi-part word 1).
  void set_first_dump_length(std::int64_t length);

 private:
  std::string m_bytes;
  std::size_t m_length_at = 0;
};

// Oracle NUMBER bytes of small whole numbers (1..99).
std::string number(int value);

// Runs the test dump generator (bin/dumpgen) with `args`; the dump's bytes
// (empty when it failed) and, in *manifest_path, where its manifest lies.
std::string generate_dump(const std::string& args, std::string* manifest_path = nullptr);

// Opens bytes with the reader; the reader must exist.
std::unique_ptr<kexo_file> open_bytes(const std::string& bytes);

// What opening a table said: the table, the reports the error handler
// counted, and what was written to standard error.
struct reported_open {
  std::unique_ptr<udb_recordset> table;
  int reports = 0;
  std::string said;
};
// Runs `open` with an error handler counting its reports and standard error
// captured.
reported_open open_reporting(const std::function<std::unique_ptr<udb_recordset>()>& open);

// Every row of a table as text, one string per row ("a|b|c", NULL as "~").
struct walk_result {
  std::vector<std::string> rows;
  std::vector<std::string> errors;     // messages of the exceptions met
  std::vector<tk_error_place> places;  // and where each lies
};
walk_result walk(udb_recordset& table, int max_steps = 10000);

// A field's value as text ("~" for empty).
std::string field_text(const udb_field& field);

// Checks that an error carries its place: a byte offset inside the `size`
// bytes read, the table wherever its message names one, and, for one the
// walk met at a row, that row (where the walk stood: `row`).
void check_place(const tk_exception& e, std::int64_t size, std::optional<std::int64_t> row = {});

}  // namespace classic_fixture
