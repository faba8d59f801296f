/*
 * Builds the recoverable error for a read outside a view, keeping the offset in the message and in
 * place.offset.
 */
#include "KXR/kexo_byte_view.h"

#include <fmt/format.h>

#include "KXR/kexo_msg.h"

kexo_short_value::kexo_short_value(std::int64_t offset, std::size_t wanted, std::size_t have)
    : tk_exception(fmt::format("{} (a value at byte offset {} needs {} bytes, has {})", kexo_text(KXM_EOF_REACHED),
                               offset, wanted, have),
                   tk_level::recoverable) {
  place.offset = offset;
}
