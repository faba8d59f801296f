#pragma once
// The kind of a target column as far as writing its values goes, read from
// the type the data dictionary gives it (USER_TAB_COLUMNS.DATA_TYPE). The
// type decides whether a value goes in as a literal or through a LOB
// locator, and which literal form it takes; a size never does. Plain values;
// any thread.

#include <string>

enum class ora_column_kind {
  plain,          // text, RAW, LONG, LONG RAW, ROWID ...: the value's own literal
  national,       // NVARCHAR2, NCHAR: N'...'
  number,         // NUMBER, FLOAT: NaN, infinities and |x| > 1e126 have no value
  binary_float,   // BINARY_FLOAT
  binary_double,  // BINARY_DOUBLE
  date,           // DATE: to_date, whole seconds
  timestamp,      // TIMESTAMP(n) and WITH LOCAL TIME ZONE: the whole fraction
  timestamp_tz,   // TIMESTAMP(n) WITH TIME ZONE: fraction and offset
  interval_ym,    // INTERVAL YEAR TO MONTH: TO_YMINTERVAL
  interval_ds,    // INTERVAL DAY TO SECOND: TO_DSINTERVAL
  clob,           // CLOB, NCLOB: EMPTY_CLOB() and a locator write
  blob,           // BLOB: EMPTY_BLOB() and a locator write
  xml,            // XMLTYPE: XMLTYPE(<clob expression>)
  geometry,       // SDO_GEOMETRY: its bytes, where the target keeps them
};

// The kind of a DATA_TYPE ("NUMBER", "TIMESTAMP(6) WITH TIME ZONE", ...).
ora_column_kind ora_kind_of(const std::u16string& data_type);

// True for the kinds written through a LOB locator after the INSERT.
inline bool is_locator_kind(ora_column_kind kind) {
  return kind == ora_column_kind::clob || kind == ora_column_kind::blob;
}
