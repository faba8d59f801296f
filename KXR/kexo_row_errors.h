// The errors a row decoder raises, each naming where it happened. Level 0:
// the conversion reports the record and goes on. Any thread.
#pragma once

#include <cstdint>
#include <string>

#include "TK/tk_excep.h"

// Service lengths of classic rows.
inline constexpr std::uint32_t kexo_end_of_rows = 0xFFFF;
inline constexpr std::uint32_t kexo_null_length = 0xFFFE;
inline constexpr std::uint32_t kexo_chunked_length = 0xFFFD;

// "Can't read record. EOF reached" with the byte offset.
tk_exception kexo_eof_error(std::int64_t offset);
// "Unexpected data at position: N".
tk_exception kexo_unexpected_data(std::int64_t offset);
// A row that stops before its last column: the rest of the table cannot be
// found, and the user is told so. Its own type, so that it is not wrapped
// again with the column it already names.
class kexo_row_end : public tk_exception {
 public:
  using tk_exception::tk_exception;
};
kexo_row_end kexo_early_end(std::int64_t offset, const std::u16string& column);
// A row that consumed no bytes: reading on would repeat it for ever.
tk_exception kexo_no_progress(std::int64_t offset);
// `e` with the column and the row's offset added to its message.
tk_exception kexo_in_column(const tk_exception& e, const std::u16string& column,
                            std::int64_t row_offset);
