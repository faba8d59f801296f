#include "KXR/kexo_datetime.h"

#include <fmt/format.h>

#include <algorithm>

#include "KXR/kexo_msg.h"
#include "TK/tk_excep.h"
#include "TK/tk_log.h"

namespace {

constexpr std::size_t date_size = 7;
constexpr std::size_t fraction_end = 11;

[[noreturn]] void date_error(const kexo_byte_view& bytes) {
  tk_trace(3, "Date reading error, pos: {}", bytes.origin());
  throw tk_exception(fmt::format("{} (byte offset {}, {} bytes)", kexo_text(KXM_DATE_ERROR),
                                 bytes.origin(), bytes.size()),
                     0);
}

std::uint16_t time_part(std::uint8_t b) {
  auto v = static_cast<std::int8_t>(b);
  return v <= 0 ? 0 : static_cast<std::uint16_t>(v - 1);
}

// The first seven bytes; false for a year beyond 9999.
bool seven_bytes(const kexo_byte_view& b, SYSTEMTIME* st) {
  auto century = static_cast<std::uint8_t>(b[0] - 100);
  auto year = static_cast<std::uint8_t>(b[1] - 100);
  auto full_year = static_cast<std::uint16_t>(century * 100 + year);
  if (full_year > 9999) return false;
  st->wYear = full_year;
  st->wMonth = b[2];
  st->wDay = b[3];
  st->wHour = time_part(b[4]);
  st->wMinute = time_part(b[5]);
  st->wSecond = time_part(b[6]);
  return true;
}

}  // namespace

ole_variant kexo_date_value(kexo_byte_view bytes) {
  if (bytes.size() != date_size) date_error(bytes);
  SYSTEMTIME st;
  if (!seven_bytes(bytes, &st)) return ole_variant();
  return ole_variant(st);
}

ole_variant kexo_timestamp_value(kexo_byte_view bytes) {
  if (bytes.size() < date_size) date_error(bytes);
  SYSTEMTIME st;
  if (!seven_bytes(bytes, &st)) return ole_variant();
  if (bytes.size() >= fraction_end) {
    std::uint32_t nanoseconds = bytes.u32be(date_size);
    st.wMilliseconds = static_cast<std::uint16_t>(std::min<std::uint32_t>(nanoseconds / 1000000, 999));
  }
  return ole_variant(st);
}
