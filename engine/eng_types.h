#pragma once
// Oracle column types as the engine keeps them: parsed from a CREATE TABLE
// clause, spelt back as Oracle spells them in its dictionary (DATA_TYPE,
// DATA_LENGTH, ...), described to OCI (type code, size, precision, scale),
// and mapped to the SQLite column type that gives each value the storage
// class the engine wants (INTEGER or exact TEXT for NUMBER, REAL for the
// floating types, TEXT for characters and dates, BLOB for bytes).
// Thread use: plain values; any thread.

#include <string>

#include "port/oci/oracle_types.h"

namespace engine {

class token_reader;

// ora_kind is declared with the table of Oracle types (port/oci/oracle_types.h),
// which gives each kind its dictionary name and its describe type number.

struct ora_type {
  ora_kind kind = ora_kind::varchar2;
  int length = 0;               // characters or bytes, as declared
  bool char_semantics = false;  // VARCHAR2(n CHAR) / CHAR(n CHAR)
  int precision = -1;           // NUMBER(p[,s]) and FLOAT(b); -1 when not given
  int scale = -1;               // -1 when not given
  int fraction = 6;             // TIMESTAMP(f)
  std::string other;            // the dictionary spelling of an `other` type

  bool is_character() const;  // VARCHAR2, NVARCHAR2, CHAR, NCHAR
  bool is_national() const;   // NVARCHAR2, NCHAR, NCLOB
  bool is_lob() const;        // CLOB, NCLOB, BLOB
  bool is_bytes() const;      // RAW, LONG RAW, BLOB, BFILE
};

// Reads a type from the tokens (VARCHAR2(20), NUMBER(10, 2), NUMBER(5,-2),
// TIMESTAMP(3), LONG RAW, INTERVAL DAY(2) TO SECOND(6), ...). Throws ora_error
// 902 for a type the engine does not know, 910/1727/2017 class errors as 902
// too, and 906/907 for broken parentheses.
ora_type parse_type(token_reader& in);

// The type as source text, for the catalog (parse_type reads it back).
std::string type_source(const ora_type& t);

// USER_TAB_COLUMNS.DATA_TYPE: "VARCHAR2", "NUMBER", "TIMESTAMP(6)", "LONG RAW"...
std::string dictionary_type(const ora_type& t);
// USER_TAB_COLUMNS.DATA_LENGTH: bytes, as Oracle reports them.
int dictionary_length(const ora_type& t);
// USER_TAB_COLUMNS.CHAR_LENGTH (0 for non-character types).
int dictionary_char_length(const ora_type& t);

// What an implicit describe reports for a column of this type.
struct describe_info {
  unsigned short type_code = 1;
  unsigned short data_size = 0;
  short precision = 0;
  signed char scale = 0;
  unsigned char charset_form = 0;  // 1 implicit, 2 national, 0 none
};
describe_info describe(const ora_type& t);

// The SQLite declared type of a column of this type (chosen for its affinity).
std::string sqlite_declared_type(const ora_type& t);

}  // namespace engine
