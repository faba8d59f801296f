/*
 * One value of varying type is built, refilled, copied, parsed from text, printed, read by exact
 * type and compared here. The tag value.vt tells which member holds the content; 64-bit integers
 * are read from i8_value and ui8_value, and dates from date_value with an optional zone_minutes,
 * so these side fields must change together with the tag. Long text or bytes may stay in a shared
 * spill file, which load_spill() brings into memory at first use, so code that reads bstrVal or
 * parray calls it first. from_string() parses for a requested type and hands the result to a
 * constructor. Text it cannot use ends in an ole_type_exception or an empty variant, depending on
 * the type.
 */
#include "TK/ole_var.h"

#include <charconv>
#include <cstring>
#include <limits>

#include "TK/ole_date.h"
#include "TK/tk_log.h"
#include "port/ole/date_text.h"
#include "port/sys/spill_file.h"

namespace {

// Bytes past this count are left out of the text without a mark, so the longest result is 2 + 2 *
// 10000000 = 20000002 characters.
constexpr std::size_t kMaxHexBytes = 10000000;  // to_string of a byte array

// Compares with fixed characters, so the answer does not depend on the C locale, and bytes of 0x80
// and above, negative where char is signed, are simply not blank.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The result points into the caller's buffer and lives no longer than it does. Text of blanks
// alone gives an empty view.
std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// A comma is taken as the decimal sign, since the callers then parse with US English rules: "1,5"
// becomes "1.5", and "1,234" becomes 1.234, not a thousand and more.
std::string replace_commas(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c == ',') c = '.';
  return r;
}

// Integer text as atoi/"%u"/"%I64d" read it, bounded: blanks, an
// optional sign, digits, optionally a '.' and digits (the fraction dropped,
// as atoi does), blanks. Throws ole_type_exception for any other text and for
// a value outside [lo, hi].
template <class T>
T parse_integer(std::string_view text) {
  // Blanks are dropped only at the two ends. "- 5" is refused, because from_chars skips no blanks,
  // and "+-5" is refused too, because from_chars reads no sign into an unsigned type.
  std::string_view s = trim(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  const auto dot = s.find('.');
  // Without a '.', dot is npos and substr takes the entire text as the whole part.
  std::string_view whole = s.substr(0, dot);
  if (dot != std::string_view::npos) {
    const std::string_view frac = s.substr(dot + 1);
    // The fraction does not count but must still be digits: "12.9" and "12." both give 12, "12.x"
    // throws.
    for (char c : frac)
      if (c < '0' || c > '9') throw ole_type_exception();
  }
  // Catches a lone sign, blanks alone and ".5", which has no digits before the point.
  if (whole.empty()) throw ole_type_exception();
  // The magnitude is read unsigned and apart from its sign, so one path serves the lowest int64 as
  // well as the highest uint64.
  std::uint64_t mag = 0;
  const auto r = std::from_chars(whole.data(), whole.data() + whole.size(), mag);
  if (r.ec == std::errc::result_out_of_range) {
    tk_trace(2, "ole_variant::from_string: '{}' overflows its type", text);
    throw ole_type_exception();
  }
  // from_chars stops at the first character it cannot use, so the end pointer must be checked too;
  // otherwise "12a" would pass as 12.
  if (r.ec != std::errc() || r.ptr != whole.data() + whole.size()) throw ole_type_exception();
  using L = std::numeric_limits<T>;
  // 128 bits hold both -2^63 and 2^64-1, so this one range test works for each T. For int8, "-128"
  // gives mag 128 and v -128, which passes, while "128" is above 127 and throws. "-0" is accepted
  // for unsigned types as 0.
  const __int128 v = negative ? -static_cast<__int128>(mag) : static_cast<__int128>(mag);
  if (v < static_cast<__int128>(L::min()) || v > static_cast<__int128>(L::max())) {
    tk_trace(2, "ole_variant::from_string: '{}' overflows its type", text);
    throw ole_type_exception();
  }
  return static_cast<T>(v);
}

// Gives -1 for a character that is no hexadecimal digit; callers test for a negative result before
// using it.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only a is lowered, so b must be given in lower case. Letters outside ASCII are compared as they
// are.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] + 32) : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

ole_type_exception::ole_type_exception()
    : tk_exception("The operating type is not supported yet", tk_level::ends_operation) {}

// --- construction -----------------------------------------------------------

void ole_variant::initialize() {
  // Constructors call this before they set tag and content. For a value already in use, clear() is
  // the counterpart, which also lets go of a spill file.
  tk_trace(1, "ole_variant::initialize");
  VariantInit(&value);
  i8_value = 0;
  ui8_value = 0;
  date_value = date_time{};
  zone_minutes.reset();
}

ole_variant::ole_variant() { initialize(); }

ole_variant::ole_variant(bool v) {
  initialize();
  tk_trace(1, "ole_variant::ctor from bool({})", v);
  value.vt = VT_BOOL;
  value.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
}

// Plain char is a type of its own in C++. Going through signed char gives the same VT_I1 number
// whether the platform's char is signed or not: byte 0xFF is -1.
ole_variant::ole_variant(char v) : ole_variant(static_cast<signed char>(v)) {}

ole_variant::ole_variant(signed char v) {
  initialize();
  tk_trace(1, "ole_variant::ctor from char({})", static_cast<int>(v));
  value.vt = VT_I1;
  value.cVal = v;
}

ole_variant::ole_variant(unsigned char v) {
  initialize();
  tk_trace(1, "ole_variant::ctor from unsigned char({})", static_cast<unsigned>(v));
  value.vt = VT_UI1;
  value.bVal = v;
}

ole_variant::ole_variant(short v) {
  initialize();
  tk_trace(1, "ole_variant::ctor from short({})", v);
  value.vt = VT_I2;
  value.iVal = v;
}

ole_variant::ole_variant(unsigned short v) {
  initialize();
  tk_trace(1, "ole_variant::ctor from unsigned short({})", v);
  value.vt = VT_UI2;
  value.uiVal = v;
}

ole_variant::ole_variant(int v) {
  initialize();
  tk_trace(1, "ole_variant::ctor from int({})", v);
  value.vt = VT_I4;
  value.lVal = v;
}

ole_variant::ole_variant(unsigned int v) {
  initialize();
  tk_trace(1, "ole_variant::ctor from unsigned int({})", v);
  value.vt = VT_UI4;
  value.ulVal = v;
}

// long is distinct from int and long long, and its size varies by platform. Widening it makes the
// tag VT_I8 in either case, even where long has 32 bits.
ole_variant::ole_variant(long v) : ole_variant(static_cast<long long>(v)) {}
ole_variant::ole_variant(unsigned long v) : ole_variant(static_cast<unsigned long long>(v)) {}

ole_variant::ole_variant(long long v) {
  initialize();
  tk_trace(1, "ole_variant::ctor(hyper, {})", v);
  value.vt = VT_I8;
  value.llVal = v;
  // The number must be stored twice: to_string(), get_i8(), to_double() and the comparisons read
  // i8_value, not llVal.
  i8_value = v;
}

ole_variant::ole_variant(unsigned long long v) {
  initialize();
  tk_trace(1, "ole_variant::ctor(uhyper, {})", v);
  value.vt = VT_UI8;
  value.ullVal = v;
  ui8_value = v;
}

ole_variant::ole_variant(float v) {
  initialize();
  tk_trace(1, "ole_variant::ctor from float({})", v);
  value.vt = VT_R4;
  value.fltVal = v;
}

ole_variant::ole_variant(double v) {
  initialize();
  tk_trace(1, "ole_variant::ctor from double({})", v);
  value.vt = VT_R8;
  value.dblVal = v;
}

ole_variant::ole_variant(const CY& v) {
  initialize();
  tk_trace(1, "Construct ole_variant from CY");
  value.vt = VT_CY;
  value.cyVal = v;
}

ole_variant::ole_variant(const DECIMAL& v) {
  initialize();
  tk_trace(1, "Construct ole_variant from DECIMAL");
  value.vt = VT_DECIMAL;
  value.decVal = v;
}

// A null pointer becomes empty text, tagged VT_BSTR, and not an empty or null variant. The text
// ends at the first zero character.
ole_variant::ole_variant(const char16_t* text) {
  initialize();
  tk_trace(1, "ole_variant::ctor from BSTR");
  attach_wstring(text != nullptr ? std::u16string_view(text) : std::u16string_view());
}

ole_variant::ole_variant(const char* text) {
  initialize();
  attach_string(text != nullptr ? std::string_view(text) : std::string_view());
}

ole_variant::ole_variant(const std::string& text) {
  initialize();
  attach_string(text);
}

ole_variant::ole_variant(const std::u16string& text) {
  initialize();
  attach_wstring(text);
}

ole_variant::ole_variant(const SYSTEMTIME& st) {
  initialize();
  tk_trace(1, "ole_variant::ctor from SYSTEMTIME");
  fill_date(date_time_of(st));
}

ole_variant::ole_variant(std::size_t size, const unsigned char* bytes) {
  initialize();
  attach_binary(size, bytes);
}

ole_variant::ole_variant(const std::vector<std::uint8_t>& bytes) {
  initialize();
  attach_binary(bytes);
}

ole_variant::ole_variant(const ole_variant& o) {
  initialize();
  tk_trace(1, "src.vt={}", o.value.vt);
  copy_from(o);
}

ole_variant::ole_variant(ole_variant&& o) noexcept
    : i8_value(o.i8_value),
      ui8_value(o.ui8_value),
      date_value(o.date_value),
      zone_minutes(o.zone_minutes),
      value(std::move(o.value)),
      spill_(std::move(o.spill_)),
      spill_loaded_(o.spill_loaded_) {
  // The source gives up its buffers, so its tag must go too; a source still tagged as text or
  // bytes would claim content it no longer has.
  VariantClear(&o.value);
  o.spill_loaded_ = false;
  o.i8_value = 0;
  o.ui8_value = 0;
}

ole_variant::~ole_variant() { VariantClear(&value); }

void ole_variant::copy_from(const ole_variant& o) {
  if (o.value.vt == VT_DATE) tk_trace(1, "Special processing for VT_DATE");
  if (o.value.vt == VT_I8 || o.value.vt == VT_UI8) tk_trace(1, "Special processing for VT_(U)I8 type");
  VariantCopy(&value, &o.value);
  date_value = o.date_value;
  zone_minutes = o.zone_minutes;
  i8_value = o.i8_value;
  ui8_value = o.ui8_value;
  // Copies share the spill file, not memory: if the source was not loaded yet, each copy reads the
  // file for itself when first needed.
  spill_ = o.spill_;
  // Must travel with the content. If the source was loaded, VariantCopy has already brought the
  // buffer over and the file need not be read again.
  spill_loaded_ = o.spill_loaded_;
}

ole_variant& ole_variant::operator=(const ole_variant& o) {
  if (this != &o) copy_from(o);
  return *this;
}

ole_variant& ole_variant::operator=(ole_variant&& o) noexcept {
  // Moving an object onto itself must do nothing, because VariantClear(&o.value) below would
  // otherwise wipe the value just kept.
  if (this != &o) {
    value = std::move(o.value);
    date_value = o.date_value;
    zone_minutes = o.zone_minutes;
    i8_value = o.i8_value;
    ui8_value = o.ui8_value;
    spill_ = std::move(o.spill_);
    spill_loaded_ = o.spill_loaded_;
    VariantClear(&o.value);
    o.i8_value = 0;
    o.ui8_value = 0;
    o.spill_loaded_ = false;
  }
  return *this;
}

ole_variant& ole_variant::operator=(const std::vector<std::uint8_t>& bytes) {
  attach_binary(bytes);
  return *this;
}

ole_variant& ole_variant::operator=(const std::string& text) {
  attach_string(text);
  return *this;
}

ole_variant& ole_variant::operator=(const std::u16string& text) {
  attach_wstring(text);
  return *this;
}

// VT_NULL is not the same as the default VT_EMPTY: operator== tells the two apart, while
// to_string() gives "" and to_double() gives 0 for both.
ole_variant ole_variant::make_null() {
  ole_variant v;
  v.value.vt = VT_NULL;
  return v;
}

ole_variant ole_variant::make_timestamp(const date_time& when, std::optional<int> zone) {
  ole_variant v;
  v.set_timestamp(when, zone);
  return v;
}

ole_variant ole_variant::make_timestamp(const SYSTEMTIME& st, std::uint32_t fraction, std::optional<int> zone) {
  ole_variant v;
  v.set_timestamp(st, fraction, zone);
  return v;
}

ole_variant ole_variant::from_date_number(DATE d) {
  const std::optional<date_time> when = date_time_of_ole_date(d);
  // A number with no matching date gives an empty variant, not an exception.
  if (!when) return ole_variant();
  ole_variant v;
  v.fill_date(*when);
  // fill_date() has computed a DATE back from the calendar fields. The caller's number replaces
  // it, so get_date() returns exactly d without a rounding difference.
  v.value.date = d;
  return v;
}

void ole_variant::clear() {
  VariantClear(&value);
  // The file must go with the old value. Left in place with the loaded flag off, it would make the
  // next to_string() read the file over whatever was stored since.
  spill_.reset();
  spill_loaded_ = false;
  i8_value = 0;
  ui8_value = 0;
  date_value = date_time{};
  zone_minutes.reset();
}

// --- spilled values ----------------------------------------------------------

void ole_variant::set_spilled(VARTYPE vt, std::shared_ptr<const port::spill_file> file) {
  // load_spill() knows just two targets, bstrVal for text and parray for bytes. Other tags and a
  // null file are refused before the current value is touched.
  if (!file || (vt != VT_ARRAY_UI1 && vt != VT_BSTR)) throw tk_mail_assertion("ole_var", 930);
  reset_keeping_buffers();
  value.vt = vt;
  spill_ = std::move(file);
}

// Const so that readers can call it, yet the first call fills the content and sets spill_loaded_;
// a first read through a const object is therefore a write. The caller must have checked that
// spill_ is set.
void ole_variant::load_spill() const {
  if (spill_loaded_) return;
  tk_trace(1, "A spilled value of {} bytes is read into memory", spill_->size());
  std::string bytes(static_cast<std::size_t>(spill_->size()), '\0');
  // Cut to the count read_at reports, so that a short read does not leave the zero filling at the
  // end of the value.
  bytes.resize(spill_->read_at(0, bytes.data(), bytes.size()));
  // Text is kept in the file as UTF-8 and must be converted as a whole; bytes are taken over
  // unchanged.
  if (value.vt == VT_BSTR) value.bstrVal = ole_utf8_to_utf16(bytes);
  else value.parray.assign(bytes.begin(), bytes.end());
  // Set last: if reading or converting throws, the flag stays off and the next access tries again.
  spill_loaded_ = true;
}

// --- refilling in place ------------------------------------------------------

void ole_variant::not_an_integer_type() { throw tk_mail_assertion("ole_var", 905); }

void ole_variant::set_bytes(const unsigned char* bytes, std::size_t n) {
  // A null pointer is fine with n == 0 and gives an empty byte array, which is still tagged
  // VT_ARRAY_UI1.
  if (bytes == nullptr && n > 0) throw tk_mail_assertion("ole_var", 829);
  reset_keeping_buffers();
  value.vt = VT_ARRAY_UI1;
  value.parray.assign(bytes, bytes + n);
}

void ole_variant::set_timestamp(const date_time& when, std::optional<int> zone) {
  // The fraction must stay below one full second. Checking before the reset leaves the old value
  // intact when this throws.
  if (when.nanosecond >= nanoseconds_per_second) throw tk_mail_assertion("ole_var", 240);
  reset_keeping_buffers();
  fill_date(when);
  // fill_date() does not touch the zone, so it is stored separately, in minutes. A zone of 0 is a
  // zone, different from having none.
  if (zone) zone_minutes = static_cast<std::int16_t>(*zone);
}

void ole_variant::set_timestamp(const SYSTEMTIME& st, std::uint32_t fraction, std::optional<int> zone) {
  date_time when = date_time_of(st);
  // The fraction counts nanoseconds and replaces the SYSTEMTIME's milliseconds instead of adding
  // to them: 250 ms with fraction 7 ends as 7 ns.
  when.nanosecond = fraction;
  set_timestamp(when, zone);
}

// date_value is the full value, used for printing and comparing; value.date is derived from it.
// Leaves zone_minutes alone, so callers deal with the zone.
void ole_variant::fill_date(const date_time& when) {
  value.vt = VT_DATE;
  date_value = when;
  const std::optional<DATE> d = ole_date_of(when);
  if (!d) tk_trace(2, "Failed to convert SYSTEMTIME->VARIANT");
  // A date that has no DATE number is kept in date_value and still prints and compares by it;
  // get_date() then returns 0.
  value.date = d.value_or(0);
}

// --- bytes and text ---------------------------------------------------------

void ole_variant::allocate_safe_array(std::size_t size) {
  drop_spill();
  if (value.vt == VT_ARRAY_UI1) {
    tk_trace(1, "Redimension array");
    // Resizing keeps the leading bytes already there and zeroes only added ones. A value of
    // another type takes the path below and starts as all zeros.
    if (value.parray.size() != size) value.parray.resize(size, 0);
    return;
  }
  clear();
  value.vt = VT_ARRAY_UI1;
  value.parray.assign(size, 0);
}

void ole_variant::attach_binary(std::size_t size, const unsigned char* bytes) {
  if (bytes == nullptr && size > 0) throw tk_mail_assertion("ole_var", 829);
  allocate_safe_array(size);
  // memcpy must not be given a null pointer even for zero bytes, and an empty source may well have
  // one.
  if (size > 0) std::memcpy(value.parray.data(), bytes, size);
}

void ole_variant::attach_binary(const std::vector<std::uint8_t>& bytes) { attach_binary(bytes.size(), bytes.data()); }

void ole_variant::attach_string(std::string_view text) {
  drop_spill();
  // A change of type needs clear() so that no date, 64-bit number or byte content stays behind.
  // Text over text just overwrites bstrVal.
  if (value.vt != VT_BSTR) clear();
  tk_trace(1, "=== RIGHT BEFORE A2W_EX ===");
  value.vt = VT_BSTR;
  value.bstrVal = ole_utf8_to_utf16(text);
}

void ole_variant::attach_wstring(std::u16string_view text) {
  drop_spill();
  if (value.vt != VT_BSTR) clear();
  tk_trace(1, "=== RIGHT BEFORE SysAllocStringLen ===");
  value.vt = VT_BSTR;
  // The view's length counts, so zero characters inside the text are kept.
  value.bstrVal.assign(text);
}

// --- text forms -------------------------------------------------------------

std::string ole_variant::to_string() const {
  if (spill_) load_spill();
  tk_trace(1, "ole_variant::to_string (vt={:08X})", value.vt);
  switch (value.vt) {
    case VT_I2: return fmt::format("{}", value.iVal);
    // The cast makes the output a number and not a character: 65 prints as "65", not "A".
    case VT_I1: return fmt::format("{}", static_cast<int>(value.cVal));
    case VT_I4: return fmt::format("{}", value.lVal);
    case VT_UI1: return fmt::format("{}", static_cast<unsigned>(value.bVal));
    case VT_UI2: return fmt::format("{}", value.uiVal);
    case VT_UI4: return fmt::format("{}", value.ulVal);
    case VT_UINT: return fmt::format("{}", value.uintVal);
    case VT_I8: return fmt::format("{}", i8_value);
    case VT_UI8: return fmt::format("{}", ui8_value);
    case VT_R4: return format_exponent(static_cast<double>(value.fltVal), 6);
    case VT_R8: return format_exponent(value.dblVal, 16);
    case VT_CY: tk_trace(1, "Converting VT_CY"); return cy_to_string(value.cyVal);
    case VT_DECIMAL: tk_trace(1, "Converting VT_DECIMAL"); return value.decVal.to_string();
    case VT_DATE:
      tk_trace(1, "Converting VT_DATE");
      {
        // A fraction finer than milliseconds is printed to its last digit.
        const date_time& t = date_value;
        std::string text;
        // SYSTEMTIME holds nothing finer than milliseconds, so only whole ones may go through
        // ole_date. 120000000 ns leaves no remainder and goes there, where a value at midnight
        // prints as a date alone; 123456700 ns leaves 456700 and is printed from date_value
        // directly.
        if (t.nanosecond % 1'000'000u == 0) {
          text = ole_date(systemtime_of(t)).to_string(true);
        } else {
          date_text::append_date_time(text, t);
          date_text::append_trimmed_fraction(text, t.nanosecond);
        }
        // Tests whether a zone is present, not its value, so a zone of 0 minutes is printed.
        if (zone_minutes) {
          text += ' ';
          date_text::append_zone(text, *zone_minutes);
        }
        return text;
      }
    case VT_BSTR: return ole_utf16_to_utf8(value.bstrVal);
    // Only the exact VARIANT_TRUE, which is -1, counts as true; another nonzero boolVal prints
    // "0". get_bool() uses the same test.
    case VT_BOOL: tk_trace(1, "Mapping BOOL like ANSI!"); return value.boolVal == VARIANT_TRUE ? "1" : "0";
    case VT_ARRAY_UI1: {
      tk_trace(1, "Converting VT_ARRAY");
      // An empty array gives "", not a bare "0x".
      if (value.parray.empty()) return {};
      static constexpr char kHex[] = "0123456789ABCDEF";
      const std::size_t n = std::min(value.parray.size(), kMaxHexBytes);
      std::string s;
      s.reserve(2 + 2 * n);
      s += "0x";
      for (std::size_t i = 0; i < n; ++i) {
        // High half first: byte 0x3F gives 3, then 15, and so "3F".
        s += kHex[value.parray[i] >> 4];
        s += kHex[value.parray[i] & 0xF];
      }
      return s;
    }
    // Empty and null variants end here, so their text cannot be told from that of an empty string.
    default: return {};
  }
}

std::u16string ole_variant::to_wstring() const {
  if (spill_) load_spill();
  // Text is returned as held, without a detour through UTF-8.
  if (value.vt == VT_BSTR) return value.bstrVal;
  return ole_utf8_to_utf16(to_string());
}

// Accepts exactly the tags that to_double() can convert, with empty and null among them because
// they read as 0. Keep the two lists in step, since to_double() throws for a tag it lacks.
bool ole_variant::is_numeric_vartype(VARTYPE vt) {
  switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_BOOL:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DECIMAL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8: return true;
    default: return false;
  }
}

double ole_variant::to_double() const {
  switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL: return 0;
    case VT_I2:
    // A BOOL is read through iVal, the 16-bit member that overlaps boolVal in a VARIANT, so true
    // comes out as -1, not 1.
    case VT_BOOL: return value.iVal;
    case VT_I4: return value.lVal;
    case VT_R4: return value.fltVal;
    case VT_R8: return value.dblVal;
    case VT_CY: {
      double r = 0;
      const HRESULT hr = VarR8FromCy(value.cyVal, &r);
      tk_trace(1, "from CURRECY: res={}, hr={:08X}", r, static_cast<std::uint32_t>(hr));
      return SUCCEEDED(hr) ? r : 0;
    }
    case VT_DECIMAL: {
      double r = 0;
      const HRESULT hr = VarR8FromDec(&value.decVal, &r);
      tk_trace(1, "from DECIMAL: res={}, hr={:08X}", r, static_cast<std::uint32_t>(hr));
      return SUCCEEDED(hr) ? r : 0;
    }
    case VT_I1: return value.cVal;
    case VT_UI1: return value.bVal;
    case VT_UI2: return value.uiVal;
    case VT_UI4: return value.ulVal;
    // A double has 53 bits of precision, so larger 64-bit integers may be rounded. compare()
    // avoids this when neither side is floating.
    case VT_I8: return static_cast<double>(i8_value);
    case VT_UI8: return static_cast<double>(ui8_value);
    // Text, dates and byte arrays are a caller's mistake here and raise an assertion, not an
    // ole_type_exception; ask is_numeric_vartype() first.
    default: throw tk_mail_assertion("ole_var", 612);
  }
}

// Hands out a pointer into this object, not a copy, so it is good only until the value changes or
// goes away. Another type or an empty array gives 0 and a null pointer instead of throwing. Pass
// null for data to learn just the size.
std::size_t ole_variant::get_bytes(const unsigned char** data) const {
  if (spill_) load_spill();
  if (value.vt != VT_ARRAY_UI1 || value.parray.empty()) {
    if (data != nullptr) *data = nullptr;
    return 0;
  }
  if (data != nullptr) *data = value.parray.data();
  return value.parray.size();
}

// --- text to value ----------------------------------------------------------

namespace {

ole_variant hex_to_bytes(std::string_view text) {
  if (text.empty()) {
    tk_trace(1, "Empty BLOB");
    return ole_variant();
  }
  // Checked before the prefix is removed, which is sound because "0x" has two characters and
  // leaves odd or even unchanged. It also guarantees that text[1] exists below. Odd length gives
  // an empty variant, while a bad digit throws.
  if (text.size() % 2 != 0) {
    tk_trace(2, "Incorrect BLOB (size is odd)");
    return ole_variant();
  }
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  tk_trace(1, "Got BLOB size: {}", text.size() / 2);
  // "0x" alone leaves no digits and gives an empty byte array, unlike empty text, which gives an
  // empty variant.
  std::vector<std::uint8_t> bytes(text.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int hi = hex_digit(text[2 * i]), lo = hex_digit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) {
      tk_trace(2, "Incorrect BLOB (not hexadecimal at byte {})", i);
      throw ole_type_exception();
    }
    // For "0x1AFF" the pairs are 1A and FF: 1 * 16 + 10 = 26 and 15 * 16 + 15 = 255.
    bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return ole_variant(bytes);
}

// Takes the four words in any case, or else a number, where nonzero is true: "0.0" is false, "-1"
// and "0.5" are true.
ole_variant bool_from_text(std::string_view text) {
  const std::string_view t = trim(text);
  if (equal_ignoring_case(t, "yes") || equal_ignoring_case(t, "true")) return ole_variant(true);
  if (equal_ignoring_case(t, "no") || equal_ignoring_case(t, "false")) return ole_variant(false);
  double d = 0;
  const HRESULT hr = VarR8FromStr(t, LOCALE_US_ENGLISH, 0, &d);
  // A number too large for a double is certainly not zero, so it counts as true instead of
  // failing.
  if (hr == DISP_E_OVERFLOW) return ole_variant(true);
  if (FAILED(hr)) throw ole_type_exception();
  return ole_variant(d != 0);
}

}  // namespace

ole_variant ole_variant::from_string(std::string_view text, VARTYPE vt) {
  tk_trace(1, "ole_variant::from_string('{}', 0x{:08X})", text, vt);
  // Empty text stands for no value in each type but VT_BSTR, where it is a value of its own.
  // Blanks alone do not count as empty: an integer type throws for them.
  if (text.empty() && vt != VT_BSTR) return ole_variant();
  switch (vt) {
    case VT_I2: return ole_variant(parse_integer<std::int16_t>(text));
    case VT_I4: return ole_variant(parse_integer<std::int32_t>(text));
    case VT_I1: return ole_variant(static_cast<signed char>(parse_integer<std::int8_t>(text)));
    case VT_UI1: return ole_variant(static_cast<unsigned char>(parse_integer<std::uint8_t>(text)));
    case VT_UI2: return ole_variant(parse_integer<std::uint16_t>(text));
    case VT_UI4: return ole_variant(parse_integer<std::uint32_t>(text));
    case VT_I8: return ole_variant(static_cast<long long>(parse_integer<std::int64_t>(text)));
    case VT_UI8: return ole_variant(static_cast<unsigned long long>(parse_integer<std::uint64_t>(text)));
    case VT_R4:
    case VT_R8: {
      double d = 0;
      const HRESULT hr = VarR8FromStr(replace_commas(text), LOCALE_US_ENGLISH, 0, &d);
      if (FAILED(hr)) {
        tk_trace(2, "VarR8FromStr failed: {:08X}", static_cast<std::uint32_t>(hr));
        throw ole_type_exception();
      }
      if (vt == VT_R8) return ole_variant(d);
      // Converting a double beyond the float range is undefined in C++, so the range is tested
      // first: "1e39" throws for VT_R4 but is fine for VT_R8.
      if (std::abs(d) > static_cast<double>(std::numeric_limits<float>::max())) throw ole_type_exception();
      return ole_variant(static_cast<float>(d));
    }
    case VT_CY: {
      tk_trace(1, "GOT VT_CY");
      CY cy;
      // The view refers to a temporary string, which lives until the end of this full expression
      // and so outlasts the call; do not store the view in a variable first.
      const HRESULT hr = VarCyFromStr(std::string_view(replace_commas(text)), LOCALE_US_ENGLISH, 0, &cy);
      if (FAILED(hr)) {
        tk_trace(3, "VarCyFromStr failed: {:08X}", static_cast<std::uint32_t>(hr));
        throw ole_type_exception();
      }
      return ole_variant(cy);
    }
    case VT_DECIMAL: {
      tk_trace(1, "GOT VT_DECIMAL");
      DECIMAL d;
      // Parsed straight to DECIMAL and not through double, where a fraction such as 0.1 has no
      // exact form.
      const HRESULT hr = VarDecFromStr(std::string_view(replace_commas(text)), LOCALE_US_ENGLISH, 0, &d);
      if (FAILED(hr)) {
        tk_trace(3, "VarDecFromStr failed: {:08X}", static_cast<std::uint32_t>(hr));
        throw ole_type_exception();
      }
      return ole_variant(d);
    }
    case VT_DATE: {
      tk_trace(1, "GOT VT_DATE");
      const ole_date date(text);
      // Unlike a bad number, text that is no date gives an empty variant and does not throw, so
      // callers must check the tag.
      if (!date.is_valid()) return ole_variant();
      // Only the SYSTEMTIME is passed on: the result has at most milliseconds and no zone, and the
      // date's kind is not kept.
      return ole_variant(date.get_systemtime());
    }
    case VT_BOOL: return bool_from_text(text);
    case VT_BLOB:
    // Both requested tags give a value tagged VT_ARRAY_UI1.
    case VT_ARRAY_UI1: return hex_to_bytes(text);
    default: {
      // VT_BSTR and tags without a case above start as text and are converted in place. The braces
      // matter: with round ones this line would declare a function.
      ole_variant v(std::string{text});
      if (FAILED(VariantChangeType(&v.value, &v.value, 0, vt))) throw ole_type_exception();
      tk_trace(1, "VariantChangeType succeeded");
      if (v.value.vt == VT_I8) v.i8_value = v.value.llVal;
      if (v.value.vt == VT_UI8) v.ui8_value = v.value.ullVal;
      return v;
    }
  }
}

ole_variant ole_variant::from_wstring(std::u16string_view text, VARTYPE vt) {
  tk_trace(1, "ole_variant::from_wstring");
  // Text keeps its UTF-16 units unchanged; the conversion below serves the parsers, which read
  // char text.
  if (vt == VT_BSTR) return ole_variant(std::u16string(text));
  tk_trace(1, "=== RIGHT BEFORE W2A_EX ===");
  return from_string(ole_utf16_to_utf8(text), vt);
}

// --- typed access -------------------------------------------------------------

#define OLE_VAR_REQUIRE(cond) \
  if (!(cond)) throw ole_type_exception()

// This and the getters below convert nothing: the tag must match or ole_type_exception is thrown,
// so a VT_I2 value cannot be read with get_i4().
bool ole_variant::get_bool() const {
  OLE_VAR_REQUIRE(value.vt == VT_BOOL);
  return value.boolVal == VARIANT_TRUE;
}
std::int8_t ole_variant::get_i1() const {
  OLE_VAR_REQUIRE(value.vt == VT_I1);
  return value.cVal;
}
std::uint8_t ole_variant::get_ui1() const {
  OLE_VAR_REQUIRE(value.vt == VT_UI1);
  return value.bVal;
}
std::int16_t ole_variant::get_i2() const {
  OLE_VAR_REQUIRE(value.vt == VT_I2);
  return value.iVal;
}
std::uint16_t ole_variant::get_ui2() const {
  OLE_VAR_REQUIRE(value.vt == VT_UI2);
  return value.uiVal;
}
std::int32_t ole_variant::get_i4() const {
  // VT_INT is accepted because it is a 32-bit signed integer as well and can be read through lVal.
  OLE_VAR_REQUIRE(value.vt == VT_I4 || value.vt == VT_INT);
  return value.lVal;
}
std::uint32_t ole_variant::get_ui4() const {
  OLE_VAR_REQUIRE(value.vt == VT_UI4 || value.vt == VT_UINT);
  return value.ulVal;
}
std::int64_t ole_variant::get_i8() const {
  OLE_VAR_REQUIRE(value.vt == VT_I8);
  return i8_value;
}
std::uint64_t ole_variant::get_ui8() const {
  OLE_VAR_REQUIRE(value.vt == VT_UI8);
  return ui8_value;
}
float ole_variant::get_r4() const {
  OLE_VAR_REQUIRE(value.vt == VT_R4);
  return value.fltVal;
}
double ole_variant::get_r8() const {
  OLE_VAR_REQUIRE(value.vt == VT_R8);
  return value.dblVal;
}
CY ole_variant::get_cy() const {
  OLE_VAR_REQUIRE(value.vt == VT_CY);
  return value.cyVal;
}
const DECIMAL& ole_variant::get_decimal() const {
  OLE_VAR_REQUIRE(value.vt == VT_DECIMAL);
  return value.decVal;
}
// May be 0 for a date that has no DATE number; get_date_time() still has the full value then.
DATE ole_variant::get_date() const {
  OLE_VAR_REQUIRE(value.vt == VT_DATE);
  return value.date;
}
const date_time& ole_variant::get_date_time() const {
  OLE_VAR_REQUIRE(value.vt == VT_DATE);
  return date_value;
}
SYSTEMTIME ole_variant::get_systemtime() const {
  OLE_VAR_REQUIRE(value.vt == VT_DATE);
  // SYSTEMTIME ends at milliseconds; take the finer part from get_nanoseconds().
  return systemtime_of(date_value);
}
std::uint32_t ole_variant::get_nanoseconds() const {
  OLE_VAR_REQUIRE(value.vt == VT_DATE);
  return date_value.nanosecond;
}
// A date without a zone gives nullopt, while a value that is no date throws.
std::optional<int> ole_variant::get_zone_minutes() const {
  OLE_VAR_REQUIRE(value.vt == VT_DATE);
  if (!zone_minutes) return std::nullopt;
  return *zone_minutes;
}
// The reference points into this object and is good until the value changes. For a spilled value
// the first call reads the file.
const std::u16string& ole_variant::get_bstr() const {
  if (spill_) load_spill();
  OLE_VAR_REQUIRE(value.vt == VT_BSTR);
  return value.bstrVal;
}
const std::vector<std::uint8_t>& ole_variant::get_byte_array() const {
  if (spill_) load_spill();
  OLE_VAR_REQUIRE(value.vt == VT_ARRAY_UI1);
  return value.parray;
}

#undef OLE_VAR_REQUIRE

// --- comparison -----------------------------------------------------------------

namespace {

// number and floating are kept apart because compare() treats the first exactly and the second as
// double.
enum class value_class { none, number, floating, text, date, bytes };

value_class class_of(VARTYPE vt) {
  switch (vt) {
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_I8:
    case VT_UI8:
    case VT_CY:
    case VT_DECIMAL:
    // A BOOL compares as its stored number, -1 or 0, so true sorts below false.
    case VT_BOOL: return value_class::number;
    case VT_R4:
    case VT_R8: return value_class::floating;
    case VT_BSTR: return value_class::text;
    case VT_DATE: return value_class::date;
    case VT_ARRAY_UI1: return value_class::bytes;
    // Empty and null land here, which makes compare() report them as unordered.
    default: return value_class::none;
  }
}

}  // namespace

// An exact DECIMAL of an integer, CY, DECIMAL or BOOL value.
static DECIMAL exact_of(const VARIANT& v, std::int64_t i8, std::uint64_t ui8) {
  // The 64-bit numbers come in as parameters because they are kept beside the VARIANT, in i8_value
  // and ui8_value.
  switch (v.vt) {
    case VT_I1: return DECIMAL::from_int64(v.cVal);
    case VT_UI1: return DECIMAL::from_int64(v.bVal);
    case VT_I2: return DECIMAL::from_int64(v.iVal);
    case VT_BOOL: return DECIMAL::from_int64(v.boolVal);
    case VT_UI2: return DECIMAL::from_int64(v.uiVal);
    case VT_I4:
    case VT_INT: return DECIMAL::from_int64(v.lVal);
    case VT_UI4:
    case VT_UINT: return DECIMAL::from_int64(v.ulVal);
    case VT_I8: return DECIMAL::from_int64(i8);
    // Needs the unsigned conversion: values from 2^63 up do not fit an int64.
    case VT_UI8: return DECIMAL::from_uint64(ui8);
    case VT_CY: {
      DECIMAL d;
      VarDecFromCy(v.cyVal, &d);
      return d;
    }
    // Only VT_DECIMAL may arrive here, so call this just for tags that class_of() puts under
    // number.
    default: return v.decVal;
  }
}

std::partial_ordering ole_variant::compare(const ole_variant& o) const {
  if (spill_) load_spill();
  if (o.spill_) o.load_spill();
  const value_class a = class_of(value.vt), b = class_of(o.value.vt);
  const bool numeric_a = a == value_class::number || a == value_class::floating;
  const bool numeric_b = b == value_class::number || b == value_class::floating;
  if (numeric_a && numeric_b) {
    // One floating side is enough to compare both as double, and a NaN then gives unordered. VT_I8
    // 9007199254740993 is equivalent to VT_R8 9007199254740992, because it rounds to that; with
    // both as VT_I8 the exact path finds it greater.
    if (a == value_class::floating || b == value_class::floating) {
      const double x = value.vt == VT_UI8 ? static_cast<double>(ui8_value) : to_double();
      const double y = o.value.vt == VT_UI8 ? static_cast<double>(o.ui8_value) : o.to_double();
      return x <=> y;
    }
    return exact_of(value, i8_value, ui8_value) <=> exact_of(o.value, o.i8_value, o.ui8_value);
  }
  // Null is unordered even against null, and text is not compared with numbers or dates.
  if (a != b || a == value_class::none) return std::partial_ordering::unordered;
  switch (a) {
    // Order of the UTF-16 units, without locale rules or case folding.
    case value_class::text: return value.bstrVal <=> o.value.bstrVal;
    // Byte by byte, and a shorter array that matches so far comes first: {1, 2} is less than {1,
    // 2, 0}.
    case value_class::bytes: return value.parray <=> o.value.parray;
    // The zone is not looked at here, though operator== does: equal dates with different zones are
    // equivalent in this order but not equal.
    case value_class::date: return date_value <=> o.date_value;
    default: return std::partial_ordering::unordered;
  }
}

bool operator==(const ole_variant& a, const ole_variant& b) {
  if (a.spill_) a.load_spill();
  if (b.spill_) b.load_spill();
  // Stricter than compare(): a VT_I4 5 and a VT_I8 5 are equivalent there but not equal here.
  if (a.value.vt != b.value.vt) return false;
  switch (a.value.vt) {
    case VT_EMPTY:
    // Two nulls are equal here, although compare() calls them unordered.
    case VT_NULL: return true;
    case VT_BSTR: return a.value.bstrVal == b.value.bstrVal;
    case VT_ARRAY_UI1: return a.value.parray == b.value.parray;
    case VT_DATE: return a.date_value == b.date_value && a.zone_minutes == b.zone_minutes;
    case VT_I8: return a.i8_value == b.i8_value;
    case VT_UI8: return a.ui8_value == b.ui8_value;
    // A NaN is not equal to itself, so a variant holding one differs even from its own copy.
    case VT_R4: return a.value.fltVal == b.value.fltVal;
    case VT_R8: return a.value.dblVal == b.value.dblVal;
    case VT_DECIMAL: return a.value.decVal == b.value.decVal;
    case VT_CY: return a.value.cyVal == b.value.cyVal;
    case VT_BOOL: return a.value.boolVal == b.value.boolVal;
    case VT_I1: return a.value.cVal == b.value.cVal;
    case VT_UI1: return a.value.bVal == b.value.bVal;
    case VT_I2: return a.value.iVal == b.value.iVal;
    case VT_UI2: return a.value.uiVal == b.value.uiVal;
    case VT_I4:
    case VT_INT:
    case VT_ERROR: return a.value.lVal == b.value.lVal;
    case VT_UI4:
    case VT_UINT: return a.value.ulVal == b.value.ulVal;
    default: return a.value.llVal == b.value.llVal;
  }
}

// --- free helpers ---------------------------------------------------------------

bool is_quoted_vartype(VARTYPE vt) { return vt == VT_BSTR || vt == VT_DATE; }

// The parameter hides the member of the same name: the initializer and the trace use the
// parameter, while locate() reads the converted member, so it must run after that is set.
ole_guid_extractor::ole_guid_extractor(std::string_view text) : text(ole_utf8_to_utf16(text)) {
  tk_trace(1, "ole_guid_extractor::ctor({})", text);
  locate();
}

ole_guid_extractor::ole_guid_extractor(std::u16string_view text) : text(text) {
  tk_trace(1, "ole_guid_extractor::ctor({})", text);
  locate();
}

void ole_guid_extractor::locate() {
  // Stays npos when the text is too short or the word is absent, which get_guid() answers with
  // empty text.
  start = std::u16string::npos;
  if (text.size() < 45) return;
  // Lower case is searched through the whole text first, so a later "guid" wins over an earlier
  // "GUID". Mixed case such as "Guid" is not found.
  auto pos = text.find(u"guid");
  if (pos == std::u16string::npos) pos = text.find(u"GUID");
  tk_trace(1, "Locating 'guid' ({} : {})", static_cast<long long>(pos == std::u16string::npos ? -1 : pos), text.size());
  if (pos == std::u16string::npos) return;
  // Starts past the four letters of the word and takes the first '{' after it, with anything in
  // between. Without one, find returns npos and the result counts as not found.
  start = text.find(u'{', pos + 4);
}

std::u16string ole_guid_extractor::get_guid() const {
  // Offsets 1 to 36 after the '{' must exist.
  if (start == std::u16string::npos || text.size() <= start + 36) return {};
  // Counted from the '{' at 0, the groups sit at 1-8, 10-13, 15-18, 20-23 and 25-36. Offsets 9,
  // 14, 19 and 24, where the hyphens stand, are skipped, so the result has 8 + 4 + 4 + 4 + 12 = 32
  // characters. Position alone decides what is taken.
  return text.substr(start + 1, 8) + text.substr(start + 10, 4) + text.substr(start + 15, 4) +
         text.substr(start + 20, 4) + text.substr(start + 25, 12);
}
