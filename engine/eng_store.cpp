#include "engine/eng_error.h"
#include "engine/eng_text.h"
#include "engine/eng_value.h"
#include "port/ole/oracle_number.h"
#include "port/sys/spill_file.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace engine {

namespace {

using lk = literal::kind;

const char* literal_type_name(lk k) {
  switch (k) {
    case lk::number: return "NUMBER";
    case lk::floating: return "BINARY_DOUBLE";
    case lk::timestamp_tz: return "TIMESTAMP WITH TIME ZONE";
    case lk::interval: return "INTERVAL";
    case lk::text: return "CHAR";
    case lk::date: return "DATE";
    case lk::timestamp: return "TIMESTAMP";
    case lk::raw:
    case lk::streamed_raw: return "BINARY";
    case lk::empty_clob: return "CLOB";
    case lk::empty_blob: return "BLOB";
    default: return "NULL";
  }
}

[[noreturn]] void inconsistent(const ora_type& type, lk got) {
  throw ora_error::with_text(
      932, std::string("inconsistent datatypes: expected ") + dictionary_type(type) + " got " + literal_type_name(got));
}

stored_value text_value(std::string text) {
  stored_value v;
  v.k = stored_value::kind::text;
  v.bytes = std::move(text);
  return v;
}

stored_value blob_value(std::string bytes) {
  stored_value v;
  v.k = stored_value::kind::blob;
  v.bytes = std::move(bytes);
  return v;
}

// A NUMBER literal's value; ORA-01426 beyond NUMBER's range.
DECIMAL number_of(const literal& value, const ora_type& type) {
  if (value.k == lk::number) return value.number;
  oracle_number::result r;
  if (value.k == lk::floating) {
    // NUMBER has no NaN or infinity.
    if (!std::isfinite(value.floating)) throw ora_error(1426);
    r = oracle_number::from_double(value.floating);
  } else if (value.k == lk::text) {
    r = oracle_number::parse(value.text);
    if (r.error == oracle_number::fault::not_a_number) throw ora_error(1722);
  } else {
    inconsistent(type, value.k);
  }
  if (!r.ok()) throw ora_error(1426);
  return r.value;
}

// SQLite compares a value as a number only when it is stored as one:
// integers that fit 64 bits are INTEGER, other values of at most 15
// significant digits REAL (a double holds 15 digits exactly and gives them
// back, see number_value in oci_fetch), and only wider ones exact TEXT.
stored_value number_storage(const DECIMAL& d) {
  stored_value v;
  if (auto i = d.to_int64()) {
    v.k = stored_value::kind::integer;
    v.integer = *i;
    return v;
  }
  if (static_cast<std::size_t>(d.digits()) <= exact_real_digits) {
    const double real = d.to_double();
    if (std::isfinite(real) && real != 0) {
      v.k = stored_value::kind::real;
      v.real = real;
      return v;
    }
  }
  return text_value(oracle_number::plain_text(d));
}

// Every NUMBER value has at most 40 significant digits (38 for literals)
// and lies within NUMBER's range; a precision and scale round it
// half away from zero to the scale and bound its integer digits.
stored_value store_number(const literal& value, const ora_type& type) {
  DECIMAL d = number_of(value, type);
  if (type.precision >= 0) {
    if (!oracle_number::round_to_scale(d, type.scale)) throw ora_error(1438);
    if (!d.is_zero() && oracle_number::integer_digits(d) > type.precision - type.scale) throw ora_error(1438);
  }
  return number_storage(d);
}

// FLOAT(b) is a NUMBER of b binary digits: exact, stored as NUMBER is.
stored_value store_float(const literal& value, const ora_type& type) {
  DECIMAL d = number_of(value, type);
  if (!oracle_number::round_to_significant(d, static_cast<int>(std::ceil(type.precision * 0.30103))))
    throw ora_error(1426);
  return number_storage(d);
}

// BINARY_FLOAT and BINARY_DOUBLE keep every IEEE value. SQLite turns a NaN
// REAL into NULL, so NaN is stored as the TEXT "NaN".
stored_value store_binary(const literal& value, const ora_type& type) {
  double real = 0;
  if (value.k == lk::floating) real = value.floating;
  else if (value.k == lk::text && parse_floating_text(value.text)) real = *parse_floating_text(value.text);
  else real = number_of(value, type).to_double();
  if (type.kind == ora_kind::binary_float) {
    if (std::isfinite(real) && std::fabs(real) > std::numeric_limits<float>::max()) throw ora_error(1426);
    real = static_cast<float>(real);
  }
  if (std::isnan(real)) return text_value(std::string(nan_storage_text));
  stored_value v;
  v.k = stored_value::kind::real;
  v.real = real;
  return v;
}

std::string text_of(const literal& value, const ora_type& type) {
  switch (value.k) {
    case lk::text:
    case lk::number:
    case lk::floating:
    case lk::date:
    case lk::timestamp:
    case lk::timestamp_tz:
    case lk::interval:
    case lk::raw:
    case lk::streamed_raw: return text_of_literal(value);
    default: inconsistent(type, value.k);
  }
}

// Oracle counts a CHAR-semantics length in characters, a national one in
// UTF-16 units (AL16UTF16), a BYTE one in bytes.
std::size_t code_points(std::string_view text) {
  // Eight bytes at a time: a continuation byte has its top bit set and the
  // next one clear.
  std::size_t n = 0, i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, sizeof w);
    const std::uint64_t continuation = w & ~(w << 1) & 0x8080808080808080ull;
    n += 8 - static_cast<std::size_t>(__builtin_popcountll(continuation));
  }
  for (; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
  return n;
}

void check_length(std::size_t actual, int maximum, const column_ref& where) {
  if (actual <= static_cast<std::size_t>(maximum)) return;
  throw ora_error::with_text(12899, "value too large for column " + where.path() + " (actual: " +
                                        std::to_string(actual) + ", maximum: " + std::to_string(maximum) + ")");
}

// The text of a character column, checked against its length and padded
// for CHAR, written over `out` (whose room it reuses).
void store_character_text(std::string_view text, const ora_type& type, const column_ref& where, stored_value& out) {
  std::size_t length = type.is_national() ? utf16_length(text) : type.char_semantics ? code_points(text) : text.size();
  int maximum = type.length;
  if (type.char_semantics && !type.is_national()) check_length(text.size(), dictionary_length(type), where);
  check_length(length, maximum, where);
  out.k = stored_value::kind::text;
  out.integer = 0;
  out.real = 0;
  out.bytes.assign(text);
  if (type.kind == ora_kind::char_ || type.kind == ora_kind::nchar)
    out.bytes.append(static_cast<std::size_t>(maximum) - length, ' ');
}

stored_value store_character(const literal& value, const ora_type& type, const column_ref& where) {
  const std::string text = text_of(value, type);
  stored_value out;
  store_character_text(text, type, where, out);
  return out;
}

bool is_character(const ora_type& type) {
  return type.kind == ora_kind::varchar2 || type.kind == ora_kind::nvarchar2 || type.kind == ora_kind::char_ ||
         type.kind == ora_kind::nchar;
}

stored_value store_text(const literal& value, const ora_type& type) {
  if (value.k == lk::empty_clob) {
    if (type.kind != ora_kind::clob && type.kind != ora_kind::nclob) inconsistent(type, value.k);
    return text_value("");
  }
  if (value.k == lk::empty_blob) inconsistent(type, value.k);
  return text_value(text_of(value, type));
}

date_time datetime_of(const literal& value, const ora_type& type) {
  if (value.k == lk::date || value.k == lk::timestamp) return value.when;
  if (value.k == lk::text) {
    std::string mask(nls_date_mask);
    if (type.kind == ora_kind::timestamp) mask += ".FF";
    return parse_with_mask(value.text, mask);
  }
  inconsistent(type, value.k);
}

stored_value store_datetime(const literal& value, const ora_type& type) {
  date_time d = datetime_of(value, type);
  if (type.kind == ora_kind::date) return text_value(format_date(d));
  return text_value(format_timestamp(d, type.fraction));
}

bool is_zoned_timestamp(const ora_type& type) {
  return type.kind == ora_kind::other && type.other.rfind("TIMESTAMP", 0) == 0;
}
bool has_own_zone(const ora_type& type) { return type.other.find("LOCAL") == std::string::npos; }

// WITH TIME ZONE keeps its offset as text after the timestamp; WITH LOCAL
// TIME ZONE is the timestamp alone (the session's zone is UTC).
stored_value store_zoned(const literal& value, const ora_type& type) {
  date_time when;
  int zone = 0;
  if (value.k == lk::timestamp_tz) {
    when = value.when;
    zone = value.zone_minutes;
  } else if (value.k == lk::text) {
    auto zoned = split_zone(value.text);
    if (zoned) zone = zoned->second;
    when = parse_with_mask(zoned ? zoned->first : value.text, std::string(nls_date_mask) + ".FF");
  } else {
    when = datetime_of(value, type);
  }
  std::string text = format_timestamp(when, type.fraction);
  if (has_own_zone(type)) text += " " + format_zone(zone);
  return text_value(std::move(text));
}

bool is_interval(const ora_type& type) { return type.kind == ora_kind::other && type.other.rfind("INTERVAL", 0) == 0; }

stored_value store_interval(const literal& value, const ora_type& type) {
  if (value.k != lk::interval && value.k != lk::text) inconsistent(type, value.k);
  return text_value(value.text);
}

stored_value store_bytes(const literal& value, const ora_type& type, const column_ref& where) {
  if (value.k == lk::streamed_raw) {
    const std::uint64_t size = value.pieces ? value.pieces->size() : 0;
    if (type.kind == ora_kind::raw) check_length(static_cast<std::size_t>(size), type.length, where);
    if (size == 0) return {};
    // A RAW (at most 2000 bytes) may be indexed, and an index takes the cell
    // as the INSERT stores it: read whole. LONG RAW and BLOB, which no index
    // holds, stay in their file: the row is stored with zeros in their
    // place, which the bytes then overwrite.
    if (type.kind != ora_kind::long_raw && type.kind != ora_kind::blob) return blob_value(streamed_bytes(value));
    stored_value v;
    v.k = stored_value::kind::streamed_blob;
    v.integer = static_cast<std::int64_t>(size);
    v.stream = value.pieces;
    return v;
  }
  std::string bytes;
  if (value.k == lk::raw) bytes = value.text;
  else if (value.k == lk::text) bytes = hex_text_to_bytes(value.text);
  else if (value.k == lk::empty_blob && type.kind == ora_kind::blob) return blob_value("");
  else if (value.k == lk::empty_blob && type.kind == ora_kind::other) return blob_value("");
  else inconsistent(type, value.k);
  if (type.kind == ora_kind::raw) check_length(bytes.size(), type.length, where);
  return blob_value(std::move(bytes));
}

}  // namespace

std::string floating_text(double value) {
  if (std::isnan(value)) return "Nan";
  if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
  return oracle_number::oracle_text(value);
}

std::optional<double> parse_floating_text(std::string_view text) {
  if (text == nan_storage_text || text == "Nan") return std::numeric_limits<double>::quiet_NaN();
  if (text == "Inf") return std::numeric_limits<double>::infinity();
  if (text == "-Inf") return -std::numeric_limits<double>::infinity();
  return std::nullopt;
}

std::string text_of_literal(const literal& value) {
  switch (value.k) {
    case lk::text:
    case lk::interval: return value.text;
    case lk::number: return oracle_number::oracle_text(value.number);
    case lk::floating: return floating_text(value.floating);
    case lk::date: return format_date(value.when);
    case lk::timestamp: return format_timestamp(value.when, 6);
    case lk::timestamp_tz: return format_timestamp(value.when, 6) + " " + format_zone(value.zone_minutes);
    case lk::raw: return bytes_to_hex_text(value.text);
    case lk::streamed_raw: return bytes_to_hex_text(streamed_bytes(value));
    default: return {};
  }
}

std::string streamed_bytes(const literal& value) {
  std::string out;
  if (!value.pieces) return out;
  out.resize(static_cast<std::size_t>(value.pieces->size()));
  if (value.pieces->read_at(0, out.data(), out.size()) != out.size())
    throw ora_error::with_text(1460, "unimplemented or unreasonable conversion requested: a bound value was cut");
  return out;
}

std::string bytes_to_hex_text(std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) out += digits[b >> 4], out += digits[b & 15];
  return out;
}

stored_value store_value(const literal& value, const ora_type& type, const column_ref& where) {
  if (value.k == lk::null) return {};
  switch (type.kind) {
    case ora_kind::number: return store_number(value, type);
    case ora_kind::float_: return store_float(value, type);
    case ora_kind::binary_float:
    case ora_kind::binary_double: return store_binary(value, type);
    case ora_kind::varchar2:
    case ora_kind::nvarchar2:
    case ora_kind::char_:
    case ora_kind::nchar: return store_character(value, type, where);
    case ora_kind::date:
    case ora_kind::timestamp: return store_datetime(value, type);
    case ora_kind::raw:
    case ora_kind::long_raw:
    case ora_kind::blob: return store_bytes(value, type, where);
    case ora_kind::bfile: inconsistent(type, value.k);
    default:
      if (is_zoned_timestamp(type)) return store_zoned(value, type);
      if (is_interval(type)) return store_interval(value, type);
      // SDO_GEOMETRY keeps the bytes the dump holds.
      if (type.kind == ora_kind::other && type.other == "SDO_GEOMETRY") return store_bytes(value, type, where);
      return store_text(value, type);
  }
}

void store_value(const literal& value, const ora_type& type, const column_ref& where, stored_value& out) {
  // Text into a character column, the commonest cell, is written over the
  // cell kept from the last row.
  if ((value.k == lk::text || value.k == lk::interval) && is_character(type))
    return store_character_text(value.text, type, where, out);
  // So is a bound date or timestamp into a DATE or TIMESTAMP column.
  if ((value.k == lk::date || value.k == lk::timestamp) &&
      (type.kind == ora_kind::date || type.kind == ora_kind::timestamp)) {
    out.k = stored_value::kind::text;
    out.integer = 0;
    out.real = 0;
    if (type.kind == ora_kind::date) format_date(value.when, out.bytes);
    else format_timestamp(value.when, type.fraction, out.bytes);
    return;
  }
  out = store_value(value, type, where);
}

}  // namespace engine
