#include "KXR/kexo_row_errors.h"

#include <fmt/format.h>

#include <cinttypes>
#include <cstdio>

#include "KXR/kexo_msg.h"
#include "port/sys/codepage.h"

tk_exception kexo_eof_error(std::int64_t offset) {
  return tk_exception(fmt::format("{} (byte offset {})", kexo_text(KXM_EOF_REACHED), offset), 0);
}

tk_exception kexo_unexpected_data(std::int64_t offset) {
  char text[128];
  std::snprintf(text, sizeof text, kexo_text(KXM_UNEXPECTED_DATA), offset);
  return tk_exception(std::string(text), 0);
}

kexo_row_end kexo_early_end(std::int64_t offset, const std::u16string& column) {
  return kexo_row_end(
      fmt::format("Can't read record. The row ends early at byte offset {} (column \"{}\"); "
                  "the table's remaining rows cannot be read.",
                  offset, port::utf16_to_utf8(column)),
      0);
}

tk_exception kexo_no_progress(std::int64_t offset) {
  return tk_exception(
      fmt::format("Can't read record. The row at byte offset {} holds no data; "
                  "the table's remaining rows cannot be read.",
                  offset),
      0);
}

tk_exception kexo_in_column(const tk_exception& e, const std::u16string& column,
                            std::int64_t row_offset) {
  tk_exception wrapped(fmt::format("{} (column \"{}\", row at byte offset {})", e.message,
                                   port::utf16_to_utf8(column), row_offset),
                       e.level);
  wrapped.code = e.code;
  return wrapped;
}
