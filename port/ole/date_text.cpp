#include "port/ole/date_text.h"

#include <charconv>

namespace date_text {

namespace {

// Room for the longest text: six widened ints of up to eleven characters,
// their separators and a fraction of ten digits.
constexpr std::size_t text_room = 160;

constexpr long long ten_to(int width) {
  long long n = 1;
  while (width-- > 0) n *= 10;
  return n;
}

// Exactly `width` digits of 0 <= value < 10^width.
char* put_digits(char* at, unsigned long long value, int width) {
  for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
  return at + width;
}

// `magnitude` with at least `width` digits: printf's "%0*llu".
char* put_widened(char* at, unsigned long long magnitude, int width) {
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  for (long long n = end - digits; n < width; ++n) *at++ = '0';
  for (const char* d = digits; d != end; ++d) *at++ = *d;
  return at;
}

// `value` with at least `width` characters, a '-' among them when it is
// negative: printf's "%0*lld".
char* put_signed_widened(char* at, long long value, int width) {
  if (value >= 0) return put_widened(at, static_cast<unsigned long long>(value), width);
  *at++ = '-';
  return put_widened(at, 0 - static_cast<unsigned long long>(value), width - 1);
}

// A negative field of a SQL literal, as that writer's arithmetic has
// always written it: a year as its value % 10000 + 10000 without the first
// digit, any other field as two digits '0' + value / 10 % 10, '0' + value % 10.
char* put_negative_wrapped(char* at, long long value, int width) {
  if (width == 4) {
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, value % 10000 + 10000).ptr;
    for (const char* d = digits + 1; d < end; ++d) *at++ = *d;
    return at;
  }
  *at++ = static_cast<char>('0' + value / 10 % 10);
  *at++ = static_cast<char>('0' + value % 10);
  return at;
}

// One field of `width` digits (4 for a year, 2 for the others, 9 for a
// fraction).
char* put_field(char* at, long long value, int width, overflow how) {
  const long long limit = ten_to(width);
  if (value >= 0 && value < limit) return put_digits(at, static_cast<unsigned long long>(value), width);
  if (how == overflow::widen) return put_signed_widened(at, value, width);
  if (value >= 0) return put_digits(at, static_cast<unsigned long long>(value % limit), width);
  return put_negative_wrapped(at, value, width);
}

char* put_date(char* at, const date_time& t, overflow how) {
  at = put_field(at, t.year, 4, how);
  *at++ = '-';
  at = put_field(at, t.month, 2, how);
  *at++ = '-';
  return put_field(at, t.day, 2, how);
}

char* put_date_time(char* at, const date_time& t, overflow how) {
  at = put_date(at, t, how);
  *at++ = ' ';
  at = put_field(at, t.hour, 2, how);
  *at++ = ':';
  at = put_field(at, t.minute, 2, how);
  *at++ = ':';
  return put_field(at, t.second, 2, how);
}

char* put_fraction(char* at, std::uint32_t nanosecond, int digits, overflow how) {
  if (digits <= 0) return at;
  const int kept = digits > 9 ? 9 : digits;
  *at++ = '.';
  char nine[16];
  put_field(nine, nanosecond, 9, how);
  for (int i = 0; i < kept; ++i) *at++ = nine[i];
  return at;
}

char* put_zone(char* at, int minutes, overflow how) {
  const long long magnitude = minutes < 0 ? -static_cast<long long>(minutes) : minutes;
  *at++ = minutes < 0 ? '-' : '+';
  at = put_field(at, magnitude / 60, 2, how);
  *at++ = ':';
  return put_field(at, magnitude % 60, 2, how);
}

}  // namespace

void append_date(std::string& out, const date_time& t, overflow how) {
  char buf[text_room];
  out.append(buf, put_date(buf, t, how));
}

void append_date_time(std::string& out, const date_time& t, overflow how) {
  char buf[text_room];
  out.append(buf, put_date_time(buf, t, how));
}

void append_fraction(std::string& out, std::uint32_t nanosecond, int digits, overflow how) {
  char buf[text_room];
  out.append(buf, put_fraction(buf, nanosecond, digits, how));
}

void append_trimmed_fraction(std::string& out, std::uint32_t nanosecond) {
  char buf[text_room];
  buf[0] = '.';
  char* end = put_widened(buf + 1, nanosecond, 9);
  while (end[-1] == '0') --end;
  out.append(buf, end);
}

void append_milliseconds(std::string& out, unsigned milliseconds) {
  char buf[text_room];
  buf[0] = '.';
  out.append(buf, put_widened(buf + 1, milliseconds, 3));
}

void append_timestamp(std::string& out, const date_time& t, int fraction_digits, overflow how) {
  char buf[text_room];
  char* end = put_date_time(buf, t, how);
  out.append(buf, put_fraction(end, t.nanosecond, fraction_digits, how));
}

void append_zone(std::string& out, int minutes, overflow how) {
  char buf[text_room];
  out.append(buf, put_zone(buf, minutes, how));
}

std::string interval_year_month(bool negative, std::uint64_t years, unsigned months) {
  char buf[text_room];
  char* at = buf;
  *at++ = negative ? '-' : '+';
  at = put_widened(at, years, 2);
  *at++ = '-';
  at = put_widened(at, months, 2);
  return std::string(buf, at);
}

std::string interval_day_second(bool negative, std::uint64_t days, unsigned hours, unsigned minutes, unsigned seconds,
                                std::uint64_t nanoseconds) {
  char buf[text_room];
  char* at = buf;
  *at++ = negative ? '-' : '+';
  at = put_widened(at, days, 2);
  *at++ = ' ';
  at = put_widened(at, hours, 2);
  *at++ = ':';
  at = put_widened(at, minutes, 2);
  *at++ = ':';
  at = put_widened(at, seconds, 2);
  *at++ = '.';
  at = put_widened(at, nanoseconds, 9);
  return std::string(buf, at);
}

}  // namespace date_text
