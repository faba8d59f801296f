// ora_value: the decision of how one value travels, and its two ways of
// travelling (a literal in the text, or a placeholder).
#include "ORA/ora_value.h"

#include <algorithm>
#include <cmath>

#include "ORA/ora_literal.h"
#include "ORA/ora_util.h"
#include "TK/tk_excep.h"
#include "TK/tk_utils.h"
#include "port/ole/oracle_number.h"
#include "port/sys/spill_file.h"

namespace {

constexpr double largest_number = 1e126;

// NaN and the infinities are out of range too: NUMBER has no such values.
bool out_of_number_range(double value) { return !(std::fabs(value) <= largest_number); }

bool is_floating(VARTYPE type) { return type == VT_R4 || type == VT_R8; }

// Integer types whose text is their decimal digits and whose values fit 64
// bits.
bool is_small_integer(VARTYPE type) {
  switch (type) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UINT: return true;
    default: return false;
  }
}

std::int64_t integer_of(const udb_field& field) {
  switch (field.vt()) {
    case VT_I1: return field.get_i1();
    case VT_I2: return field.get_i2();
    case VT_I4:
    case VT_INT: return field.get_i4();
    case VT_I8: return field.get_i8();
    case VT_UI1: return field.get_ui1();
    case VT_UI2: return field.get_ui2();
    default: return field.get_ui4();
  }
}

void append_hex(const std::uint8_t* bytes, std::size_t count, std::u16string& out) {
  static const char16_t digits[] = u"0123456789ABCDEF";
  for (std::size_t i = 0; i < count; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
}

// The hex digits of a LONG RAW value, read from its temporary file a piece
// at a time when it waits in one.
std::u16string long_raw_hex(const ora_value& value) {
  std::u16string out;
  out.reserve(value.raw_size * 2);
  if (!value.raw_spill) {
    append_hex(value.raw_bytes, value.raw_size, out);
    return out;
  }
  std::vector<std::uint8_t> piece(64 * 1024);
  for (std::uint64_t at = 0; at < value.raw_spill->size();) {
    const std::size_t n = value.raw_spill->read_at(at, piece.data(), piece.size());
    if (n == 0) throw tk_mail_assertion("ora_value", 70);
    append_hex(piece.data(), n, out);
    at += n;
  }
  return out;
}

std::u16string hex_of(const std::vector<std::uint8_t>& bytes) {
  std::u16string out;
  out.reserve(bytes.size() * 2);
  append_hex(bytes.data(), bytes.size(), out);
  return out;
}

// A GUID is found only in a text that names itself one: a byte array's text
// is "0x" and hex digits, and a UTF-16 text holds the word exactly when its
// UTF-8 form does, so neither needs converting to be ruled out.
bool may_name_guid(const udb_field& field) {
  switch (field.vt()) {
    case VT_BSTR: {
      const std::u16string& text = field.get_bstr();
      return text.find(u"guid") != std::u16string::npos || text.find(u"GUID") != std::u16string::npos;
    }
    case VT_ARRAY_UI1: return false;
    default: return is_byte_vartype(field.vt());
  }
}

// Text of the bytes' upper-case hex digits, written into the kept string.
void hex_digits_into(const std::vector<std::uint8_t>& bytes, ora_value& out) {
  static const char16_t digits[] = u"0123456789ABCDEF";
  out.kind = ora_value::form::text;
  out.text.resize(bytes.size() * 2);
  char16_t* at = out.text.data();
  for (std::uint8_t b : bytes) {
    *at++ = digits[b >> 4];
    *at++ = digits[b & 15];
  }
}

void set_text(ora_value& out, ora_value::form kind, const std::u16string& text) {
  out.kind = kind;
  out.text.assign(text);
}

// A number from its plain text. A text NUMBER cannot hold (1e126 passes
// the range check of a double) stays the literal it is, for the target to
// refuse as it does.
void set_number_text(ora_value& out, const std::u16string& text) {
  const auto r = oracle_number::parse(tk_ucs2_to_utf8(text));
  if (!r.ok()) {
    out.kind = ora_value::form::sql;
    out.text = text;
    return;
  }
  out.kind = ora_value::form::number;
  out.number = r.value;
}

// A literal the text alone carries; empty, '' and "" are NULL.
void set_sql(ora_value& out, std::u16string literal) {
  if (literal.empty() || literal == u"''" || literal == u"\"\"") {
    out.kind = ora_value::form::null;
    return;
  }
  out.kind = ora_value::form::sql;
  out.text = std::move(literal);
}

// The form the column's type asks for, straight from the typed value;
// false when the value's own type decides.
bool typed_form(ora_column_kind kind, const udb_field& field, ora_value& out) {
  using k = ora_column_kind;
  using f = ora_value::form;
  const VARTYPE type = field.vt();
  if (type == VT_BSTR && field.get_bstr().empty()) {  // Oracle's NULL
    out.kind = f::null;
    return true;
  }
  switch (kind) {
    case k::number: {
      if (!is_floating(type)) return false;
      const double value = field.to_double();
      if (out_of_number_range(value)) {
        out.kind = f::null;
        out.beyond_range = true;
        return true;
      }
      const std::u16string digits = shortest_number_literal(value, type == VT_R4);
      if (digits == u"''") out.kind = f::null;
      else set_number_text(out, digits);
      return true;
    }
    case k::binary_float:
    case k::binary_double: {
      if (!ole_variant::is_numeric_vartype(type)) return false;
      const double value = field.to_double();
      const bool single = kind == k::binary_float;
      // A finite value beyond a float's range has no BINARY_FLOAT literal
      // that reads back; the text says what it says.
      if (single && std::isfinite(value) && !std::isfinite(static_cast<float>(value))) {
        set_sql(out, binary_floating_literal(value, true));
        return true;
      }
      out.kind = f::binary_floating;
      out.single = single;
      out.floating = single ? static_cast<double>(static_cast<float>(value)) : value;
      return true;
    }
    case k::date:
    case k::timestamp:
    case k::timestamp_tz:
      if (type != VT_DATE) return false;
      out.kind = kind == k::date ? f::date : f::timestamp;
      out.when = field.get_date_time();
      out.zone_minutes = kind == k::timestamp_tz ? field.get_zone_minutes() : std::nullopt;
      return true;
    case k::interval_ym:
    case k::interval_ds:
      if (type != VT_BSTR) return false;
      set_text(out, kind == k::interval_ym ? f::interval_ym : f::interval_ds, field.get_bstr());
      return true;
    case k::xml:
      if (type != VT_BSTR) return false;
      set_text(out, f::xml, field.get_bstr());
      return true;
    case k::geometry:
      if (type != VT_ARRAY_UI1) return false;
      out.kind = f::geometry;
      out.bytes = field.get_byte_array();
      return true;
    case k::long_raw:
      // The bytes go as they are: no hex text of them is made, and a value
      // the reader left in a temporary file stays there until it is bound.
      if (type != VT_ARRAY_UI1) return false;
      out.kind = f::long_raw;
      out.raw_spill = field.spilled().get();
      out.raw_bytes = nullptr;
      out.raw_size = out.raw_spill ? static_cast<std::size_t>(out.raw_spill->size()) : field.get_bytes(&out.raw_bytes);
      if (out.raw_size == 0) out.kind = f::null;
      return true;
    case k::national:
      if (type != VT_BSTR) return false;
      set_text(out, f::text, field.get_bstr());
      out.national = true;
      return true;
    default: return false;
  }
}

// The form the value's own type gives it.
void own_form(const udb_field& field, const t_ftd& column, ora_value& out) {
  using f = ora_value::form;
  const VARTYPE type = field.vt();
  if (column.vartype == VT_BLOB && may_name_guid(field)) {
    std::u16string guid = guid_literal(field.to_string());
    if (!guid.empty()) return set_sql(out, std::move(guid));
  }
  if (is_small_integer(type)) {
    out.kind = f::integer;
    out.integer = integer_of(field);
    return;
  }
  if (type == VT_DECIMAL) {
    out.kind = f::number;
    out.number = field.get_decimal();
    return;
  }
  if (type == VT_BSTR) {
    const std::u16string& text = field.get_bstr();
    if (text.empty()) out.kind = f::null;
    else set_text(out, f::text, text);
    return;
  }
  if (type == VT_ARRAY_UI1) {
    // The hex digits made straight from the bytes, whatever their number: the
    // variant's own text is for messages and is cut (a LONG RAW value can be
    // far longer).
    const std::vector<std::uint8_t>& bytes = field.get_byte_array();
    if (bytes.empty()) out.kind = f::null;
    else hex_digits_into(bytes, out);
    return;
  }
  const std::u16string text = field.to_wstring();
  if (text.empty()) {
    out.kind = f::null;
    return;
  }
  if (type == VT_DATE) return set_sql(out, date_literal(text));
  if (is_byte_vartype(type)) {
    const std::u16string hex = hex_literal(text);
    if (hex == u"''") out.kind = f::null;
    else set_text(out, f::text, hex.substr(1, hex.size() - 2));
    return;
  }
  if (is_numeric_literal_type(type)) {
    const std::u16string digits = number_literal(text);
    if (digits == u"''") out.kind = f::null;
    else set_number_text(out, digits);
    return;
  }
  set_text(out, f::text, text);
}

}  // namespace

void ora_value_of(ora_column_kind kind, const udb_field& field, const t_ftd& column, ora_value& out) {
  out.national = false;
  out.single = false;
  out.beyond_range = false;
  if (!typed_form(kind, field, out)) own_form(field, column, out);
  if (out.kind == ora_value::form::text && out.text.empty()) out.kind = ora_value::form::null;
}

std::u16string literal_of(const ora_value& value) {
  using f = ora_value::form;
  switch (value.kind) {
    case f::null: return u"NULL";
    case f::text: return quoted_literal(value.text, value.national);
    case f::integer: {
      const std::string digits = std::to_string(value.integer);
      return std::u16string(digits.begin(), digits.end());
    }
    case f::number: {
      const std::string digits = oracle_number::plain_text(value.number);
      return std::u16string(digits.begin(), digits.end());
    }
    case f::binary_floating: return binary_floating_literal(value.floating, value.single);
    case f::date: return date_value_literal(value.when);
    case f::timestamp: return timestamp_value_literal(value.when, value.zone_minutes);
    case f::interval_ym: return u"TO_YMINTERVAL(" + quoted_literal(value.text) + u")";
    case f::interval_ds: return u"TO_DSINTERVAL(" + quoted_literal(value.text) + u")";
    case f::xml: return u"XMLTYPE(" + clob_literal(value.text) + u")";
    case f::geometry: return u"HEXTORAW('" + hex_of(value.bytes) + u"')";
    case f::long_raw: return u"'" + long_raw_hex(value) + u"'";
    case f::empty_clob: return u"EMPTY_CLOB()";
    case f::empty_blob: return u"EMPTY_BLOB()";
    case f::sql: return value.text;
  }
  return u"NULL";
}

bool needs_bind(const ora_value& value) {
  using f = ora_value::form;
  if (value.kind == f::long_raw) return true;
  // Cheap first: no text of fewer units than a quarter of the limit can
  // take more bytes than it.
  if (value.kind != f::text || value.text.size() * 5 <= largest_literal_bytes) return false;
  return literal_bytes(value.text, value.national) > largest_literal_bytes;
}

bool is_bindable(const ora_value& value) { return value.kind != ora_value::form::sql; }

char16_t shape_of(const ora_value& value) {
  using f = ora_value::form;
  switch (value.kind) {
    case f::null: return 0;
    case f::date: return u'd';
    case f::timestamp: return value.zone_minutes ? u'z' : u't';
    case f::interval_ym: return u'y';
    case f::interval_ds: return u's';
    case f::xml: return u'x';
    case f::empty_clob: return u'C';
    case f::empty_blob: return u'B';
    default: return u'b';
  }
}

std::u16string expression_of(char16_t shape, const std::u16string& name) {
  switch (shape) {
    case u'y': return u"TO_YMINTERVAL(" + name + u")";
    case u's': return u"TO_DSINTERVAL(" + name + u")";
    case u'x': return u"XMLTYPE(" + name + u")";
    case u'C': return u"EMPTY_CLOB()";
    case u'B': return u"EMPTY_BLOB()";
    default: return name;
  }
}

bool takes_bind(char16_t shape) { return shape != u'C' && shape != u'B'; }

void bound_number_bytes(ora_value& value) {
  unsigned char bytes[oracle_number::max_bytes];
  const std::size_t size = oracle_number::to_bytes(value.number, bytes);
  value.number_bytes[0] = static_cast<std::uint8_t>(size);
  std::copy(bytes, bytes + size, value.number_bytes.begin() + 1);
}
