/*
 * Turns date and time text into a SYSTEMTIME plus a kind, checks it, and formats it back as text.
 * Strings go through init_from_string, which trims them, cuts them at an AM or PM marker and has
 * import_from_string try fixed-width timestamps, then separated forms, then the system parser,
 * until one accepts. These attempts share the time, the kind and the two-digit flags, and a failed
 * one leaves them clear for the next. The day and year swap, the AM/PM shift and the century pivot
 * follow parsing, in that order.
 */
#include "TK/ole_date.h"

#include "TK/tk_log.h"
#include "port/ole/date_text.h"
#include "port/ole/text.h"
#include "port/ole/var_date.h"

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The result is a view into the caller's characters and must not outlive them.
std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

bool all_blank(std::string_view s) { return trim(s).empty(); }

// The longest seconds text read (sscanf's "%s" had no bound).
constexpr std::size_t kMaxSecondsText = 32;

// A bounded stand-in for sscanf with "%hd" ('d') and "%s" ('s') items,
// ' ' for any run of blanks and other characters matched literally. A
// number is 1 to 5 digits up to 32767 (no sign: a negative number is never
// part of a date); a text item is 1 to 32 non-blank characters.
struct scan_result {
  int items = 0;
  int numbers[6] = {};
  int digits[6] = {};
  std::string_view text_item;
  std::size_t end = 0;  // just after the last item read
};

// Stops at the first item or character that does not fit and returns what was read before it, so
// "12:30" against "d:d:s" gives 2 items. A format may hold at most six 'd' items, the size of the
// arrays.
scan_result scan(std::string_view s, std::string_view format) {
  scan_result r;
  std::size_t i = 0;
  int n = 0;
  for (char f : format) {
    if (f == ' ') {
      while (i < s.size() && is_space(s[i])) ++i;
    } else if (f == 'd' || f == 's') {
      while (i < s.size() && is_space(s[i])) ++i;
      const std::size_t start = i;
      if (f == 'd') {
        // Up to six digits are taken, so that a longer number is refused below instead of being
        // split; 999999 still fits an int.
        int v = 0;
        while (i < s.size() && is_digit(s[i]) && i - start < 6) v = v * 10 + (s[i++] - '0');
        const std::size_t len = i - start;
        if (len == 0 || len > 5 || v > 32767) break;
        r.numbers[n] = v;
        r.digits[n++] = static_cast<int>(len);
      } else {
        while (i < s.size() && !is_space(s[i]) && i - start <= kMaxSecondsText) ++i;
        // The loop runs one character past the limit, so a length of 33 means the text was too
        // long.
        const std::size_t len = i - start;
        if (len == 0 || len > kMaxSecondsText) break;
        r.text_item = s.substr(start, len);
        ++n;
      }
      r.items = n;
      // Literals do not move the end: for "12:30:" it stays after the 30, and the callers'
      // all_blank check then refuses the loose colon.
      r.end = i;
    } else {
      if (i >= s.size() || s[i] != f) break;
      ++i;
    }
  }
  return r;
}

// Exactly `width` digits at s[pos].
bool fixed_digits(std::string_view s, std::size_t pos, std::size_t width, std::uint16_t& out) {
  int v = 0;
  for (std::size_t k = 0; k < width; ++k) {
    if (pos + k >= s.size() || !is_digit(s[pos + k])) return false;
    v = v * 10 + (s[pos + k] - '0');
  }
  // Written only on success. The widths used here are 2 and 4, so the value is at most 9999 and
  // the cast loses nothing.
  out = static_cast<std::uint16_t>(v);
  return true;
}

bool contains(std::string_view s, std::string_view what) { return s.find(what) != std::string_view::npos; }

}  // namespace

ole_date::ole_date(const SYSTEMTIME& st) : kind(date_time), time(st) {
  tk_trace(1, "ole_date::ole_date(SYSTEMTIME)");
  refine_type();
}

ole_date::ole_date(std::string_view text) { init_from_string(text); }

// The converted text is needed only during the call, since parsing stores numbers and not views.
ole_date::ole_date(std::u16string_view text) { init_from_string(ole_utf16_to_utf8(text)); }

bool ole_date::is_valid() const {
  tk_trace(1, "ole_date::is_valid");
  if (kind == invalid) return false;
  const SYSTEMTIME& t = time;
  // An all-zero date marks a time on its own, so the date checks are skipped.
  if (t.wYear == 0 && t.wMonth == 0 && t.wDay == 0) {
    tk_trace(1, "DATETIME is a pute time");
  } else {
    if (t.wMonth == 0 || t.wMonth > 12) {
      tk_trace(1, "Invalid month");
      return false;
    }
    // A day above 31 passes while the year is at most 31: "25.12.1999" first lands as year 25, day
    // 1999, and init_from_string swaps them later.
    if (t.wDay == 0 || t.wYear == 0 || (t.wDay > 31 && t.wYear > 31)) {
      tk_trace(1, "Invalid day and/or year");
      return false;
    }
  }
  if (t.wHour > 60 || t.wMinute > 60 || t.wSecond > 60) {
    tk_trace(1, "Invalid time");
    return false;
  }
  return true;
}

// Narrows the kind when one half is zero. If neither test holds, kind stays as it was, so callers
// set date_time first.
void ole_date::refine_type() {
  const SYSTEMTIME& t = time;
  tk_trace(1, "ole_date::refine_type({},{},{},{},{},{})", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  if (t.wYear == 0 && t.wMonth == 0 && t.wDay == 0) {
    kind = time_only;
  } else if (t.wHour == 0 && t.wMinute == 0 && t.wSecond == 0 && t.wMilliseconds == 0 && t.wYear != 0 &&
             t.wMonth != 0 && t.wDay != 0) {
    kind = date_only;
  }
}

// Stores seconds and milliseconds together, and only once the whole text has been accepted. Digits
// may be missing on one side of the point, but not on both.
bool ole_date::process_milliseconds(std::string_view s) {
  tk_trace(1, "Got row sec: '{}'", s);
  std::size_t i = 0;
  int second = 0, int_digits = 0;
  while (i < s.size() && is_digit(s[i])) {
    if (++int_digits > 5) return false;
    second = second * 10 + (s[i++] - '0');
  }
  if (second > 65535) return false;
  int ms = 0, frac_digits = 0;
  if (i < s.size() && s[i] == '.') {
    // Digits past the third are read but dropped, so "7.1239" gives 123 ms. Padding goes by the
    // digit count, so "7.05" gives 5 and then 50 ms.
    for (++i; i < s.size() && is_digit(s[i]); ++i, ++frac_digits)
      if (frac_digits < 3) ms = ms * 10 + (s[i] - '0');
    for (int k = frac_digits; k < 3; ++k) ms *= 10;  // ".5" is 500 ms
  }
  if (i != s.size() || int_digits + frac_digits == 0) return false;
  time.wSecond = static_cast<std::uint16_t>(second);
  time.wMilliseconds = static_cast<std::uint16_t>(ms);
  tk_trace(1, "Got sec: {}", second);
  tk_trace(1, "Got msec: {}", ms);
  return true;
}

bool ole_date::try_timestamp14(std::string_view t) {
  tk_trace(1, "Trying timestamp format (1)...");
  SYSTEMTIME& s = time;
  // Fields are filled in place, so a mismatch partway, as in the 14 characters of "2020-1-2
  // 10:30", must clear the year already stored.
  if (!fixed_digits(t, 0, 4, s.wYear) || !fixed_digits(t, 4, 2, s.wMonth) || !fixed_digits(t, 6, 2, s.wDay) ||
      !fixed_digits(t, 8, 2, s.wHour) || !fixed_digits(t, 10, 2, s.wMinute) || !fixed_digits(t, 12, 2, s.wSecond)) {
    time = {};
    return false;
  }
  // is_valid refuses the invalid kind, so the kind has to be set before the check.
  kind = date_time;
  if (is_valid()) return true;
  time = {};
  kind = invalid;
  return false;
}

bool ole_date::try_timestamp8(std::string_view t) {
  tk_trace(1, "Trying timestamp format (2)...");
  SYSTEMTIME& s = time;
  if (!fixed_digits(t, 0, 4, s.wYear) || !fixed_digits(t, 4, 2, s.wMonth) || !fixed_digits(t, 6, 2, s.wDay)) {
    time = {};
    return false;
  }
  kind = date_only;
  if (is_valid()) return true;
  time = {};
  kind = invalid;
  return false;
}

bool ole_date::try_time(std::string_view t) {
  tk_trace(1, "Trying pure time format...");
  const scan_result r = scan(t, "d:d:s");
  const bool three = r.items == 3 && all_blank(t.substr(r.end));
  const bool two = r.items == 2 && all_blank(t.substr(r.end));
  if (!three && !two) return false;
  time = {};
  time.wHour = static_cast<std::uint16_t>(r.numbers[0]);
  time.wMinute = static_cast<std::uint16_t>(r.numbers[1]);
  kind = time_only;
  // With two items there is no seconds text, and process_milliseconds would refuse an empty one.
  if (is_valid() && (two || process_milliseconds(r.text_item))) return true;
  time = {};
  kind = invalid;
  return false;
}

bool ole_date::try_datetime(std::string_view t, char sep) {
  const int number = sep == '-' ? 1 : sep == '/' ? 2 : 3;
  tk_trace(1, "Trying datetime format #{}", number);
  // The closing zero is needed because the array becomes a string_view through a character
  // pointer.
  const char format[] = {'d', sep, 'd', sep, 'd', ' ', 'd', ':', 'd', ':', 's', '\0'};
  const scan_result r = scan(t, format);
  // Three items are a bare date, six a date with a full time. "2020-01-02 10:30" gives five and is
  // left to the later attempts.
  if ((r.items != 3 && r.items != 6) || !all_blank(t.substr(r.end))) return false;
  time = {};
  time.wYear = static_cast<std::uint16_t>(r.numbers[0]);
  time.wMonth = static_cast<std::uint16_t>(r.numbers[1]);
  time.wDay = static_cast<std::uint16_t>(r.numbers[2]);
  // The digit count decides, not the value: "99" gets a century later, while "0099" stays year 99.
  year_from_two_digits = r.digits[0] <= 2;
  day_from_two_digits = r.digits[2] <= 2;
  if (r.items == 3) {
    tk_trace(1, "Format #{} succeeded (3 items)", number);
    kind = date_only;
    if (is_valid()) return true;
  } else {
    tk_trace(1, "Format #{} succeeded (6 items)", number);
    time.wHour = static_cast<std::uint16_t>(r.numbers[3]);
    time.wMinute = static_cast<std::uint16_t>(r.numbers[4]);
    kind = date_time;
    if (is_valid() && process_milliseconds(r.text_item)) {
      refine_type();
      return true;
    }
  }
  time = {};
  kind = invalid;
  year_from_two_digits = day_from_two_digits = false;
  return false;
}

bool ole_date::try_system_parser(std::string_view t) {
  DATE d = 0;
  SYSTEMTIME st;
  if (FAILED(VarDateFromStr(t, LOCALE_US_ENGLISH, 0, &d)) || !VariantTimeToSystemTime(d, &st)) return false;
  tk_trace(1, "Got datetime using Microsoft API");
  time = st;
  // The other parsers leave the day of week at zero, so it is cleared here to match.
  time.wDayOfWeek = 0;
  kind = date_time;
  refine_type();
  return true;
}

void ole_date::import_from_string(std::string_view t) {
  time = {};
  kind = invalid;
  year_from_two_digits = day_from_two_digits = false;
  // Length alone does not settle the format: "12:30:45" also has 8 characters, fails as a
  // timestamp and goes on to try_time.
  if (t.size() == 14 && try_timestamp14(t)) return;
  if (t.size() == 8 && try_timestamp8(t)) return;
  if (try_time(t)) return;
  for (char sep : {'-', '/', '.'})
    if (try_datetime(t, sep)) return;
  // Comes last, so it sees only what the fixed forms refused, such as "12/25/1999", where 25 is no
  // month.
  if (try_system_parser(t)) return;
  time = {};
  kind = invalid;
  tk_trace(2, "Invalid date/time format: '{}'", t);
}

void ole_date::apply_year_pivot() {
  // 49 becomes 2049 and 50 becomes 1950. Years written with more than two digits are left alone.
  if ((kind == date_time || kind == date_only) && year_from_two_digits && time.wYear < 100)
    time.wYear = static_cast<std::uint16_t>(time.wYear + (time.wYear < 50 ? 2000 : 1900));
}

void ole_date::init_from_string(std::string_view text) {
  tk_trace(1, "ole_date::ole_date('{}')", text);
  time = {};
  kind = invalid;
  std::string_view buf = trim(text);
  tk_trace(1, "After tk_trim: {}", buf);
  for (std::string_view tag : {"AM", "PM", "am", "pm"}) {
    const auto pos = buf.find(tag);
    if (pos != std::string_view::npos) {
      buf = trim(buf.substr(0, pos));
      tk_trace(1, "Again buf1={}", buf);
      break;
    }
  }
  // Measured after the marker is cut: "01:30 PM" leaves five characters and goes on.
  if (buf.size() <= 4) {
    tk_trace(2, "Invalid date/time format: '{}'", buf);
    return;
  }
  import_from_string(buf);
  // Day-first text was read as year first. "25.12.99" arrives as year 25, day 99 and becomes day
  // 25, year 99; the flags move along, so the pivot then makes it 1999.
  if ((kind == date_time || kind == date_only) && time.wDay > 31 && time.wYear < 32) {
    std::swap(time.wDay, time.wYear);
    std::swap(day_from_two_digits, year_from_two_digits);
  }
  // Looks at the full text, because buf has lost its marker by now.
  const bool pm = contains(text, "PM") || contains(text, "pm");
  const bool am = contains(text, "AM") || contains(text, "am");
  // "01:30 PM" becomes 13:30, while 12 PM and hours already above 12 stay as they are.
  if (pm && time.wHour <= 11) time.wHour = static_cast<std::uint16_t>(time.wHour + 12);
  else if (!pm && am && time.wHour == 12) time.wHour = 0;  // 12 AM is midnight
  apply_year_pivot();
}

std::string ole_date::to_string(bool with_milliseconds) const {
  tk_trace(1, "ole_date::to_string");
  const SYSTEMTIME& t = time;
  std::string text;
  switch (kind) {
    case date_time:
      tk_trace(1, "printing datetime...");
      // A midnight value can still be date_time, because refine_type runs before the AM shift:
      // "2020-01-02 12:00:00 AM" is one.
      if (date_only_at_midnight && t.wHour == 0 && t.wMinute == 0 && t.wSecond == 0 && t.wMilliseconds == 0) {
        date_text::append_date(text, date_time_of(t));
        return text;
      }
      date_text::append_date_time(text, date_time_of(t));
      if (t.wMilliseconds != 0 && with_milliseconds) date_text::append_milliseconds(text, t.wMilliseconds);
      return text;
    case date_only:
      tk_trace(1, "printing date...");
      date_text::append_date(text, date_time_of(t));
      return text;
    case time_only: {
      tk_trace(1, "printing time...");
      // A time alone has the zero date.
      const ::date_time time_of_day{0, 0, 0, t.wHour, t.wMinute, t.wSecond, 0};
      date_text::append_date_time(text, time_of_day);
      if (t.wMilliseconds != 0) date_text::append_milliseconds(text, t.wMilliseconds);
      return text;
    }
    default: return {};
  }
}

std::u16string ole_date::to_wstring(bool with_milliseconds) const {
  tk_trace(1, "ole_date::to_wstring");
  return ole_utf8_to_utf16(to_string(with_milliseconds));
}
