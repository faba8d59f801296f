#pragma once
// ora_value: one value of a row as the INSERT carries it, decided once from
// the record's field and the column's kind. The same decision is written
// either as a literal inside the statement text (`literal_of`) or bound to
// a placeholder of a statement prepared once per table (`placeholder_of`
// and the bind fields), so both ways store the same value. Plain data; the
// table that fills it reuses one per column, row after row.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ORA/ora_colkind.h"
#include "TK/ole_var.h"
#include "UDB/udb_db.h"

namespace port {
class spill_file;
}

struct ora_value {
  enum class form {
    null,
    text,             // 'text' (N'text' when national)
    integer,          // a whole number that fits 64 bits
    number,           // an exact NUMBER value (`number`)
    binary_floating,  // BINARY_FLOAT / BINARY_DOUBLE
    date,             // to_date
    timestamp,        // TO_TIMESTAMP, or TO_TIMESTAMP_TZ with a zone
    interval_ym,
    interval_ds,
    xml,
    geometry,  // bytes through HEXTORAW
    long_raw,  // a LONG RAW's bytes, bound as they are ('hex' in a literal)
    empty_clob,
    empty_blob,
    sql,  // a literal only the statement text can carry
  };

  form kind = form::null;
  // form::null in place of a value the column's type cannot hold (a
  // floating value beyond NUMBER's range, NaN, an infinity).
  bool beyond_range = false;
  bool national = false;
  bool single = false;  // binary_floating: BINARY_FLOAT
  std::u16string text;  // text, interval, xml, sql
  DECIMAL number;       // number
  std::int64_t integer = 0;
  double floating = 0;
  date_time when{};                 // date, timestamp: down to the nanosecond
  std::optional<int> zone_minutes;  // timestamp: its UTC offset, when it has one
  std::vector<std::uint8_t> bytes;  // geometry
  // long_raw: the field's own bytes (not copied; the record outlives the
  // insert), or the temporary file a long value waits in, bound in pieces.
  const std::uint8_t* raw_bytes = nullptr;
  std::size_t raw_size = 0;
  const port::spill_file* raw_spill = nullptr;
  // What a placeholder is bound to: the NULL indicator, a number's internal
  // form after its length byte (OCI's SQLT_VNU), and a date's seven bytes.
  std::int16_t indicator = 0;
  std::array<std::uint8_t, 22> number_bytes{};
  std::array<std::uint8_t, 7> date_bytes{};
};

// Decides `out` for a non-NULL field of a column of `kind` (`column` is
// the column's description): the form the literal rules give. A value
// whose literal is empty text comes back as form::null; so does a floating
// value beyond NUMBER's range, with `beyond_range` set.
void ora_value_of(ora_column_kind kind, const udb_field& field, const t_ftd& column, ora_value& out);

// The SQL literal of a value (not of form::null).
std::u16string literal_of(const ora_value& value);

// True when a statement written as text must still bind the value: the
// bytes of a LONG RAW, and text longer than one literal may be
// (largest_literal_bytes, counted by literal_bytes).
bool needs_bind(const ora_value& value);

// True when the value can be bound to a placeholder rather than written
// into the statement text.
bool is_bindable(const ora_value& value);

// The shape of a bindable value's place in the VALUES list, one character:
// a plain placeholder, a conversion of one (XMLTYPE ...), or a constant
// (EMPTY_CLOB()). A NULL has no shape of its own (0): any placeholder takes
// it. Rows of the same shapes share one statement. A number is bound in its
// internal form and a date or timestamp as its own type (a 7-byte DATE, a
// date-time descriptor), each in a plain placeholder.
char16_t shape_of(const ora_value& value);
// The VALUES expression of a shape for placeholder `name` (":3",
// "XMLTYPE(:3)", or a constant). Shape 0 is a plain placeholder.
std::u16string expression_of(char16_t shape, const std::u16string& name);
// True when the shape's expression holds a placeholder (not a constant).
bool takes_bind(char16_t shape);

// Fills `value.number_bytes` with the internal form of a number value:
// its length, then the bytes.
void bound_number_bytes(ora_value& value);
