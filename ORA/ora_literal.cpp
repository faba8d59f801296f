/*
 * Turns field values into the text that stands for them inside SQL statements. Text is escaped in
 * quoted_literal, which clob_literal calls for each of its pieces; numbers, hex and GUIDs are
 * checked character by character before they are let through. Rejected input comes back in two
 * ways: number_literal and hex_literal give the SQL literal '', while date_literal and
 * guid_literal give an empty string, which is no SQL at all and which the caller must test for.
 * Date and timestamp values share the masks of the header, so text and mask have to change
 * together.
 */
#include "ORA/ora_literal.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "TK/ole_date.h"
#include "TK/ole_var.h"
#include "TK/tk_log.h"
#include "port/ole/date_text.h"

namespace {

bool is_digit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }

bool is_hex_digit(char16_t ch) { return is_digit(ch) || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F'); }

// Digits from `i`; returns how many.
size_t skip_digits(const std::u16string& text, size_t& i) {
  const size_t start = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  return i - start;
}

// The whole text must be consumed, so trailing characters reject it. "-1.5e3", ".5" and "5." pass;
// "", ".", "1e" and "1 2" do not.
bool is_plain_number(const std::u16string& text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
  size_t digits = skip_digits(text, i);
  // The increment steps over the point before the digits after it are counted; one digit on either
  // side is enough.
  if (i < text.size() && text[i] == u'.') digits += skip_digits(text, ++i);
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
    if (skip_digits(text, i) == 0) return false;
  }
  return i == text.size();
}

std::u16string time_literal(const ole_date& date) {
  std::u16string time = date.to_wstring(true);
  const std::u16string null_date = u"0000-00-00 ";
  // A bare time may come with a zero date in front, which the time-only masks below have no place
  // for: "0000-00-00 12:30:00" becomes "12:30:00".
  if (time.rfind(null_date, 0) == 0) {
    tk_trace(2, "Null date has been found");
    time.erase(0, null_date.size());
  }
  if (date.get_systemtime().wMilliseconds != 0) return u"to_timestamp('" + time + u"', 'HH24:MI:SS.FF3')";
  return u"to_date('" + time + u"', 'HH24-MI-SS')";
}

}  // namespace

std::u16string quoted_literal(const std::u16string& text, bool national) {
  const std::u16string open = national ? u"N'" : u"'";
  std::u16string out;
  std::u16string piece = open;
  // `piece` already starts with its opening quote, so its length cannot tell whether it holds
  // text. Without this flag a leading NUL would put an empty '' before CHR(0).
  bool piece_open = false;  // a quoted piece has begun
  auto close_piece = [&] {
    if (!piece_open) return;
    if (!out.empty()) out += u" || ";
    out += piece + u"'";
    piece = open;
    piece_open = false;
  };
  for (char16_t ch : text) {
    if (ch == u'\0') {
      close_piece();
      if (!out.empty()) out += u" || ";
      out += u"CHR(0)";
      continue;
    }
    piece_open = true;
    piece += ch;
    if (ch == u'\'') piece += u'\'';
  }
  close_piece();
  // Only an empty text leaves `out` empty; it still needs a pair of quotes to be valid SQL.
  return out.empty() ? open + u"'" : out;
}

// The enclosing quotes are not counted. For one quote and one Cyrillic letter the result is 2 + 2
// = 4 plain and 2 + 5 = 7 national. The national test comes before the UTF-8 ranges, so a
// surrogate pair counts 10 there and 4 in a plain literal.
std::size_t literal_bytes(const std::u16string& text, bool national) {
  std::size_t bytes = 0;
  for (char16_t ch : text) {
    if (ch == u'\'') bytes += 2;
    else if (ch < 0x80) bytes += 1;
    else if (national) bytes += 5;
    else if (ch < 0x800) bytes += 2;
    else if (ch >= 0xD800 && ch <= 0xDFFF) bytes += 2;  // four for the pair
    else bytes += 3;
  }
  return bytes;
}

std::u16string clob_literal(const std::u16string& text) {
  // 1000 UTF-16 units are at most 4000 UTF-8 bytes.
  constexpr std::size_t piece_units = 1000;
  // The loop would not run for an empty text and would leave a gap in the statement.
  if (text.empty()) return u"TO_CLOB('')";
  std::u16string out;
  for (std::size_t at = 0; at < text.size();) {
    // 2500 units give pieces of 1000, 1000 and 500. If unit 999 is a high surrogate, the first
    // piece ends before it and the second starts with it. Only a full piece is shortened, so the
    // loop always moves on.
    std::size_t end = std::min(text.size(), at + piece_units);
    // A surrogate pair stays in one piece.
    if (end < text.size() && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF) --end;
    if (!out.empty()) out += u" || ";
    out += u"TO_CLOB(" + quoted_literal(text.substr(at, end - at)) + u")";
    at = end;
  }
  return out;
}

std::u16string shortest_number_literal(double value, bool single) {
  char buf[64];
  // Narrowing to float first keeps the text short: 0.1f gives 0.1, while the same value as a
  // double gives 0.10000000149011612. to_chars ignores the locale, so the separator is always a
  // point.
  auto [end, ec] = single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(value))
                          : std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return u"''";
  return std::u16string(buf, end);
}

std::u16string binary_floating_literal(double value, bool single) {
  const std::u16string name = single ? u"BINARY_FLOAT" : u"BINARY_DOUBLE";
  // NaN and infinity must be caught before to_chars, which would write them as "nan" and "inf",
  // words that are no Oracle literals.
  if (std::isnan(value)) return name + u"_NAN";
  if (std::isinf(value)) return (value < 0 ? u"-" : u"") + name + u"_INFINITY";
  std::u16string digits = shortest_number_literal(value, single);
  return digits + (single ? u"f" : u"d");
}

namespace {

// The writer's literals keep their length whatever a field holds.
constexpr date_text::overflow literal_fields = date_text::overflow::wrap;

// Copies char by char, which is right for ASCII only; digits, signs and separators need no more.
std::u16string widened(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

std::u16string date_time_text(const date_time& when) {
  std::string text;
  date_text::append_date_time(text, when, literal_fields);
  return widened(text);
}

std::u16string zone_offset_text(int minutes) {
  std::string text;
  date_text::append_zone(text, minutes, literal_fields);
  return widened(text);
}

std::u16string timestamp_text(const date_time& when, std::optional<int> zone_minutes) {
  std::string text;
  date_text::append_timestamp(text, when, literal_fraction_digits, literal_fields);
  if (zone_minutes) {
    text += ' ';
    date_text::append_zone(text, *zone_minutes, literal_fields);
  }
  return widened(text);
}

std::u16string date_value_literal(const date_time& when) {
  return u"to_date('" + date_time_text(when) + u"', '" + date_mask + u"')";
}

std::u16string timestamp_value_literal(const date_time& when, std::optional<int> zone_minutes) {
  const std::u16string text = timestamp_text(when, zone_minutes);
  // The same test on `zone_minutes` decides here and in timestamp_text, so a text with an offset
  // meets the mask that has TZH:TZM.
  if (!zone_minutes) return u"TO_TIMESTAMP('" + text + u"', '" + timestamp_mask + u"')";
  return u"TO_TIMESTAMP_TZ('" + text + u"', '" + timestamp_tz_mask + u"')";
}

bool is_numeric_literal_type(VARTYPE type) {
  switch (type) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DECIMAL:
    case VT_BOOL: return true;
    default: return false;
  }
}

std::u16string number_literal(const std::u16string& text) { return is_plain_number(text) ? text : u"''"; }

std::u16string date_literal(const std::u16string& text) {
  const ole_date date(text);
  if (!date.is_valid()) return {};
  switch (date.get_kind()) {
    case ole_date::time_only: return time_literal(date);
    case ole_date::date_only: return u"to_date('" + date.to_wstring(true) + u"', 'YYYY-MM-DD')";
    default:
      // An Oracle DATE has no fraction of a second, so a value with milliseconds has to go through
      // to_timestamp.
      if (date.get_systemtime().wMilliseconds != 0)
        return u"to_timestamp('" + date.to_wstring(true) + u"', 'YYYY-MM-DD HH24:MI:SS.FF3')";
      return u"to_date('" + date.to_wstring(false) + u"', 'YYYY-MM-DD HH24:MI:SS')";
  }
}

std::u16string hex_literal(const std::u16string& text) {
  // The length test comes first because the lines below read text[1]. "0x1A2B" becomes '1A2B';
  // "0x" alone has no digits and gives ''.
  if (text.size() < 2 || !is_digit(text[0])) return u"''";
  const bool hex = text[1] == u'x' || text[1] == u'X';
  if (hex && text[0] != u'0') return u"''";
  if (!hex && !is_digit(text[1])) return u"''";
  for (size_t i = 2; i < text.size(); ++i)
    if (hex ? !is_hex_digit(text[i]) : !is_digit(text[i])) return u"''";
  if (text.size() == 2) return u"''";
  return u"'" + text.substr(2) + u"'";
}

std::u16string guid_literal(const std::string& text) {
  if (text.size() < 45) return {};
  if (text.find("guid") == std::string::npos && text.find("GUID") == std::string::npos) return {};
  const std::u16string digits = ole_guid_extractor(text).get_guid();
  // The length is checked before the substr calls below, which rely on 32 digits being there.
  if (digits.size() != 32) return {};
  for (char16_t ch : digits)
    if (!is_hex_digit(ch)) return {};  // not a GUID after all: the text stays text
  tk_trace(1, "FIELD IS A GUID!");
  // The three leading fields are stored little-endian: their bytes reversed.
  static constexpr int order[] = {6, 4, 2, 0, 10, 8, 14, 12};
  // 00112233-4455-6677-8899-AABBCCDDEEFF becomes 33221100 5544 7766 8899AABBCCDDEEFF, without the
  // spaces: `order` holds the digit offsets of the first eight bytes, and the last eight are
  // copied as they stand.
  std::u16string out = u"HEXTORAW('";
  for (int start : order) out += digits.substr(start, 2);
  out += digits.substr(16);
  return out + u"')";
}
