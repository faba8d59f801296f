#pragma once
// Values in the engine: `literal` is what a value expression of a statement
// means before it meets a column (a number, a text, a date, bytes, an empty
// LOB); `stored_value` is what goes into SQLite (NULL, INTEGER, REAL, TEXT or
// BLOB). `read_literal` reads the value expressions the writer sends
// (numbers with exponents, quoted and N'' texts, NULL, TO_DATE and
// TO_TIMESTAMP with masks, HEXTORAW, EMPTY_CLOB(), EMPTY_BLOB(), SYSDATE);
// `store_value` converts a literal for a column with Oracle's implicit
// conversions and checks (precision, length, NOT NULL is the caller's).
// Thread use: plain values; any thread.

#include "engine/eng_datetime.h"
#include "engine/eng_number.h"
#include "engine/eng_types.h"

#include <cstdint>
#include <string>

namespace engine {

class token_reader;
struct column_info;

struct literal {
  enum class kind { null, number, text, date, timestamp, raw, empty_clob, empty_blob };
  kind k = kind::null;
  decimal number;
  std::string text;   // text, or bytes for raw
  datetime when;
};

struct stored_value {
  enum class kind { null, integer, real, text, blob };
  kind k = kind::null;
  std::int64_t integer = 0;
  double real = 0;
  std::string bytes;  // text (UTF-8) or blob bytes

  bool is_null() const { return k == kind::null; }
};

// Bytes of a hexadecimal text (an odd count takes a leading 0); ORA-01465
// for any other character.
std::string hex_text_to_bytes(std::string_view hex);
// Upper-case hexadecimal text of bytes (how RAW reads as text).
std::string bytes_to_hex_text(std::string_view bytes);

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

}  // namespace engine
