// The errors a row decoder raises, each naming where it happened. Level 0:
// the conversion reports the record and goes on. Any thread.
//
// Two kinds are told apart by their code, which survives the wrapping that
// adds a column or a table to the message:
//   - a framing error (kexo_frame_code): the row's lengths do not hold, so
//     where the next row begins is unknown and the table cannot go on;
//   - a value error (kexo_value_code): the row's framing held and only a
//     value could not be decoded; the row is lost, the next one is known.
//
// Each also carries in its `place` the byte offset, column and table its
// message names, as far as the raiser knows them.
#pragma once

#include <cstdint>
#include <string>

#include "TK/tk_excep.h"

// Service lengths of classic rows.
inline constexpr std::uint32_t kexo_end_of_rows = 0xFFFF;
inline constexpr std::uint32_t kexo_null_length = 0xFFFE;
inline constexpr std::uint32_t kexo_chunked_length = 0xFFFD;

// Codes no message table knows, so the handler shows the message itself.
inline constexpr int kexo_frame_code = 0x4B5801;
inline constexpr int kexo_value_code = 0x4B5802;

inline bool kexo_is_frame_error(const tk_exception& e) { return e.code == kexo_frame_code; }
inline bool kexo_is_value_error(const tk_exception& e) { return e.code == kexo_value_code; }

// The dump runs out of bytes where a record still needs some. A framing
// error like any other to those that catch tk_exception; its own type so
// that a cut dump is told from a broken record without reading the message.
class kexo_dump_end : public tk_exception {
 public:
  using tk_exception::tk_exception;
};
inline bool kexo_is_dump_end(const tk_exception& e) { return dynamic_cast<const kexo_dump_end*>(&e) != nullptr; }

// "Can't read record. EOF reached" with the byte offset (framing).
kexo_dump_end kexo_eof_error(std::int64_t offset);
// "Unexpected data at position: N" (framing).
tk_exception kexo_unexpected_data(std::int64_t offset);
// A value whose bytes are framed but cannot be decoded.
tk_exception kexo_bad_value(const std::string& reason, std::int64_t offset);
// The end of a table's readable rows: the table names how many rows were
// read and that the rest could not be. Its own type, so that it is not
// wrapped again with the column it already names.
class kexo_row_end : public tk_exception {
 public:
  using tk_exception::tk_exception;
};
kexo_row_end kexo_early_end(std::int64_t offset, const std::u16string& column);
// The table-level end: `table` read `rows` rows; `reason` says why the rest
// could not be. Its place names the table only: the caller adds where the
// rows broke.
kexo_row_end kexo_table_end(const std::u16string& table, std::int64_t rows, const std::string& reason);
// "the dump ends at byte N inside table "T"": the dump was cut inside
// `table`, whose rows or definition ran past its end. `detail` (which may
// be empty) is added in parentheses; `prefix` goes before it. Its place
// names the dump's end and the table, so no such error is made without them.
tk_exception kexo_cut_inside_table(const std::u16string& table, std::int64_t dump_end, const std::string& detail,
                                   const std::string& prefix = {});
// A row that consumed no bytes: reading on would repeat it for ever.
tk_exception kexo_no_progress(std::int64_t offset);
// Adds the column and the row's offset to `e`'s message and to its place
// (where the place has none yet); its type, code and level stay, so the
// handler rethrows `e` itself (`throw;`).
void kexo_name_column(tk_exception& e, const std::u16string& column, std::int64_t row_offset);
