/*
 * Turns text and SYSTEMTIME values into DATE numbers, and DATE numbers back into SYSTEMTIME. Text
 * is trimmed, then offered to one form function after another; each walks a cursor over it and
 * fills a parsed record. The forms check only the shape, so VarDateFromStr checks the ranges of
 * the record that matched before ole_date_of computes the number.
 */
#include "port/ole/var_date.h"

#include <array>
#include <optional>
#include <string>

#include "port/ole/date_time.h"
#include "port/ole/text.h"

namespace {

// --- the text forms of VarDateFromStr --------------------------------------

struct cursor {
  std::string_view s;
  std::size_t i = 0;
  bool at_end() const { return i >= s.size(); }
  // The '\0' at the end matches no character the forms ask for, so lit() and the peek() tests need
  // no end check of their own.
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
    // A run longer than max_digits fails instead of being split: with a maximum of 2, "123" stops
    // at the 3 and gives nothing. The callers ask for at most 4 digits, so v stays within 9999.
    int v = 0, n = 0;
    while (!at_end() && n < max_digits && s[i] >= '0' && s[i] <= '9') {
      v = v * 10 + (s[i++] - '0');
      ++n;
    }
    if (n < min_digits) return std::nullopt;
    if (!at_end() && s[i] >= '0' && s[i] <= '9') return std::nullopt;  // too many digits
    return v;
  }
  // Takes the whole run of letters, folded to lower case by setting bit 0x20, so "Sept" fails:
  // only the first three letters or the full name match.
  std::optional<int> month_name() {
    static constexpr std::array<const char*, 12> kNames{"january",   "february", "march",    "april",
                                                        "may",       "june",     "july",     "august",
                                                        "september", "october",  "november", "december"};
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

// The defaults are day 0 of the DATE scale, so a time alone adds no days: 06:00 comes out as 0.25.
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
  // A second colon commits to seconds: "10:30:" fails rather than reading as 10:30.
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
  // Without a marker the cursor goes back to where it was, and finish() judges what is left. The
  // size test keeps the two-character look-ahead inside the text.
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
  // Counting characters tells "29" (2029) from "0029" (year 29, later refused as DISP_E_OVERFLOW);
  // "30" gives 1930.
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
  const std::optional<DATE> d = ole_date_of(date_time_of(*st));
  if (!d) return 0;
  *out = *d;
  return 1;
}

// The weekday counts from Sunday as 0, hence the 4 for Thursday. The + 7 is there because % keeps
// the sign of a negative day number: for 1969-12-31, (-1 + 7 + 4) % 7 = 3, a Wednesday.
int VariantTimeToSystemTime(DATE in, SYSTEMTIME* out) {
  if (out == nullptr) return 0;
  const std::optional<date_time> t = date_time_of_ole_date(in);
  if (!t) return 0;
  *out = systemtime_of(*t);
  // 1970-01-01 was a Thursday.
  out->wDayOfWeek = static_cast<std::uint16_t>((day_number(t->year, t->month, t->day) % 7 + 7 + 4) % 7);
  return 1;
}

HRESULT VarDateFromStr(std::string_view text, LCID, ULONG, DATE* out) {
  if (out == nullptr) return E_INVALIDARG;
  const std::string_view s = trim(text);
  parsed p;
  // Each attempt starts from a fresh record, because a form that fails late has already stored
  // fields the next one might not overwrite. The first match ends the chain.
  const bool ok = form_iso(s, p = parsed{}) || form_us(s, p = parsed{}) || form_oracle(s, p = parsed{}) ||
                  form_month_first(s, p = parsed{}) || form_time(s, p = parsed{});
  if (!ok) return DISP_E_TYPEMISMATCH;
  // 12 becomes 0 before the PM half day is added: 12:15 AM is 0:15, 12:15 PM stays 12:15 and 3:00
  // PM is 15:00. Hours 0 and 13 with a marker are refused.
  if (p.ampm) {
    if (p.hour < 1 || p.hour > 12) return DISP_E_TYPEMISMATCH;
    if (p.hour == 12) p.hour = 0;
    if (p.pm) p.hour += 12;
  }
  if (p.hour > 23 || p.minute > 59 || p.second > 59) return DISP_E_TYPEMISMATCH;
  if (p.month < 1 || p.month > 12) return DISP_E_TYPEMISMATCH;
  // Relies on the month check above, since days_in_month is given that month. It also precedes the
  // year check, so 0050-02-31 is a type mismatch while 0050-02-28 is an overflow.
  if (p.day < 1 || p.day > days_in_month(p.year, p.month)) return DISP_E_TYPEMISMATCH;
  if (p.has_date && (p.year < 100 || p.year > 9999)) return DISP_E_OVERFLOW;
  const std::optional<DATE> d = ole_date_of({p.year, p.month, p.day, p.hour, p.minute, p.second, 0});
  if (!d) return DISP_E_OVERFLOW;
  *out = *d;
  return S_OK;
}

// The converted text is a temporary that lives until the call returns; the parser keeps no view
// into it.
HRESULT VarDateFromStr(std::u16string_view text, LCID lcid, ULONG flags, DATE* out) {
  return VarDateFromStr(std::string_view(ole_utf16_to_utf8(text)), lcid, flags, out);
}
