#pragma once
// The kind of a target column as far as writing its values goes, read from
// the type the data dictionary gives it (USER_TAB_COLUMNS.DATA_TYPE). The
// type decides whether a value goes in as a literal or through a LOB
// locator, and which literal form it takes; a size never does. Plain values;
// any thread.

#include <string>

#include "port/oci/oracle_types.h"

// ora_column_kind is declared with the table of Oracle types, one of its
// columns.

// The kind of a DATA_TYPE ("NUMBER", "TIMESTAMP(6) WITH TIME ZONE", ...).
ora_column_kind ora_kind_of(const std::u16string& data_type);

// The row of the table of Oracle types a DATA_TYPE names exactly (CLOB,
// NVARCHAR2, LONG RAW ...); none for a name that carries its precisions.
oracle_type_match ora_type_named(const std::u16string& data_type);

// NVARCHAR2 or NCHAR: a sized text type of the national character set.
bool is_national_sized_text(const std::u16string& data_type);

// LONG or LONG RAW: a type without a size of its own.
bool is_long_type(const std::u16string& data_type);

// True for the kinds written through a LOB locator after the INSERT.
inline bool is_locator_kind(ora_column_kind kind) {
  return kind == ora_column_kind::clob || kind == ora_column_kind::blob;
}
