/*
 * Builds the exceptions of the row decoder, each with a readable message and the same facts in its
 * place fields, so that handlers need not parse text. The plain framing and value errors share one
 * helper, while the errors with a type of their own are filled in directly. A handler higher up
 * can then add the column and row to an exception already in flight.
 */
#include "KXR/kexo_row_errors.h"

#include <fmt/format.h>

#include <cinttypes>
#include <cstdio>

#include "KXR/kexo_msg.h"
#include "port/sys/codepage.h"

namespace {

tk_exception coded(std::string message, int code, std::int64_t offset) {
  tk_exception e(message, tk_level::recoverable);
  e.code = code;
  e.place.offset = offset;
  return e;
}

}  // namespace

// Not built through coded(), which returns a plain tk_exception: the dynamic type is what
// kexo_is_dump_end tests.
kexo_dump_end kexo_eof_error(std::int64_t offset) {
  kexo_dump_end e(fmt::format("{} (byte offset {})", kexo_text(KXM_EOF_REACHED), offset), tk_level::recoverable);
  e.code = kexo_frame_code;
  e.place.offset = offset;
  return e;
}

tk_exception kexo_unexpected_data(std::int64_t offset) {
  char text[128];
  // The message text is itself the format, so it must take exactly one 64-bit integer; text beyond
  // 127 characters is cut.
  std::snprintf(text, sizeof text, kexo_text(KXM_UNEXPECTED_DATA), offset);
  return coded(std::string(text), kexo_frame_code, offset);
}

tk_exception kexo_bad_value(const std::string& reason, std::int64_t offset) {
  return coded(fmt::format("Can't read record. {} (value at byte offset {})", reason, offset), kexo_value_code, offset);
}

kexo_row_end kexo_early_end(std::int64_t offset, const std::u16string& column) {
  kexo_row_end e(fmt::format("Can't read record. The row ends early at byte offset {} (column \"{}\"); "
                             "the table's remaining rows cannot be read.",
                             offset, port::utf16_to_utf8(column)),
                 tk_level::recoverable);
  e.code = kexo_frame_code;
  e.place.offset = offset;
  e.place.column = column;
  return e;
}

kexo_row_end kexo_table_end(const std::u16string& table, std::int64_t rows, const std::string& reason) {
  // The verb travels with the plural: 1 gives "1 row was read", 0 gives "0 rows were read".
  kexo_row_end e(fmt::format("Table \"{}\": {} row{} read; the rest of the table could not be read: {}",
                             port::utf16_to_utf8(table), rows, rows == 1 ? " was" : "s were", reason),
                 tk_level::recoverable);
  e.code = kexo_frame_code;
  e.place.table = table;
  return e;
}

tk_exception kexo_cut_inside_table(const std::u16string& table, std::int64_t dump_end, const std::string& detail,
                                   const std::string& prefix) {
  std::string message =
      fmt::format("{}the dump ends at byte {} inside table \"{}\"", prefix, dump_end, port::utf16_to_utf8(table));
  if (!detail.empty()) message += fmt::format(" ({})", detail);
  tk_exception e(message, tk_level::recoverable);
  e.at_byte(dump_end).in_table(table);
  return e;
}

tk_exception kexo_no_progress(std::int64_t offset) {
  tk_exception e = coded(fmt::format("Can't read record. The row at byte offset {} holds no data; "
                                     "the table's remaining rows cannot be read.",
                                     offset),
                         kexo_frame_code, offset);
  // Set here already, so kexo_name_column keeps this offset.
  e.place.row_offset = offset;
  return e;
}

void kexo_name_column(tk_exception& e, const std::u16string& column, std::int64_t row_offset) {
  // The message grows on every call, unlike the place, so call this once per error: "X" becomes "X
  // (column "A", row at byte offset 100)".
  e.message =
      fmt::format("{} (column \"{}\", row at byte offset {})", e.message, port::utf16_to_utf8(column), row_offset);
  // The innermost place is the most exact: a column already named stays.
  if (e.place.column.empty()) e.place.column = column;
  if (!e.place.row_offset) e.place.row_offset = row_offset;
}
