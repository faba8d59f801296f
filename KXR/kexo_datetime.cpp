#include "KXR/kexo_datetime.h"

#include <fmt/format.h>

#include <cstdlib>
#include <optional>

#include "KXR/kexo_msg.h"
#include "TK/tk_excep.h"
#include "TK/tk_log.h"
#include "port/ole/date_text.h"

namespace {

constexpr std::size_t date_size = 7;
constexpr std::size_t timestamp_size = 11;
constexpr std::size_t timestamp_tz_size = 13;
constexpr std::int64_t bias32 = std::int64_t{1} << 31;

[[noreturn]] void date_error(const kexo_byte_view& bytes) {
  tk_trace(3, "Date reading error, pos: {}", bytes.origin());
  throw tk_exception(fmt::format("{} (byte offset {}, {} bytes)", kexo_text(KXM_DATE_ERROR),
                                 bytes.origin(), bytes.size()), tk_level::recoverable);
}

[[noreturn]] void interval_error(const kexo_byte_view& bytes, const char* what) {
  throw tk_exception(fmt::format("Can't read record. The INTERVAL value at byte offset {} ({} bytes) {}",
                                 bytes.origin(), bytes.size(), what), tk_level::recoverable);
}

int time_part(std::uint8_t b) {
  auto v = static_cast<std::int8_t>(b);
  return v <= 0 ? 0 : v - 1;
}

// The first seven bytes; false for a year beyond 9999 (a year before 1,
// taken as unsigned).
bool seven_bytes(const kexo_byte_view& b, date_time* t) {
  auto century = static_cast<std::uint8_t>(b[0] - 100);
  auto year = static_cast<std::uint8_t>(b[1] - 100);
  const int full_year = century * 100 + year;
  if (full_year > 9999) return false;
  *t = {full_year, b[2], b[3], time_part(b[4]), time_part(b[5]), time_part(b[6]), 0};
  return true;
}

std::uint32_t fraction_of(const kexo_byte_view& bytes) {
  if (bytes.size() < timestamp_size) return 0;
  std::uint32_t ns = bytes.u32be(date_size);
  if (ns >= nanoseconds_per_second) date_error(bytes);
  return ns;
}

// A damaged byte, not a date. The day is checked against 29 February
// whatever the year, as the reader always has.
bool valid_civil(const date_time& t) {
  return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= days_in_month(2000, t.month) && t.hour < 24 &&
         t.minute < 60 && t.second < 60;
}

std::int64_t biased32(const kexo_byte_view& bytes, std::size_t at) {
  return static_cast<std::int64_t>(bytes.u32be(at)) - bias32;
}

}  // namespace

void kexo_date_into(kexo_byte_view bytes, ole_variant* out) {
  if (bytes.size() != date_size) date_error(bytes);
  date_time when;
  if (!seven_bytes(bytes, &when)) return out->set_empty();
  if (!valid_civil(when)) date_error(bytes);
  out->set_timestamp(when);
}

ole_variant kexo_date_value(kexo_byte_view bytes) {
  ole_variant v;
  kexo_date_into(bytes, &v);
  return v;
}

void kexo_timestamp_into(kexo_byte_view bytes, ole_variant* out) {
  // A zoned value in a column typed without zone: its UTC time, as the
  // column can hold it (a column typed WITH TIME ZONE reads it whole).
  if (bytes.size() == timestamp_tz_size) bytes = bytes.sub(0, timestamp_size);
  if (bytes.size() != date_size && bytes.size() != timestamp_size) date_error(bytes);
  date_time when;
  if (!seven_bytes(bytes, &when)) return out->set_empty();
  if (!valid_civil(when)) date_error(bytes);
  when.nanosecond = fraction_of(bytes);
  out->set_timestamp(when);
}

ole_variant kexo_timestamp_value(kexo_byte_view bytes) {
  ole_variant v;
  kexo_timestamp_into(bytes, &v);
  return v;
}

ole_variant kexo_timestamp_tz_value(kexo_byte_view bytes, bool* zone_lost) {
  if (bytes.size() != date_size && bytes.size() != timestamp_size && bytes.size() != timestamp_tz_size)
    date_error(bytes);
  date_time when;
  if (!seven_bytes(bytes, &when)) return ole_variant();
  when.nanosecond = fraction_of(bytes);
  int offset = 0;
  if (bytes.size() == timestamp_tz_size) {
    const std::uint8_t hour = bytes[11], minute = bytes[12];
    if (hour & 0x80) {
      // A region (Europe/Paris, ...): its offset needs the zone rules of
      // the date, which the dump does not carry. The instant stays right.
      if (zone_lost) *zone_lost = true;
    } else {
      offset = (static_cast<int>(hour) - 20) * 60 + (static_cast<int>(minute) - 60);
      if (hour < 20 - 14 || hour > 20 + 14 || minute < 60 - 59 || minute > 60 + 59) date_error(bytes);
    }
  }
  if (!valid_civil(when)) date_error(bytes);
  if (offset == 0) return ole_variant::make_timestamp(when, 0);
  const std::optional<date_time> local = add_minutes(when, offset);
  if (!local) return ole_variant();
  return ole_variant::make_timestamp(*local, offset);
}

ole_variant kexo_interval_ym_value(kexo_byte_view bytes) {
  if (bytes.size() != 5) interval_error(bytes, "is not 5 bytes long");
  const std::int64_t years = biased32(bytes, 0);
  const int months = static_cast<int>(bytes[4]) - 60;
  if (months <= -12 || months >= 12) interval_error(bytes, "holds a month out of range");
  if ((years < 0 && months > 0) || (years > 0 && months < 0)) interval_error(bytes, "mixes signs");
  const bool negative = years < 0 || months < 0;
  return ole_variant(date_text::interval_year_month(negative, static_cast<std::uint64_t>(std::llabs(years)),
                                                    static_cast<unsigned>(std::abs(months))));
}

ole_variant kexo_interval_ds_value(kexo_byte_view bytes) {
  if (bytes.size() != 11) interval_error(bytes, "is not 11 bytes long");
  const std::int64_t days = biased32(bytes, 0);
  const int hours = static_cast<int>(bytes[4]) - 60;
  const int minutes = static_cast<int>(bytes[5]) - 60;
  const int seconds = static_cast<int>(bytes[6]) - 60;
  const std::int64_t nanos = biased32(bytes, 7);
  if (std::abs(hours) > 23 || std::abs(minutes) > 59 || std::abs(seconds) > 59 || std::llabs(nanos) >= nanoseconds_per_second)
    interval_error(bytes, "holds a field out of range");
  const bool any_negative = days < 0 || hours < 0 || minutes < 0 || seconds < 0 || nanos < 0;
  const bool any_positive = days > 0 || hours > 0 || minutes > 0 || seconds > 0 || nanos > 0;
  if (any_negative && any_positive) interval_error(bytes, "mixes signs");
  return ole_variant(date_text::interval_day_second(
      any_negative, static_cast<std::uint64_t>(std::llabs(days)), static_cast<unsigned>(std::abs(hours)),
      static_cast<unsigned>(std::abs(minutes)), static_cast<unsigned>(std::abs(seconds)),
      static_cast<std::uint64_t>(std::llabs(nanos))));
}
