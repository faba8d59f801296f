#pragma once
// Values in the engine: `literal` is what a value expression of a statement
// means before it meets a column (a number, a text, a date, bytes, an empty
// LOB); `stored_value` is what goes into SQLite (NULL, INTEGER, REAL, TEXT or
// BLOB). `read_literal` reads the value expressions the writer sends
// (numbers with exponents, binary floating literals and their NaN and
// infinity names, quoted and N'' texts joined with || and CHR(n), NULL,
// TO_DATE, TO_TIMESTAMP and TO_TIMESTAMP_TZ with masks, the interval
// conversions, TO_CLOB and XMLTYPE over a text, HEXTORAW, EMPTY_CLOB(), EMPTY_BLOB(), SYSDATE);
// `store_value` converts a literal for a column with Oracle's implicit
// conversions and checks (precision, length, NOT NULL is the caller's).
// Thread use: plain values; any thread.

#include "engine/eng_datetime.h"
#include "engine/eng_types.h"
#include "port/ole/decimal.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace port {
class spill_file;
}

namespace engine {

class token_reader;
struct column_info;

struct literal {
  enum class kind {
    null,
    number,
    floating,
    text,
    date,
    timestamp,
    timestamp_tz,
    interval,
    raw,
    streamed_raw,  // bytes a bind gave in pieces, gathered in `pieces`
    empty_clob,
    empty_blob
  };
  kind k = kind::null;
  DECIMAL number;
  double floating = 0;  // a binary literal (1.5E+300d, BINARY_DOUBLE_NAN ...)
  std::string text;     // text, interval text, or bytes for raw
  date_time when;
  int zone_minutes = 0;                            // timestamp_tz: the UTC offset of `when`
  std::shared_ptr<const port::spill_file> pieces;  // streamed_raw
};

struct stored_value {
  // streamed_blob: `integer` bytes of `stream`, stored as that many zero
  // bytes and then written into the new row through SQLite's blob handle.
  enum class kind { null, integer, real, text, blob, streamed_blob };
  kind k = kind::null;
  std::int64_t integer = 0;
  double real = 0;
  std::string bytes;  // text (UTF-8) or blob bytes
  std::shared_ptr<const port::spill_file> stream;

  bool is_null() const { return k == kind::null; }
};

// Bytes of a hexadecimal text (an odd count takes a leading 0); ORA-01465
// for any other character.
std::string hex_text_to_bytes(std::string_view hex);
// Upper-case hexadecimal text of bytes (how RAW reads as text).
std::string bytes_to_hex_text(std::string_view bytes);

// The bytes of a streamed_raw literal, read whole (for the conversions
// that need them as one text).
std::string streamed_bytes(const literal& value);

// A value's text as Oracle's implicit conversion gives it (numbers in
// Oracle's form, dates in the NLS form, bytes as hexadecimal).
std::string text_of_literal(const literal& value);

// The text Oracle prints for a binary floating value: "Nan", "Inf", "-Inf"
// or the shortest decimal that reads back as it.
std::string floating_text(double value);

// How a NaN of BINARY_FLOAT or BINARY_DOUBLE is stored (SQLite has no NaN).
inline constexpr std::string_view nan_storage_text = "NaN";
// A stored or printed non-finite floating text ("NaN", "Nan", "Inf",
// "-Inf") as its value; nothing for any other text.
std::optional<double> parse_floating_text(std::string_view text);

// Significant digits a NUMBER value may have to be stored as a REAL.
inline constexpr std::size_t exact_real_digits = 15;

// The functions that turn a text into a value: TO_NUMBER, TO_DATE,
// TO_TIMESTAMP, TO_TIMESTAMP_TZ, TO_YMINTERVAL / TO_DSINTERVAL, HEXTORAW;
// `none` for those that keep the text (TO_CLOB, XMLTYPE, ...).
enum class conversion { none, number, date, timestamp, timestamp_tz, interval, raw };
// The conversion a function name (upper case) stands for, or nothing.
std::optional<conversion> conversion_named(std::string_view word);
// The value a conversion makes of `text` with `mask` (empty: the default
// mask). An empty text is NULL. Throws ora_error 1722, 1465 and the date
// errors.
literal convert_text(conversion how, std::string text, std::string_view mask);

// Reads one value expression. `user` is what USER means.
literal read_literal(token_reader& in, const std::string& user);

// A column as error texts name it: "OWNER"."TABLE"."COLUMN" (built only
// when an error needs it).
struct column_ref {
  const std::string& owner;
  const std::string& table;
  const std::string& column;
  std::string path() const { return "\"" + owner + "\".\"" + table + "\".\"" + column + "\""; }
};

// The column's stored form of `value`. Throws ora_error 932, 1438, 1426,
// 1465, 1722, 12899 and the date errors.
stored_value store_value(const literal& value, const ora_type& type, const column_ref& where);
// The same written over `out`, whose room a text may reuse.
void store_value(const literal& value, const ora_type& type, const column_ref& where, stored_value& out);

}  // namespace engine
