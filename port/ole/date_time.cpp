/*
 * Converts between civil dates, day numbers, OLE DATEs and SYSTEMTIME, with date_time as the
 * common form. Day numbers counted from 1970-01-01 are the hub: minute offsets and DATE decoding
 * do their arithmetic on them, then turn the result back into year, month and day. The functions
 * share only constants, and the conversions written out here do not call is_valid, so a caller
 * that needs a real date checks it separately.
 */
#include "port/ole/date_time.h"

#include "port/ole/oracle_datetime.h"

#include <cmath>

namespace {

constexpr std::int64_t seconds_per_day = 86400;
constexpr std::int64_t minutes_per_day = 1440;
constexpr double first_ole_day = -657434.0;  // 0100-01-01
constexpr double last_ole_day = 2958465.0;   // 9999-12-31

// Day 0 of OLE's calendar, 1899-12-30, as a day number (OLE's 25569 is
// 1970-01-01). A constant, so that no static initialiser depends on another.
constexpr std::int64_t ole_epoch = -25569;

}  // namespace

bool is_valid(const date_time& t) {
  return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
         t.day <= days_in_month(t.year, t.month) && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 &&
         t.second >= 0 && t.second <= 59 && t.nanosecond < nanoseconds_per_second;
}

std::int64_t day_number(int year, int month, int day) {
  // Years run from March, so a leap day is the last day of its year and needs no special case. For
  // 1970-01-01, y is 1969, era 4, yoe 369 and doy 306, which gives 4 * 146097 + 135080 - 719468 =
  // 0.
  std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const auto m = static_cast<unsigned>(month);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + static_cast<unsigned>(day) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

date_time date_of_day_number(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  // The divisions take out leap days before dividing by 365. On the last day of an era, doe
  // 146096, this is (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  date_time t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (t.month <= 2 ? 1 : 0));
  return t;
}

std::optional<date_time> add_minutes(const date_time& t, int minutes) {
  const std::int64_t total = (day_number(t.year, t.month, t.day) * 24 + t.hour) * 60 + t.minute + minutes;
  // Rounds down, also below zero, so that rest stays in 0 to 1439: a total of -1 gives day -1 and
  // minute 1439, which is 23:59 on 1969-12-31.
  const std::int64_t days = total >= 0 ? total / minutes_per_day : -((-total + minutes_per_day - 1) / minutes_per_day);
  const std::int64_t rest = total - days * minutes_per_day;
  date_time out = date_of_day_number(days);
  if (out.year < 1 || out.year > 9999) return std::nullopt;
  out.hour = static_cast<int>(rest / 60);
  out.minute = static_cast<int>(rest % 60);
  out.second = t.second;
  out.nanosecond = t.nanosecond;
  return out;
}

std::optional<date_time> date_time_of_ole_date(DATE d) {
  // A negative DATE's fraction points away from zero, so -657434.5 is noon of 0100-01-01 and the
  // lower bound lies a whole day further down. The bounds also keep the integer cast in range.
  if (std::isnan(d) || d <= first_ole_day - 1.0 || d >= last_ole_day + 1.0) return std::nullopt;
  const double whole = std::trunc(d);
  auto day = static_cast<std::int64_t>(whole);
  // The fraction counts forward even in a negative DATE: -1.25 is day -1 at 06:00, 1899-12-29.
  std::int64_t seconds = std::llround(std::fabs(d - whole) * seconds_per_day);
  if (seconds >= seconds_per_day) {
    seconds -= seconds_per_day;
    ++day;  // 24:00 of a day is 00:00 of the next, before 1899-12-30 as after
  }
  date_time t = date_of_day_number(day + ole_epoch);
  // Rounding up in the last half second of 9999-12-31 carries into year 10000, which is refused
  // here.
  if (t.year < 100 || t.year > 9999) return std::nullopt;
  t.hour = static_cast<int>(seconds / 3600);
  t.minute = static_cast<int>(seconds / 60 % 60);
  t.second = static_cast<int>(seconds % 60);
  return t;
}

SYSTEMTIME systemtime_of(const date_time& t) {
  return make_systemtime(t.year, t.month, t.day, t.hour, t.minute, t.second,
                         static_cast<int>(t.nanosecond / 1'000'000u));
}

date_time date_time_of(const SYSTEMTIME& st) {
  return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds * 1'000'000u};
}

std::array<std::uint8_t, 7> oracle_date_bytes(const date_time& t) { return oracle_datetime::date_bytes(t); }
