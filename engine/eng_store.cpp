#include "engine/eng_error.h"
#include "engine/eng_text.h"
#include "engine/eng_value.h"

#include <cmath>

namespace engine {

namespace {

using lk = literal::kind;

const char* literal_type_name(lk k) {
  switch (k) {
    case lk::number: return "NUMBER";
    case lk::text: return "CHAR";
    case lk::date: return "DATE";
    case lk::timestamp: return "TIMESTAMP";
    case lk::raw: return "BINARY";
    case lk::empty_clob: return "CLOB";
    case lk::empty_blob: return "BLOB";
    default: return "NULL";
  }
}

[[noreturn]] void inconsistent(const ora_type& type, lk got) {
  throw ora_error::with_text(932, std::string("inconsistent datatypes: expected ") +
                                      dictionary_type(type) + " got " + literal_type_name(got));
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

decimal number_of(const literal& value, const ora_type& type) {
  if (value.k == lk::number) return value.number;
  if (value.k == lk::text) {
    auto d = parse_decimal(value.text);
    if (!d) throw ora_error(1722);
    return *d;
  }
  inconsistent(type, value.k);
}

stored_value store_number(const literal& value, const ora_type& type) {
  decimal d = number_of(value, type);
  if (type.precision >= 0) {
    round_to_scale(d, type.scale);
    if (!d.is_zero() && d.integer_digits() > type.precision - type.scale) throw ora_error(1438);
  } else {
    round_to_significant(d, 40);
    if (!d.is_zero() && d.integer_digits() > 126) throw ora_error(1426);
    if (!d.is_zero() && d.integer_digits() < -129) d = decimal{};
  }
  stored_value v;
  if (auto i = to_int64(d)) {
    v.k = stored_value::kind::integer;
    v.integer = *i;
    return v;
  }
  return text_value(to_plain_text(d));
}

stored_value store_floating(const literal& value, const ora_type& type) {
  decimal d = number_of(value, type);
  if (type.kind == ora_kind::float_) {
    round_to_significant(d, static_cast<int>(std::ceil(type.precision * 0.30103)));
    if (!d.is_zero() && d.integer_digits() > 126) throw ora_error(1426);
  }
  stored_value v;
  v.k = stored_value::kind::real;
  v.real = to_double(d);
  if (type.kind == ora_kind::binary_float) v.real = static_cast<float>(v.real);
  return v;
}

std::string text_of(const literal& value, const ora_type& type) {
  switch (value.k) {
    case lk::text: return value.text;
    case lk::number: return to_oracle_text(value.number);
    case lk::date: return format_date(value.when);
    case lk::timestamp: return format_timestamp(value.when, 6);
    case lk::raw: return bytes_to_hex_text(value.text);
    default: inconsistent(type, value.k);
  }
}

void check_length(std::size_t actual, int maximum, const column_ref& where) {
  if (actual <= static_cast<std::size_t>(maximum)) return;
  throw ora_error::with_text(12899, "value too large for column " + where.path() + " (actual: " +
                                        std::to_string(actual) + ", maximum: " +
                                        std::to_string(maximum) + ")");
}

stored_value store_character(const literal& value, const ora_type& type, const column_ref& where) {
  std::string text = text_of(value, type);
  bool in_chars = type.char_semantics || type.is_national();
  std::size_t length = in_chars ? utf16_length(text) : text.size();
  int maximum = type.length;
  if (type.char_semantics && !type.is_national())
    check_length(text.size(), dictionary_length(type), where);
  check_length(length, maximum, where);
  if (type.kind == ora_kind::char_ || type.kind == ora_kind::nchar)
    text.append(static_cast<std::size_t>(maximum) - length, ' ');
  return text_value(std::move(text));
}

stored_value store_text(const literal& value, const ora_type& type) {
  if (value.k == lk::empty_clob) {
    if (type.kind != ora_kind::clob && type.kind != ora_kind::nclob) inconsistent(type, value.k);
    return text_value("");
  }
  if (value.k == lk::empty_blob) inconsistent(type, value.k);
  return text_value(text_of(value, type));
}

datetime datetime_of(const literal& value, const ora_type& type) {
  if (value.k == lk::date || value.k == lk::timestamp) return value.when;
  if (value.k == lk::text) {
    std::string mask(nls_date_mask);
    if (type.kind == ora_kind::timestamp) mask += ".FF";
    return parse_with_mask(value.text, mask);
  }
  inconsistent(type, value.k);
}

stored_value store_datetime(const literal& value, const ora_type& type) {
  datetime d = datetime_of(value, type);
  if (type.kind == ora_kind::date) return text_value(format_date(d));
  return text_value(format_timestamp(d, type.fraction));
}

stored_value store_bytes(const literal& value, const ora_type& type, const column_ref& where) {
  std::string bytes;
  if (value.k == lk::raw) bytes = value.text;
  else if (value.k == lk::text) bytes = hex_text_to_bytes(value.text);
  else if (value.k == lk::empty_blob && type.kind == ora_kind::blob) return blob_value("");
  else inconsistent(type, value.k);
  if (type.kind == ora_kind::raw) check_length(bytes.size(), type.length, where);
  return blob_value(std::move(bytes));
}

}  // namespace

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
    case ora_kind::float_:
    case ora_kind::binary_float:
    case ora_kind::binary_double: return store_floating(value, type);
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
    default: return store_text(value, type);
  }
}

}  // namespace engine
