/*
 * Converts between date text and date_time values: by an Oracle mask, from the stored form, from
 * Oracle's binary date bytes and back to text, along with time zone offsets in minutes.
 * parse_with_mask first tries a read by position for two fixed masks and otherwise hands over to
 * mask_reader, which walks mask and value side by side and checks the result at the end. Masked
 * text and date bytes that do not fit raise an ora_error, while parse_stored and the zone parsers
 * return an empty optional.
 */
#include "engine/eng_datetime.h"

#include "engine/eng_error.h"
#include "engine/eng_text.h"
#include "port/ole/date_text.h"
#include "port/ole/oracle_datetime.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace engine {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

const std::array<const char*, 12> month_names = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                                 "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

// What one mask element sets.
enum class field {
  year4,
  year2,
  rr,
  month,
  month_name,
  month_abbr,
  day,
  hour24,
  hour12,
  minute,
  second,
  fraction,
  meridian
};

// `word` is in upper case because the mask is upper-cased before matching. `width` is the most
// digits number() may take; month names, RR and AM/PM do not use it.
struct element {
  const char* word;
  field what;
  int width;
};

// Longest words first, so that MONTH wins over MON and MM, HH24 over HH.
const element elements[] = {
    {"MONTH", field::month_name, 0}, {"YYYY", field::year4, 4},  {"RRRR", field::year4, 4},
    {"HH24", field::hour24, 2},      {"HH12", field::hour12, 2}, {"SYYYY", field::year4, 4},
    {"MON", field::month_abbr, 3},   {"YY", field::year2, 2},    {"RR", field::rr, 2},
    {"MM", field::month, 2},         {"DD", field::day, 2},      {"HH", field::hour12, 2},
    {"MI", field::minute, 2},        {"SS", field::second, 2},   {"FF", field::fraction, 9},
    {"AM", field::meridian, 2},      {"PM", field::meridian, 2}, {"A.M.", field::meridian, 4},
    {"P.M.", field::meridian, 4},
};

// Both positions, mi_ in the mask and vi_ in the value, only move forward, so an object serves one
// run(). The value is held as a view and must outlive the reader.
class mask_reader {
 public:
  mask_reader(std::string_view value, std::string_view mask) : v_(value), m_(ascii_upper(mask)) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Year and month start from the local clock, so a mask of only HH24:MI keeps the current ones.
    // YY and RR take their century from here too.
    r_.year = local.tm_year + 1900;
    r_.month = local.tm_mon + 1;
  }

  date_time run() {
    while (mi_ < m_.size()) step();
    while (vi_ < v_.size() && v_[vi_] == ' ') ++vi_;
    // Value text left over when the mask is used up is an error, except for trailing blanks.
    if (vi_ < v_.size()) throw ora_error(1830);
    finish();
    return r_;
  }

 private:
  void step() {
    char c = m_[mi_];
    if (c == '"') return literal();
    // A run of punctuation or blanks in the mask matches whatever such run the value has, even
    // none: YYYY-MM-DD reads both 2024/01/15 and 20240115.
    if (!is_alnum(c)) {
      while (mi_ < m_.size() && !is_alnum(m_[mi_]) && m_[mi_] != '"') ++mi_;
      while (vi_ < v_.size() && !is_alnum(v_[vi_])) ++vi_;
      return;
    }
    for (const element& e : elements) {
      std::string_view word(e.word);
      if (m_.compare(mi_, word.size(), word) != 0) continue;
      mi_ += word.size();
      int width = e.width;
      // FF3 lowers the limit from nine digits to three, and the 3 is taken out of the mask here.
      if (e.what == field::fraction && mi_ < m_.size() && m_[mi_] >= '1' && m_[mi_] <= '9') width = m_[mi_++] - '0';
      return apply(e.what, width);
    }
    throw ora_error(1821);
  }

  // Quoted text must stand in the value at this place, in either case. Unlike an element, it is
  // not passed over when the value has ended.
  void literal() {
    std::size_t end = m_.find('"', mi_ + 1);
    if (end == std::string::npos) throw ora_error(1821);
    std::size_t n = end - mi_ - 1;
    if (ascii_upper(v_.substr(vi_, n)) != m_.substr(mi_ + 1, n)) throw ora_error(1861);
    vi_ += n;
    mi_ = end + 1;
  }

  bool value_ended() const { return vi_ >= v_.size(); }

  // Reads one to `width` digits after any blanks, so 5 fits DD as well as 05. The limit is what
  // splits 20240115 under YYYYMMDD.
  int number(int width, int* digits_read = nullptr) {
    while (vi_ < v_.size() && v_[vi_] == ' ') ++vi_;
    int n = 0, count = 0;
    while (count < width && vi_ < v_.size() && is_digit(v_[vi_])) n = n * 10 + (v_[vi_++] - '0'), ++count;
    if (count == 0) throw ora_error(1858);
    if (digits_read) *digits_read = count;
    return n;
  }

  void apply(field what, int width) {
    // A value may be shorter than its mask: elements past its end leave their fields as they were,
    // so 2024-01-15 can be read with a mask that goes on to HH24:MI:SS.
    if (value_ended()) return;
    switch (what) {
      case field::year4: r_.year = number(width); break;
      case field::year2: r_.year = r_.year / 100 * 100 + number(width); break;
      case field::rr: rr_year(); break;
      case field::month: r_.month = number(width); break;
      case field::month_name: r_.month = month_by_name(false); break;
      case field::month_abbr: r_.month = month_by_name(true); break;
      case field::day: r_.day = number(width); break;
      case field::hour24: r_.hour = number(width); break;
      case field::hour12:
        r_.hour = number(width);
        twelve_ = true;
        break;
      case field::minute: r_.minute = number(width); break;
      case field::second: r_.second = number(width); break;
      case field::fraction: fraction(width); break;
      case field::meridian: meridian(); break;
    }
  }

  // Three or four digits are the year itself. With fewer, the half of the century decides: in
  // 2026, 24 gives 2024 and 75 gives 1975; in 2060, 24 gives 2124 and 75 gives 2075.
  void rr_year() {
    int digits = 0;
    int n = number(4, &digits);
    if (digits > 2) {
      r_.year = n;
      return;
    }
    int century = r_.year / 100 * 100, current = r_.year % 100;
    if (current < 50) r_.year = n < 50 ? century + n : century - 100 + n;
    else r_.year = n < 50 ? century + 100 + n : century + n;
  }

  // MONTH needs the full name; MON takes just the first three letters, which differ for all twelve
  // months.
  int month_by_name(bool abbreviated) {
    std::string rest = ascii_upper(v_.substr(vi_));
    for (int i = 0; i < 12; ++i) {
      std::string_view name(month_names[static_cast<std::size_t>(i)]);
      if (abbreviated) name = name.substr(0, 3);
      if (rest.compare(0, name.size(), name) == 0) {
        vi_ += name.size();
        return i + 1;
      }
    }
    throw ora_error(1843);
  }

  void fraction(int width) {
    int digits = 0;
    int n = number(width, &digits);
    // Scales to nanoseconds by the digits read: 25 gets seven more zeros and becomes 250000000.
    // Nine digits at most still fit an int.
    for (int k = digits; k < 9; ++k) n *= 10;
    r_.nanosecond = static_cast<std::uint32_t>(n);
  }

  void meridian() {
    std::string rest = ascii_upper(v_.substr(vi_, 4));
    bool pm = rest.rfind("PM", 0) == 0 || rest.rfind("P.M.", 0) == 0;
    bool am = rest.rfind("AM", 0) == 0 || rest.rfind("A.M.", 0) == 0;
    if (!pm && !am) throw ora_error(1861);
    // The prefix tests above ensure that the four or two characters skipped here exist.
    vi_ += rest[1] == '.' ? 4 : 2;
    pm_ = pm;
    twelve_ = true;
  }

  // The 12-hour conversion waits until the mask is done, as AM or PM may stand before the hour. 12
  // AM becomes 0, 12 PM stays 12 and 3 PM becomes 15; with neither given, 12 becomes 0.
  void finish() {
    if (twelve_) {
      if (r_.hour < 1 || r_.hour > 12) throw ora_error(1849);
      r_.hour = r_.hour % 12 + (pm_ ? 12 : 0);
    }
    check_date_time(r_);
  }

  std::string_view v_;
  std::string m_;
  std::size_t vi_ = 0, mi_ = 0;
  date_time r_;
  bool twelve_ = false, pm_ = false;
};

}  // namespace

namespace {

// The writer's own form, "YYYY-MM-DD HH24:MI:SS" with or without ".FF9",
// read by position; nothing when the text or a field is out of the plain
// form (the mask reader then says what is wrong).
std::optional<date_time> read_plain(std::string_view value, bool fraction) {
  // A d stands for a digit, any other character for itself; the first 19 characters are the form
  // without a fraction.
  constexpr std::string_view form = "dddd-dd-dd dd:dd:dd.ddddddddd";
  const std::size_t length = fraction ? form.size() : 19;
  if (value.size() != length) return std::nullopt;
  for (std::size_t i = 0; i < length; ++i)
    if (form[i] == 'd' ? !is_digit(value[i]) : value[i] != form[i]) return std::nullopt;
  auto number = [&](std::size_t at, std::size_t width) {
    int n = 0;
    for (std::size_t i = at; i < at + width; ++i) n = n * 10 + (value[i] - '0');
    return n;
  };
  date_time r;
  r.year = number(0, 4), r.month = number(5, 2), r.day = number(8, 2);
  r.hour = number(11, 2), r.minute = number(14, 2), r.second = number(17, 2);
  r.nanosecond = fraction ? static_cast<std::uint32_t>(number(20, 9)) : 0;
  // The month is tested before days_in_month is asked about it. Month 13 returns nothing here, and
  // the mask reader then raises ORA-01843.
  if (r.year < 1 || r.month < 1 || r.month > 12 || r.day < 1 || r.day > days_in_month(r.year, r.month) || r.hour > 23 ||
      r.minute > 59 || r.second > 59)
    return std::nullopt;
  return r;
}

}  // namespace

// Throws for the first field out of range, from year down to second. The day is tested after the
// month because its limit depends on it: 2023-02-29 fails with ORA-01847.
void check_date_time(const date_time& v) {
  if (v.year < 1 || v.year > 9999) throw ora_error(1841);
  if (v.month < 1 || v.month > 12) throw ora_error(1843);
  if (v.day < 1 || v.day > days_in_month(v.year, v.month)) throw ora_error(1847);
  if (v.hour < 0 || v.hour > 23) throw ora_error(1850);
  if (v.minute < 0 || v.minute > 59) throw ora_error(1851);
  if (v.second < 0 || v.second > 59) throw ora_error(1852);
}

// The bytes are checked before they are decoded, and a fault gets the same error number as in
// check_date_time.
date_time date_of_oracle_bytes(const unsigned char* b) {
  using oracle_datetime::date_fault;
  switch (oracle_datetime::check_date(b)) {
    case date_fault::none: break;
    case date_fault::year: throw ora_error(1841);
    case date_fault::month: throw ora_error(1843);
    case date_fault::day: throw ora_error(1847);
    case date_fault::hour: throw ora_error(1850);
    case date_fault::minute: throw ora_error(1851);
    case date_fault::second: throw ora_error(1852);
  }
  return oracle_datetime::date_of(b);
}

date_time parse_with_mask(std::string_view value, std::string_view mask) {
  // Every date and timestamp the writer writes as a literal is in this form.
  const bool plain = mask == "YYYY-MM-DD HH24:MI:SS";
  // The comparison is exact, so the same mask in lower case goes to mask_reader.
  if (plain || mask == "YYYY-MM-DD HH24:MI:SS.FF9")
    if (auto r = read_plain(value, !plain)) return *r;
  return mask_reader(value, mask).run();
}

// Takes a date alone, a date and time, or both with a fraction after the point.
std::optional<date_time> parse_stored(std::string_view text) {
  date_time d;
  int n = 0;
  char frac[16] = {0};
  // sscanf needs a terminating zero, which a string_view does not promise. The %n counts tell
  // where the next part starts.
  std::string s(text);
  int got = std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &d.year, &d.month, &d.day, &n);
  if (got != 3) return std::nullopt;
  if (static_cast<std::size_t>(n) == s.size()) return d;
  int m = 0;
  got = std::sscanf(s.c_str() + n, " %2d:%2d:%2d%n", &d.hour, &d.minute, &d.second, &m);
  if (got != 3) return std::nullopt;
  n += m;
  if (static_cast<std::size_t>(n) < s.size()) {
    if (std::sscanf(s.c_str() + n, ".%9[0-9]", frac) != 1) return std::nullopt;
    std::string f(frac);
    // Zeros on the right turn the digits into nanoseconds: .5 becomes 500000000.
    f.resize(9, '0');
    d.nanosecond = static_cast<std::uint32_t>(std::stoul(f));
  }
  return d;
}

std::string format_date(const date_time& v) {
  std::string out;
  format_date(v, out);
  return out;
}

void format_date(const date_time& v, std::string& out) {
  // Every stored date and timestamp passes here: written over `out` in one
  // append, its room kept.
  out.clear();
  date_text::append_date_time(out, v);
}

std::string format_timestamp(const date_time& v, int fraction_digits) {
  std::string out;
  format_timestamp(v, fraction_digits, out);
  return out;
}

void format_timestamp(const date_time& v, int fraction_digits, std::string& out) {
  out.clear();
  date_text::append_timestamp(out, v, fraction_digits);
}

}  // namespace engine

namespace engine {

std::string format_zone(int minutes) {
  std::string out;
  date_text::append_zone(out, minutes);
  return out;
}

std::optional<int> parse_zone(std::string_view zone) {
  if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') return std::nullopt;
  auto digit = [&](std::size_t i) { return zone[i] >= '0' && zone[i] <= '9'; };
  if (!digit(1) || !digit(2) || !digit(4) || !digit(5)) return std::nullopt;
  const int hours = (zone[1] - '0') * 10 + (zone[2] - '0');
  const int mins = (zone[4] - '0') * 10 + (zone[5] - '0');
  if (mins > 59) return std::nullopt;
  // The sign covers the minutes as well: -05:30 is -330. The range ends at -12:59 (-779) and
  // +14:00 (840), so +14:01 is refused.
  const int total = (zone[0] == '-' ? -1 : 1) * (hours * 60 + mins);
  if (total < -(12 * 60 + 59) || total > 14 * 60) return std::nullopt;
  return total;
}

// Cuts at the last blank: "2024-01-15 10:00:00 +02:00" gives "2024-01-15 10:00:00" and 120.
// Without a zone the last piece is 10:00:00, which parse_zone refuses for its length, so the
// result is empty.
std::optional<std::pair<std::string, int>> split_zone(std::string_view text) {
  const std::size_t blank = text.find_last_of(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const std::optional<int> zone = parse_zone(text.substr(blank + 1));
  if (!zone) return std::nullopt;
  std::string_view rest = text.substr(0, blank);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  return std::make_pair(std::string(rest), *zone);
}

}  // namespace engine
