#include "KXR/kexo_datetime.h"

#include <fmt/format.h>

#include <cstdlib>

#include "KXR/kexo_msg.h"
#include "TK/tk_excep.h"
#include "TK/tk_log.h"

namespace {

constexpr std::size_t date_size = 7;
constexpr std::size_t timestamp_size = 11;
constexpr std::size_t timestamp_tz_size = 13;
constexpr std::uint32_t nanoseconds_per_second = 1000000000;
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

std::uint32_t fraction_of(const kexo_byte_view& bytes) {
  if (bytes.size() < timestamp_size) return 0;
  std::uint32_t ns = bytes.u32be(date_size);
  if (ns >= nanoseconds_per_second) date_error(bytes);
  return ns;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, std::int64_t* y, unsigned* m, unsigned* d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<std::int64_t>(yoe) + era * 400 + (*m <= 2);
}

// `st` moved by `minutes`; false when it leaves the years 1 to 9999.
bool shift_minutes(SYSTEMTIME* st, int minutes) {
  std::int64_t total = (days_from_civil(st->wYear, st->wMonth, st->wDay) * 24 + st->wHour) * 60 + st->wMinute + minutes;
  std::int64_t days = total >= 0 ? total / 1440 : -((-total + 1439) / 1440);
  std::int64_t rest = total - days * 1440;
  std::int64_t y = 0;
  unsigned m = 0, d = 0;
  civil_from_days(days, &y, &m, &d);
  if (y < 1 || y > 9999) return false;
  st->wYear = static_cast<std::uint16_t>(y);
  st->wMonth = static_cast<std::uint16_t>(m);
  st->wDay = static_cast<std::uint16_t>(d);
  st->wHour = static_cast<std::uint16_t>(rest / 60);
  st->wMinute = static_cast<std::uint16_t>(rest % 60);
  return true;
}

bool valid_civil(const SYSTEMTIME& st) {
  static constexpr int month_days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 && st.wDay <= month_days[st.wMonth - 1] &&
         st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60;
}

std::int64_t biased32(const kexo_byte_view& bytes, std::size_t at) {
  return static_cast<std::int64_t>(bytes.u32be(at)) - bias32;
}

}  // namespace

void kexo_date_into(kexo_byte_view bytes, ole_variant* out) {
  if (bytes.size() != date_size) date_error(bytes);
  SYSTEMTIME st;
  if (!seven_bytes(bytes, &st)) return out->set_empty();
  if (!valid_civil(st)) date_error(bytes);  // a damaged byte, not a date
  out->set_timestamp(st, 0);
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
  SYSTEMTIME st;
  if (!seven_bytes(bytes, &st)) return out->set_empty();
  if (!valid_civil(st)) date_error(bytes);
  out->set_timestamp(st, fraction_of(bytes));
}

ole_variant kexo_timestamp_value(kexo_byte_view bytes) {
  ole_variant v;
  kexo_timestamp_into(bytes, &v);
  return v;
}

ole_variant kexo_timestamp_tz_value(kexo_byte_view bytes, bool* zone_lost) {
  if (bytes.size() != date_size && bytes.size() != timestamp_size && bytes.size() != timestamp_tz_size)
    date_error(bytes);
  SYSTEMTIME st;
  if (!seven_bytes(bytes, &st)) return ole_variant();
  const std::uint32_t ns = fraction_of(bytes);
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
  if (!valid_civil(st)) date_error(bytes);
  if (offset != 0 && !shift_minutes(&st, offset)) return ole_variant();
  return ole_variant::make_timestamp(st, ns, offset);
}

ole_variant kexo_interval_ym_value(kexo_byte_view bytes) {
  if (bytes.size() != 5) interval_error(bytes, "is not 5 bytes long");
  const std::int64_t years = biased32(bytes, 0);
  const int months = static_cast<int>(bytes[4]) - 60;
  if (months <= -12 || months >= 12) interval_error(bytes, "holds a month out of range");
  if ((years < 0 && months > 0) || (years > 0 && months < 0)) interval_error(bytes, "mixes signs");
  const bool negative = years < 0 || months < 0;
  return ole_variant(fmt::format("{}{:02}-{:02}", negative ? '-' : '+', std::llabs(years), std::abs(months)));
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
  return ole_variant(fmt::format("{}{:02} {:02}:{:02}:{:02}.{:09}", any_negative ? '-' : '+', std::llabs(days),
                                 std::abs(hours), std::abs(minutes), std::abs(seconds), std::llabs(nanos)));
}
