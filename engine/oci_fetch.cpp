/*
 * Writes the current row of a statement's cursor into the buffers, descriptors and locators its
 * defines point at. fill_defines walks the defines, and fill_one picks a converter by the external
 * type the caller asked for; the column's own type matters mainly when a value is turned into text
 * or bytes. Exact numbers pass through DECIMAL, whether SQLite holds them as integer, real or
 * text. Cut text is reported through the status, while a failed conversion throws ora_error and
 * leaves the defines filled before it as they are. The cursor must be open and on a row.
 */
#include "engine/oci_fetch.h"

#include "engine/eng_error.h"
#include "engine/eng_text.h"
#include "port/ole/oracle_number.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine::oci {

namespace {

// Brings the three ways a number can be stored to one DECIMAL. A real or text beyond its range
// raises ORA-01426, a text that is no number ORA-01722, and NULL or a blob ORA-00932.
DECIMAL number_value(const stored_value& v) {
  switch (v.k) {
    case stored_value::kind::integer: return DECIMAL::from_int64(v.integer);
    case stored_value::kind::real: {
      if (!std::isfinite(v.real)) throw ora_error(1426);
      const auto r = oracle_number::from_double(v.real);
      if (!r.ok()) throw ora_error(1426);
      return r.value;
    }
    case stored_value::kind::text: {
      // Stored text is a value's exact decimal: every digit comes back.
      const auto r = oracle_number::parse_stored(v.bytes);
      if (r.error == oracle_number::fault::not_a_number) throw ora_error(1722);
      if (!r.ok()) throw ora_error(1426);
      return r.value;
    }
    default: throw ora_error(932);
  }
}

void set_indicator(define_handle& d, sb2 value) {
  if (d.indicator) *static_cast<sb2*>(d.indicator) = value;
}

void set_length(define_handle& d, std::size_t n) {
  // The length field has 16 bits, so a longer value reads as 65535 and does not wrap round to a
  // small length.
  if (d.length) *d.length = static_cast<ub2>(n > 65535 ? 65535 : n);
}

// Copies bytes into the define's buffer; true when all fitted.
bool copy_out(define_handle& d, const std::string& bytes, std::size_t terminator) {
  std::size_t room = d.value_size > 0 ? static_cast<std::size_t>(d.value_size) : 0;
  std::size_t unit = terminator ? terminator : 1;
  std::size_t usable = room >= terminator ? room - terminator : 0;
  // Keeps the cut on a whole unit. An 11-byte buffer with a 2-byte terminator leaves 9 bytes,
  // trimmed to 8, so no half UTF-16 unit is written. Without a terminator the unit is 1 and
  // nothing is trimmed.
  usable -= usable % unit;
  std::size_t n = std::min(bytes.size(), usable);
  if (d.value && n) std::memcpy(d.value, bytes.data(), n);
  if (d.value && terminator && room >= n + terminator) std::memset(static_cast<char*>(d.value) + n, 0, terminator);
  // The length counts the bytes copied, without the terminator.
  set_length(d, n);
  bool fits = n == bytes.size();
  // When the value was cut, the indicator carries its full size, held to what an sb2 can show. For
  // 20 bytes in a 10-byte buffer without a terminator, the length is 10, the indicator 20 and the
  // return code 1406.
  set_indicator(d, fits ? 0 : static_cast<sb2>(std::min<std::size_t>(bytes.size(), 32767)));
  if (d.return_code) *d.return_code = fits ? 0 : 1406;
  return fits;
}

// The terminator is as wide as one unit of the environment's text: 2 bytes for UTF-16, otherwise
// 1. A width of 0 tells copy_out to write none.
bool put_text(define_handle& d, const std::string& utf8, bool terminated) {
  const env_handle* env = d.env;
  return copy_out(d, text_out(env, utf8), terminated ? (env->utf16 ? 2 : 1) : 0);
}

template <class T>
void put_scalar(define_handle& d, T value) {
  if (d.value && d.value_size >= static_cast<sb4>(sizeof value)) std::memcpy(d.value, &value, sizeof value);
  set_length(d, sizeof value);
  set_indicator(d, 0);
}

// Rounds to a whole number before checking the range, so 127.4 fits a signed one-byte define as
// 127, while 128 raises ORA-01455. The define's size selects the width.
void put_integer(define_handle& d, const stored_value& v) {
  DECIMAL n = number_value(v);
  oracle_number::round_to_scale(n, 0);
  auto i = n.to_int64();
  if (!i) throw ora_error::with_text(1455, "converting column overflows integer datatype");
  bool is_unsigned = d.data_type == SQLT_UIN;
  auto fits = [&](std::int64_t lo, std::int64_t hi) {
    if (*i < lo || *i > hi) throw ora_error::with_text(1455, "converting column overflows integer datatype");
  };
  switch (d.value_size) {
    case 1:
      fits(is_unsigned ? 0 : INT8_MIN, is_unsigned ? UINT8_MAX : INT8_MAX);
      // The signed cast serves unsigned defines too, because it keeps the bits: 200 passes the 0
      // to 255 check and is stored as 0xC8, which the caller reads back as 200. The wider cases
      // work alike.
      return put_scalar(d, static_cast<std::int8_t>(*i));
    case 2:
      fits(is_unsigned ? 0 : INT16_MIN, is_unsigned ? UINT16_MAX : INT16_MAX);
      return put_scalar(d, static_cast<std::int16_t>(*i));
    case 4:
      fits(is_unsigned ? 0 : INT32_MIN, is_unsigned ? UINT32_MAX : INT32_MAX);
      return put_scalar(d, static_cast<std::int32_t>(*i));
    default: return put_scalar(d, *i);
  }
}

// A stored real is returned directly, without a detour through DECIMAL that would refuse an
// infinity. Text is tried as a special name first, since NaN is stored as text and has no decimal
// form.
double floating_value(const stored_value& v) {
  if (v.k == stored_value::kind::real) return v.real;
  if (v.k == stored_value::kind::text)
    if (auto special = parse_floating_text(v.bytes)) return *special;
  return number_value(v).to_double();
}

void put_float(define_handle& d, const stored_value& v) {
  double x = floating_value(v);
  if (d.value_size == 4) return put_scalar(d, static_cast<float>(x));
  put_scalar(d, x);
}

// Dates are stored as text, so another storage class raises ORA-00932 and a text that does not
// parse raises ORA-01858.
date_time datetime_value(const stored_value& v) {
  if (v.k != stored_value::kind::text) throw ora_error(932);
  auto t = parse_stored(v.bytes);
  if (!t) throw ora_error(1858);
  return *t;
}

void put_oracle_date(define_handle& d, const stored_value& v) {
  date_time t = datetime_value(v);
  const auto bytes = oracle_date_bytes(t);
  copy_out(d, std::string(bytes.begin(), bytes.end()), 0);
}

void put_datetime(define_handle& d, const stored_value& v) {
  // The define's buffer holds a pointer to a descriptor, not the date itself. The caller must have
  // allocated that descriptor; its contents are overwritten with each row.
  void* target = d.value ? *static_cast<void**>(d.value) : nullptr;
  auto* dt = static_cast<datetime_handle*>(
      find_handle(target, {OCI_DTYPE_TIMESTAMP, OCI_DTYPE_DATE, OCI_DTYPE_TIMESTAMP_TZ, OCI_DTYPE_TIMESTAMP_LTZ}));
  if (!dt) throw ora_error::with_text(24813, "cannot send or receive an unsupported LOB or date-time descriptor");
  dt->value = datetime_value(v);
  set_indicator(d, 0);
}

// A blob goes out as it is, and so does the content of a byte column stored in another form. For
// other columns the value's text is read as hexadecimal: 0A1F gives two bytes, and a character
// that is no hex digit raises ORA-01465.
void put_bytes(define_handle& d, const stored_value& v, const ora_type& type) {
  if (v.k == stored_value::kind::blob) return void(copy_out(d, v.bytes, 0));
  copy_out(d, type.is_bytes() ? v.bytes : hex_text_to_bytes(value_text(v, type)), 0);
}

sword fill_one(define_handle& d, stmt_handle& s) {
  int column = static_cast<int>(d.position) - 1;
  const ora_type& type = s.rows->columns()[static_cast<std::size_t>(column)].type;
  stored_value v = s.rows->value(column);
  bool lob_define = d.data_type == SQLT_CLOB || d.data_type == SQLT_BLOB;
  // NULL needs no conversion, only the indicator -1 and length 0; the buffer is left alone. LOB
  // defines go on, because their locator must still be refilled or it would keep describing the
  // previous row.
  if (v.is_null() && !lob_define) {
    set_indicator(d, -1);
    set_length(d, 0);
    return OCI_SUCCESS;
  }
  switch (d.data_type) {
    case SQLT_STR:
    case SQLT_AVC: return put_text(d, value_text(v, type), true) ? OCI_SUCCESS : OCI_SUCCESS_WITH_INFO;
    case SQLT_CHR:
    case SQLT_AFC:
    case SQLT_LNG:
    case SQLT_VCS: return put_text(d, value_text(v, type), false) ? OCI_SUCCESS : OCI_SUCCESS_WITH_INFO;
    case SQLT_INT:
    case SQLT_UIN: put_integer(d, v); return OCI_SUCCESS;
    case SQLT_FLT:
    case SQLT_BDOUBLE:
    case SQLT_BFLOAT: put_float(d, v); return OCI_SUCCESS;
    case SQLT_BIN:
    case SQLT_LBI: put_bytes(d, v, type); return OCI_SUCCESS;
    case SQLT_DAT: put_oracle_date(d, v); return OCI_SUCCESS;
    case SQLT_TIMESTAMP:
    case SQLT_DATE:
    case SQLT_TIMESTAMP_TZ:
    case SQLT_TIMESTAMP_LTZ: put_datetime(d, v); return OCI_SUCCESS;
    case SQLT_CLOB:
    case SQLT_BLOB: {
      void* target = d.value ? *static_cast<void**>(d.value) : nullptr;
      auto* lob = find<lob_handle>(target, OCI_DTYPE_LOB);
      if (!lob) throw ora_error(22275);
      fill_locator(*lob, s, column);
      set_indicator(d, v.is_null() ? -1 : 0);
      return OCI_SUCCESS;
    }
    default:
      throw ora_error::with_text(932, "inconsistent datatypes: unsupported define type " + std::to_string(d.data_type));
  }
}

}  // namespace

// The column's type is asked before the storage class, because a number may be stored as integer,
// real or text and must print the same way from each. The types left over go by how the value is
// stored.
std::string value_text(const stored_value& v, const ora_type& type) {
  switch (type.kind) {
    case ora_kind::number:
    case ora_kind::float_: return oracle_number::oracle_text(number_value(v));
    case ora_kind::binary_float: {
      // The shortest text of the float itself, not of its widened double.
      const double x = floating_value(v);
      if (!std::isfinite(x)) return floating_text(x);
      char buf[32];
      auto [p, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<float>(x));
      // For 0.1 the float prints as 0.1, where its widened double would give 0.10000000149011612.
      // The digits are then parsed again to be printed in Oracle's form, with floating_text for a
      // value the parser does not accept.
      const auto d = oracle_number::parse(std::string_view(buf, static_cast<std::size_t>(p - buf)));
      return d.ok() ? oracle_number::oracle_text(d.value) : floating_text(x);
    }
    case ora_kind::binary_double: return floating_text(floating_value(v));
    default: break;
  }
  if (v.k == stored_value::kind::blob) return bytes_to_hex_text(v.bytes);
  if (v.k == stored_value::kind::integer) return std::to_string(v.integer);
  if (v.k == stored_value::kind::real) return oracle_number::oracle_text(v.real);
  return v.bytes;
}

// Sets each of these fields anew, because a locator is reused from row to row: an unfinished
// write, a poll or pending bytes from the last row must not carry over.
void fill_locator(lob_handle& lob, const stmt_handle& s, int column) {
  const ora_type& type = s.rows->columns()[static_cast<std::size_t>(column)].type;
  lob.owner = s.owner;
  lob.filled = true;
  lob.is_clob = !type.is_bytes();
  lob.national = type.is_national();
  lob.address = s.rows->lob(column);
  lob.writing = false;
  lob.polling = false;
  lob.pending.clear();
  stored_value v = s.rows->value(column);
  // A writable LOB is reached through its address, so no copy is taken. Otherwise the value is
  // copied here; NULL becomes an empty snapshot, and fill_one reports it through the indicator.
  lob.snapshot = lob.address.writable ? std::string{} : (v.is_null() ? std::string{} : v.bytes);
}

sword fill_defines(stmt_handle& s) {
  sword status = OCI_SUCCESS;
  for (define_handle* d : s.defines) {
    // Positions count from 1. fill_one subtracts 1 and indexes the columns without a check of its
    // own, so this test must come first.
    if (d->position < 1 || d->position > s.rows->columns().size()) throw ora_error(1007);
    // A cut value does not stop the row: the remaining defines are still filled, and a later
    // success does not reset the status.
    if (fill_one(*d, s) == OCI_SUCCESS_WITH_INFO) status = OCI_SUCCESS_WITH_INFO;
  }
  return status;
}

}  // namespace engine::oci
