#include "port/ole/var_date.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "port/ole/text.h"

namespace {

constexpr long long kSecondsPerDay = 86400;
constexpr double kMinDate = -657434.0;  // 0100-01-01
constexpr double kMaxDay = 2958465.0;   // 9999-12-31

// Days from 1970-01-01 of a proleptic Gregorian date (month 1-12).
long long days_from_civil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civil_from_days(long long z, int& y, unsigned& m, unsigned& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Day 0 of the OLE calendar, 1899-12-30, counted from 1970-01-01.
const long long kOleEpoch = days_from_civil(1899, 12, 30);

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : kDays[static_cast<std::size_t>(m - 1)];
}

// An OLE date from a day number and seconds into that day (may exceed a day).
DATE make_date(long long day, long long seconds) {
  day += seconds / kSecondsPerDay;
  seconds %= kSecondsPerDay;
  const double fraction = static_cast<double>(seconds) / kSecondsPerDay;
  return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

// --- the text forms of VarDateFromStr --------------------------------------

struct cursor {
  std::string_view s;
  std::size_t i = 0;
  bool at_end() const { return i >= s.size(); }
  char peek() const { return at_end() ? '\0' : s[i]; }
  bool blanks() {  // one or more
    const std::size_t start = i;
    while (!at_end() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return i > start;
  }
  void opt_blanks() { blanks(); }
  bool lit(char c) {
    if (peek() != c) return false;
    ++i;
    return true;
  }
  // min..max digits.
  std::optional<int> number(int min_digits, int max_digits) {
    int v = 0, n = 0;
    while (!at_end() && n < max_digits && s[i] >= '0' && s[i] <= '9') {
      v = v * 10 + (s[i++] - '0');
      ++n;
    }
    if (n < min_digits) return std::nullopt;
    if (!at_end() && s[i] >= '0' && s[i] <= '9') return std::nullopt;  // too many digits
    return v;
  }
  std::optional<int> month_name() {
    static constexpr std::array<const char*, 12> kNames{"january", "february", "march",     "april",
                                                        "may",     "june",     "july",      "august",
                                                        "september", "october", "november", "december"};
    std::string word;
    while (!at_end() && ((s[i] >= 'a' && s[i] <= 'z') || (s[i] >= 'A' && s[i] <= 'Z')))
      word += static_cast<char>(s[i++] | 0x20);
    for (int m = 0; m < 12; ++m) {
      const std::string full = kNames[static_cast<std::size_t>(m)];
      if (word == full || word == full.substr(0, 3)) return m + 1;
    }
    return std::nullopt;
  }
};

struct parsed {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0;
  bool has_date = false;
  bool ampm = false, pm = false;
};

// HH:MM[:SS]
bool read_time(cursor& c, parsed& p) {
  const auto h = c.number(1, 2);
  if (!h || !c.lit(':')) return false;
  const auto m = c.number(1, 2);
  if (!m) return false;
  p.hour = *h;
  p.minute = *m;
  if (c.peek() == ':') {
    c.lit(':');
    const auto s = c.number(1, 2);
    if (!s) return false;
    p.second = *s;
  }
  return true;
}

// [ AM|PM] (blanks before it optional)
void read_ampm(cursor& c, parsed& p) {
  const std::size_t save = c.i;
  c.opt_blanks();
  if (c.s.size() - c.i >= 2) {
    const char a = static_cast<char>(c.s[c.i] | 0x20), b = static_cast<char>(c.s[c.i + 1] | 0x20);
    if ((a == 'a' || a == 'p') && b == 'm') {
      c.i += 2;
      p.ampm = true;
      p.pm = a == 'p';
      return;
    }
  }
  c.i = save;
}

bool finish(cursor& c) {
  c.opt_blanks();
  return c.at_end();
}

// YYYY-MM-DD[ HH:MM[:SS]] and YYYY-MM-DDTHH:MM:SS
bool form_iso(std::string_view s, parsed& p) {
  cursor c{s};
  const auto y = c.number(4, 4);
  if (!y || !c.lit('-')) return false;
  const auto m = c.number(1, 2);
  if (!m || !c.lit('-')) return false;
  const auto d = c.number(1, 2);
  if (!d) return false;
  p.year = *y, p.month = *m, p.day = *d, p.has_date = true;
  if (c.lit('T')) {
    const auto h = c.number(1, 2);
    if (!h || !c.lit(':')) return false;
    const auto mi = c.number(1, 2);
    if (!mi || !c.lit(':')) return false;
    const auto se = c.number(1, 2);
    if (!se) return false;
    p.hour = *h, p.minute = *mi, p.second = *se;
    return finish(c);
  }
  if (c.blanks() && !c.at_end()) {
    if (!read_time(c, p)) return false;
  }
  return finish(c);
}

// MM/DD/YYYY[ HH:MM[:SS]][ AM|PM]
bool form_us(std::string_view s, parsed& p) {
  cursor c{s};
  const auto m = c.number(1, 2);
  if (!m || !c.lit('/')) return false;
  const auto d = c.number(1, 2);
  if (!d || !c.lit('/')) return false;
  const auto y = c.number(4, 4);
  if (!y) return false;
  p.year = *y, p.month = *m, p.day = *d, p.has_date = true;
  const std::size_t save = c.i;
  if (c.blanks() && !c.at_end() && c.peek() >= '0' && c.peek() <= '9') {
    if (!read_time(c, p)) return false;
    read_ampm(c, p);
  } else {
    c.i = save;
  }
  return finish(c);
}

// DD-MON-YYYY and DD-MON-YY
bool form_oracle(std::string_view s, parsed& p) {
  cursor c{s};
  const auto d = c.number(1, 2);
  if (!d || !c.lit('-')) return false;
  const auto m = c.month_name();
  if (!m || !c.lit('-')) return false;
  const std::size_t start = c.i;
  const auto y = c.number(2, 4);
  if (!y) return false;
  const std::size_t digits = c.i - start;
  if (digits == 3) return false;
  p.year = digits == 2 ? (*y < 30 ? 2000 + *y : 1900 + *y) : *y;
  p.month = *m, p.day = *d, p.has_date = true;
  return finish(c);
}

// MON DD YYYY
bool form_month_first(std::string_view s, parsed& p) {
  cursor c{s};
  const auto m = c.month_name();
  if (!m || !c.blanks()) return false;
  const auto d = c.number(1, 2);
  if (!d || !c.blanks()) return false;
  const auto y = c.number(4, 4);
  if (!y) return false;
  p.year = *y, p.month = *m, p.day = *d, p.has_date = true;
  return finish(c);
}

// HH:MM[:SS][ AM|PM]
bool form_time(std::string_view s, parsed& p) {
  cursor c{s};
  if (!read_time(c, p)) return false;
  read_ampm(c, p);
  return finish(c);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

int SystemTimeToVariantTime(const SYSTEMTIME* st, DATE* out) {
  if (st == nullptr || out == nullptr) return 0;
  if (st->wYear < 100 || st->wYear > 9999) return 0;
  if (st->wMonth < 1 || st->wMonth > 12) return 0;
  if (st->wDay < 1 || st->wDay > 31) return 0;
  if (st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59) return 0;
  const long long day = days_from_civil(st->wYear, st->wMonth, 1) + (st->wDay - 1) - kOleEpoch;
  const long long seconds = st->wHour * 3600LL + st->wMinute * 60LL + st->wSecond;
  *out = make_date(day, seconds);
  return 1;
}

int VariantTimeToSystemTime(DATE in, SYSTEMTIME* out) {
  if (out == nullptr || std::isnan(in)) return 0;
  if (in <= kMinDate - 1.0 || in >= kMaxDay + 1.0) return 0;
  const double whole = std::trunc(in);
  long long day = static_cast<long long>(whole);
  const double fraction = std::fabs(in - whole);
  long long seconds = std::llround(fraction * kSecondsPerDay);
  if (seconds >= kSecondsPerDay) {
    seconds -= kSecondsPerDay;
    ++day;  // 24:00 of a day is 00:00 of the next, before 1899-12-30 as after
  }
  int y = 0;
  unsigned m = 0, d = 0;
  civil_from_days(day + kOleEpoch, y, m, d);
  if (y < 100 || y > 9999) return 0;
  SYSTEMTIME st;
  st.wYear = static_cast<std::uint16_t>(y);
  st.wMonth = static_cast<std::uint16_t>(m);
  st.wDay = static_cast<std::uint16_t>(d);
  st.wDayOfWeek = static_cast<std::uint16_t>(((day + kOleEpoch) % 7 + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  st.wHour = static_cast<std::uint16_t>(seconds / 3600);
  st.wMinute = static_cast<std::uint16_t>(seconds / 60 % 60);
  st.wSecond = static_cast<std::uint16_t>(seconds % 60);
  st.wMilliseconds = 0;
  *out = st;
  return 1;
}

HRESULT VarDateFromStr(std::string_view text, LCID, ULONG, DATE* out) {
  if (out == nullptr) return E_INVALIDARG;
  const std::string_view s = trim(text);
  parsed p;
  const bool ok = form_iso(s, p = parsed{}) || form_us(s, p = parsed{}) || form_oracle(s, p = parsed{}) ||
                  form_month_first(s, p = parsed{}) || form_time(s, p = parsed{});
  if (!ok) return DISP_E_TYPEMISMATCH;
  if (p.ampm) {
    if (p.hour < 1 || p.hour > 12) return DISP_E_TYPEMISMATCH;
    if (p.hour == 12) p.hour = 0;
    if (p.pm) p.hour += 12;
  }
  if (p.hour > 23 || p.minute > 59 || p.second > 59) return DISP_E_TYPEMISMATCH;
  if (p.month < 1 || p.month > 12) return DISP_E_TYPEMISMATCH;
  if (p.day < 1 || p.day > days_in_month(p.year, p.month)) return DISP_E_TYPEMISMATCH;
  if (p.has_date && (p.year < 100 || p.year > 9999)) return DISP_E_OVERFLOW;
  SYSTEMTIME st;
  st.wYear = static_cast<std::uint16_t>(p.year);
  st.wMonth = static_cast<std::uint16_t>(p.month);
  st.wDay = static_cast<std::uint16_t>(p.day);
  st.wHour = static_cast<std::uint16_t>(p.hour);
  st.wMinute = static_cast<std::uint16_t>(p.minute);
  st.wSecond = static_cast<std::uint16_t>(p.second);
  DATE d = 0;
  if (!SystemTimeToVariantTime(&st, &d)) return DISP_E_OVERFLOW;
  *out = d;
  return S_OK;
}

HRESULT VarDateFromStr(std::u16string_view text, LCID lcid, ULONG flags, DATE* out) {
  return VarDateFromStr(std::string_view(ole_utf16_to_utf8(text)), lcid, flags, out);
}
