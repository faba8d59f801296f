#include "port/ole/oracle_datetime.h"

#include <cstdlib>

namespace oracle_datetime {

namespace {

constexpr std::int64_t bias32 = std::int64_t{1} << 31;

std::uint32_t u32be(const std::uint8_t* b) {
  return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

void put_u32be(std::uint8_t* out, std::uint32_t v) {
  out[0] = static_cast<std::uint8_t>(v >> 24);
  out[1] = static_cast<std::uint8_t>(v >> 16);
  out[2] = static_cast<std::uint8_t>(v >> 8);
  out[3] = static_cast<std::uint8_t>(v);
}

std::int64_t biased32(const std::uint8_t* b) { return static_cast<std::int64_t>(u32be(b)) - bias32; }

std::uint32_t to_biased32(std::int64_t v) { return static_cast<std::uint32_t>(v + bias32); }

// An hour, minute or second byte as a dump's reading takes it: 0 and the
// bytes from 0x80 (negative as signed bytes) read as 0.
int dump_time_part(std::uint8_t b) {
  const auto v = static_cast<std::int8_t>(b);
  return v <= 0 ? 0 : v - 1;
}

}  // namespace

date_time date_of(const std::uint8_t* b) {
  return {(b[0] - 100) * 100 + (b[1] - 100), b[2], b[3], b[4] - 1, b[5] - 1, b[6] - 1, 0};
}

date_fault check_date(const std::uint8_t* b) {
  if (b[0] < 100 || b[1] < 100) return date_fault::year;  // before the year 1
  const date_time v = date_of(b);
  if (v.year < 1 || v.year > 9999) return date_fault::year;
  if (v.month < 1 || v.month > 12) return date_fault::month;
  if (v.day < 1 || v.day > days_in_month(v.year, v.month)) return date_fault::day;
  if (v.hour < 0 || v.hour > 23) return date_fault::hour;
  if (v.minute < 0 || v.minute > 59) return date_fault::minute;
  if (v.second < 0 || v.second > 59) return date_fault::second;
  return date_fault::none;
}

dump_date read_dump_date(const std::uint8_t* b, date_time* out) {
  const auto century = static_cast<std::uint8_t>(b[0] - 100);
  const auto year = static_cast<std::uint8_t>(b[1] - 100);
  const int full_year = century * 100 + year;
  if (full_year > 9999) return dump_date::beyond_9999;
  *out = {full_year, b[2], b[3], dump_time_part(b[4]), dump_time_part(b[5]), dump_time_part(b[6]), 0};
  const date_time& t = *out;
  const bool civil = t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= days_in_month(2000, t.month) &&
                     t.hour < 24 && t.minute < 60 && t.second < 60;
  return civil ? dump_date::ok : dump_date::invalid;
}

std::array<std::uint8_t, 7> date_bytes(const date_time& t) {
  auto byte = [](int v) { return static_cast<std::uint8_t>(v); };
  return {byte(t.year / 100 + 100), byte(t.year % 100 + 100), byte(t.month),     byte(t.day),
          byte(t.hour + 1),         byte(t.minute + 1),       byte(t.second + 1)};
}

std::uint32_t fraction_of(const std::uint8_t* b) { return u32be(b + date_size); }

std::size_t timestamp_bytes(const date_time& t, std::uint8_t out[timestamp_size]) {
  const auto date = date_bytes(t);
  for (std::size_t i = 0; i < date_size; ++i) out[i] = date[i];
  if (t.nanosecond == 0) return date_size;
  put_u32be(out + date_size, t.nanosecond);
  return timestamp_size;
}

zone zone_of(std::uint8_t hour_byte, std::uint8_t minute_byte) {
  // A region (Europe/Paris, ...): its offset needs the zone rules of the
  // date, which the bytes do not carry.
  if (hour_byte & 0x80) return {true, 0, true};
  const int offset = (hour_byte - 20) * 60 + (minute_byte - 60);
  const bool valid = hour_byte >= 20 - 14 && hour_byte <= 20 + 14 && minute_byte >= 60 - 59 && minute_byte <= 60 + 59;
  return {false, offset, valid};
}

std::array<std::uint8_t, timestamp_tz_size> timestamp_tz_bytes(const date_time& utc, int offset_minutes) {
  std::array<std::uint8_t, timestamp_tz_size> out{};
  const auto date = date_bytes(utc);
  for (std::size_t i = 0; i < date_size; ++i) out[i] = date[i];
  put_u32be(out.data() + date_size, utc.nanosecond);
  out[11] = static_cast<std::uint8_t>(20 + offset_minutes / 60);
  out[12] = static_cast<std::uint8_t>(60 + offset_minutes % 60);
  return out;
}

const char* fault_text(interval_fault fault) {
  switch (fault) {
    case interval_fault::none: return "is valid";
    case interval_fault::month_out_of_range: return "holds a month out of range";
    case interval_fault::field_out_of_range: return "holds a field out of range";
    case interval_fault::mixed_signs: return "mixes signs";
  }
  return "is not valid";
}

interval_fault year_month_of(const std::uint8_t* b, year_month* out) {
  out->years = biased32(b);
  out->months = static_cast<int>(b[4]) - 60;
  if (out->months <= -12 || out->months >= 12) return interval_fault::month_out_of_range;
  if ((out->years < 0 && out->months > 0) || (out->years > 0 && out->months < 0)) return interval_fault::mixed_signs;
  return interval_fault::none;
}

std::array<std::uint8_t, interval_ym_size> interval_ym_bytes(const year_month& v) {
  std::array<std::uint8_t, interval_ym_size> out{};
  put_u32be(out.data(), to_biased32(v.years));
  out[4] = static_cast<std::uint8_t>(60 + v.months);
  return out;
}

interval_fault day_second_of(const std::uint8_t* b, day_second* out) {
  day_second& v = *out;
  v.days = biased32(b);
  v.hours = static_cast<int>(b[4]) - 60;
  v.minutes = static_cast<int>(b[5]) - 60;
  v.seconds = static_cast<int>(b[6]) - 60;
  v.nanoseconds = biased32(b + 7);
  if (std::abs(v.hours) > 23 || std::abs(v.minutes) > 59 || std::abs(v.seconds) > 59 ||
      std::llabs(v.nanoseconds) >= nanoseconds_per_second)
    return interval_fault::field_out_of_range;
  const bool any_positive = v.days > 0 || v.hours > 0 || v.minutes > 0 || v.seconds > 0 || v.nanoseconds > 0;
  if (v.negative() && any_positive) return interval_fault::mixed_signs;
  return interval_fault::none;
}

std::array<std::uint8_t, interval_ds_size> interval_ds_bytes(const day_second& v) {
  std::array<std::uint8_t, interval_ds_size> out{};
  put_u32be(out.data(), to_biased32(v.days));
  out[4] = static_cast<std::uint8_t>(60 + v.hours);
  out[5] = static_cast<std::uint8_t>(60 + v.minutes);
  out[6] = static_cast<std::uint8_t>(60 + v.seconds);
  put_u32be(out.data() + 7, to_biased32(v.nanoseconds));
  return out;
}

}  // namespace oracle_datetime
