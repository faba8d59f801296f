#pragma once
// Oracle's column types, in one table.
//
// Each row is one Oracle type number with its name and what each part of
// Tessaly makes of it: the dump reader's type and the encoding its bytes are
// decoded with, the type a target table is created with, the Oracle writer's
// column kind and the embedded engine's kind. The reader, the writer, the
// engine and the OCI declarations all take type numbers and names from here;
// a new type is a new row (and its decoder).
//
// Several numbers name one type as different interfaces see it (DATE is 12
// inside the database and 184 as an OCI external type; TIMESTAMP 180 and
// 187), and a few rows have no number: words only a classic CREATE TABLE
// writes. Lookups by number take the first row of the number; lookups by
// name the first row of the name (or of its national form).
// Thread use: constant data; any thread.

#include <array>
#include <cstdint>
#include <string_view>

#include "port/ole/ole_types.h"

// Oracle's type numbers: the internal ones a dump describes columns with
// and the external ones OCI binds, defines and describes with.
enum class oracle_code : std::uint16_t {
  none = 0,  // a classic DDL word with no number of its own
  varchar2 = 1,
  number = 2,
  integer = 3,
  float_ = 4,
  string = 5,  // zero-terminated text
  varnum = 6,
  packed_decimal = 7,
  long_ = 8,
  varchar = 9,
  rowid = 11,
  date = 12,
  varraw = 15,
  native_float = 21,
  native_double = 22,
  raw = 23,
  long_raw = 24,
  opaque = 58,  // XMLTYPE
  unsigned_integer = 68,
  rowid_internal = 69,
  long_varchar = 94,
  long_varraw = 95,
  char_ = 96,
  charz = 97,
  binary_float = 100,
  binary_double = 101,
  rowid_descriptor = 104,
  label = 105,
  named_type = 108,
  ref = 110,
  ref_internal = 111,
  clob = 112,
  blob = 113,
  bfile = 114,
  cfile = 115,
  result_set = 116,
  object = 121,
  nested_table = 122,
  varray = 123,
  timestamp = 180,
  timestamp_tz = 181,
  interval_ym = 182,
  interval_ds = 183,
  ansi_date = 184,
  time = 185,
  time_tz = 186,
  ansi_timestamp = 187,
  ansi_timestamp_tz = 188,
  ansi_interval_ym = 189,
  ansi_interval_ds = 190,
  urowid = 208,
  timestamp_ltz = 231,
  ansi_timestamp_ltz = 232,
};

constexpr std::uint16_t oracle_code_number(oracle_code code) { return static_cast<std::uint16_t>(code); }

// The dump reader's column types: what decides how a column is read. Each
// has its entry in reader_facts below, in this order.
enum oracle_reader_type : int {
  ORA_UNMAPPED = 0,  // a type number the reader cannot decode
  ORA_NUMBER = 1,
  ORA_CHAR = 2,
  ORA_NCHAR = 3,
  ORA_VARCHAR2 = 4,
  ORA_NVARCHAR2 = 5,
  ORA_BLOB = 6,
  ORA_BFILE = 7,
  ORA_CLOB = 8,
  ORA_RAW = 9,
  ORA_LONG_RAW = 10,
  ORA_DATE = 11,
  ORA_FLOAT = 12,
  ORA_LONG = 13,
  ORA_ROWID = 14,
  ORA_TIMESTAMP = 15,
  ORA_KEY = 16,
  ORA_XMLTYPE = 17,
  ORA_OBJECT = 18,
  ORA_NESTED_TABLE = 19,
  ORA_VARRAY = 20,
  ORA_UNKNOWN_WORD = 21,  // a classic type word the reader does not know
  ORA_INTERVAL_YM = 22,   // INTERVAL YEAR TO MONTH
  ORA_INTERVAL_DS = 23,   // INTERVAL DAY TO SECOND
};

// The reader type of a column of the national character set.
constexpr oracle_reader_type oracle_national_reader(oracle_reader_type reader) {
  return reader == ORA_VARCHAR2 ? ORA_NVARCHAR2 : reader == ORA_CHAR ? ORA_NCHAR : reader;
}

// How the reader decodes a value's bytes.
enum class oracle_value_encoding {
  skip,           // the bytes are passed over; empty value
  number,         // NUMBER digits, exact
  float_number,   // NUMBER digits of a FLOAT column, as a double
  binary_float,   // IEEE single (BINARY_FLOAT)
  binary_double,  // IEEE double (BINARY_DOUBLE)
  date,           // 7 bytes
  timestamp,      // 7, 11 or 13 bytes
  timestamp_tz,   // 13 bytes: UTC time and zone (TIMESTAMP WITH TIME ZONE)
  interval_ym,    // 5 bytes, as "+YY-MM" text
  interval_ds,    // 11 bytes, as "+DD HH:MI:SS.FFFFFFFFF" text
  text,           // the database character set
  national_text,  // the national character set
  raw_bytes,      // bytes kept as they are (read by get_longraw_value)
  blob,           // BLOB: skipped in the row, or chunked bytes
  long_text,      // LONG read as character data (Data Pump)
};

// How a reader type's values are typed in the generic model.
enum class oracle_value_rule : std::uint8_t {
  fixed,          // the value type the reader type gives
  by_precision,   // NUMBER: the narrowest integer of its precision, DECIMAL with a scale, else a double
  text_or_bytes,  // XMLTYPE: text where the column's character set is known, else its bytes
};

// What a reader type is, whatever type number it was read from.
struct oracle_reader_facts {
  oracle_reader_type reader;
  oracle_value_rule rule;
  VARTYPE vartype;  // the value type (`fixed`); VT_NULL: the reader keeps no value of it
  bool timestamp;   // a date-time value that keeps fractions of a second
  bool long_;       // LONG or LONG RAW: no size of its own
  // How a value of it held as bytes (or as a date of no date type) is
  // decoded; skip: it is not.
  oracle_value_encoding bytes;
};

namespace oracle_types_detail {

using r = oracle_value_rule;
using e = oracle_value_encoding;

// One entry per reader type, in the order of their numbers.
// clang-format off
inline constexpr oracle_reader_facts reader_facts[] = {
  // reader            rule               value type  timestamp  long   bytes
  {ORA_UNMAPPED,       r::fixed,          VT_NULL,    false,     false, e::skip},
  {ORA_NUMBER,         r::by_precision,   VT_EMPTY,   false,     false, e::skip},
  {ORA_CHAR,           r::fixed,          VT_BSTR,    false,     false, e::skip},
  {ORA_NCHAR,          r::fixed,          VT_BSTR,    false,     false, e::skip},
  {ORA_VARCHAR2,       r::fixed,          VT_BSTR,    false,     false, e::skip},
  {ORA_NVARCHAR2,      r::fixed,          VT_BSTR,    false,     false, e::skip},
  {ORA_BLOB,           r::fixed,          VT_BLOB,    false,     false, e::blob},
  {ORA_BFILE,          r::fixed,          VT_BLOB,    false,     false, e::raw_bytes},
  {ORA_CLOB,           r::fixed,          VT_BSTR,    false,     false, e::skip},
  {ORA_RAW,            r::fixed,          VT_BLOB,    false,     false, e::raw_bytes},
  {ORA_LONG_RAW,       r::fixed,          VT_BLOB,    false,     true,  e::raw_bytes},
  {ORA_DATE,           r::fixed,          VT_DATE,    false,     false, e::skip},
  {ORA_FLOAT,          r::fixed,          VT_R8,      false,     false, e::skip},
  {ORA_LONG,           r::fixed,          VT_BSTR,    false,     true,  e::long_text},
  {ORA_ROWID,          r::fixed,          VT_BSTR,    false,     false, e::skip},
  {ORA_TIMESTAMP,      r::fixed,          VT_DATE,    true,      false, e::skip},
  {ORA_KEY,            r::fixed,          VT_BSTR,    false,     false, e::skip},
  {ORA_XMLTYPE,        r::text_or_bytes,  VT_EMPTY,   false,     false, e::skip},
  {ORA_OBJECT,         r::fixed,          VT_BLOB,    false,     false, e::skip},
  {ORA_NESTED_TABLE,   r::fixed,          VT_BLOB,    false,     false, e::raw_bytes},
  {ORA_VARRAY,         r::fixed,          VT_BLOB,    false,     false, e::raw_bytes},
  {ORA_UNKNOWN_WORD,   r::fixed,          VT_NULL,    false,     false, e::skip},
  // An interval is kept as its text.
  {ORA_INTERVAL_YM,    r::fixed,          VT_BSTR,    false,     false, e::skip},
  {ORA_INTERVAL_DS,    r::fixed,          VT_BSTR,    false,     false, e::skip},
};
// clang-format on

inline constexpr bool reader_facts_in_order = [] {
  for (std::size_t i = 0; i < std::size(reader_facts); ++i)
    if (reader_facts[i].reader != static_cast<int>(i)) return false;
  return true;
}();
static_assert(reader_facts_in_order, "reader_facts is indexed by reader type");

}  // namespace oracle_types_detail

// The facts of a reader type; those of ORA_UNMAPPED for a number that is
// no reader type.
constexpr const oracle_reader_facts& oracle_reader_facts_of(int reader) {
  const auto& facts = oracle_types_detail::reader_facts;
  return reader > 0 && reader < static_cast<int>(std::size(facts)) ? facts[reader] : facts[ORA_UNMAPPED];
}

// The kind of a target column as far as the Oracle writer's values go.
enum class ora_column_kind {
  plain,          // text, RAW, LONG, ROWID ...: the value's own literal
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
  long_raw,       // LONG RAW: its bytes bound as they are, in pieces when long
};

namespace engine {

// The kinds of column the embedded engine keeps.
enum class ora_kind {
  varchar2,
  nvarchar2,
  char_,
  nchar,
  number,
  float_,
  binary_float,
  binary_double,
  long_,
  date,
  timestamp,
  raw,
  long_raw,
  clob,
  nclob,
  blob,
  bfile,
  rowid,
  urowid,
  other  // kept by name only: XMLTYPE, SDO_GEOMETRY, INTERVAL..., TIMESTAMP WITH TIME ZONE
};

// The engine kind of a column of the national character set.
constexpr ora_kind national_kind(ora_kind kind) {
  return kind == ora_kind::varchar2 ? ora_kind::nvarchar2
         : kind == ora_kind::char_  ? ora_kind::nchar
         : kind == ora_kind::clob   ? ora_kind::nclob
                                    : kind;
}

}  // namespace engine

// A classic DDL word's size: `one_size` when exactly one size must be given
// and is the size; `number_sizes` for NUMBER's precision and scale.
inline constexpr int oracle_word_one_size = -1;
inline constexpr int oracle_word_number_sizes = -2;

struct oracle_type {
  oracle_code code;
  std::string_view name;           // Oracle's spelling (the dictionary's DATA_TYPE)
  std::string_view national_name;  // the national character set's form; empty: none
  oracle_reader_type reader;       // ORA_UNMAPPED: the reader cannot decode it
  oracle_value_encoding encoding;  // how the reader decodes it (the database set's form)
  // The number tells what the reader type alone does not (the IEEE width,
  // the time zone, the interval's fields): a column keeps it, and it decides
  // the encoding before anything else.
  bool code_tells;
  VARTYPE word_vartype;  // as a classic CREATE TABLE word: its value type; VT_EMPTY: no such word
  int word_size;         // as such a word: its size, or oracle_word_one_size / oracle_word_number_sizes
  // The type text a target is created with, a pattern of {length},
  // {precision} and {scale}; empty: none.
  std::string_view create_text;
  std::string_view national_create_text;  // the national form's; empty: create_text
  ora_column_kind writer;
  bool writer_reads;  // the writer reads a target column of this name back (as text, number, date or bytes)
  engine::ora_kind engine;
  bool engine_describes;   // an engine column of `engine` kind describes itself with this number
  std::string_view label;  // what a message calls a column of it that is left out; empty: "type <n>"

  constexpr bool is_classic_word() const { return word_vartype != VT_EMPTY; }
};

namespace oracle_types_detail {

using c = oracle_code;
using e = oracle_value_encoding;
using w = ora_column_kind;
using k = engine::ora_kind;
inline constexpr int one = oracle_word_one_size;

// clang-format off
inline constexpr oracle_type rows[] = {
  // code                  name                              national     reader            encoding          tells  word        size  create text                                  national create        writer            reads  engine            describes  label
  {c::varchar2,           "VARCHAR2",                       "NVARCHAR2", ORA_VARCHAR2,     e::text,          false, VT_BSTR,    one,  "VARCHAR2({length})",                        "NVARCHAR2({length})", w::plain,         true,  k::varchar2,      true,  ""},
  {c::number,             "NUMBER",                         "",          ORA_NUMBER,       e::number,        false, VT_R8,      oracle_word_number_sizes, "NUMBER({precision}, {scale})", "",           w::number,        true,  k::number,        true,  ""},
  // FLOAT is a NUMBER with a binary precision: the same number inside.
  {c::number,             "FLOAT",                          "",          ORA_FLOAT,        e::float_number,  false, VT_R8,      4,    "FLOAT",                                     "",                    w::number,        true,  k::float_,        true,  ""},
  {c::integer,            "INTEGER",                        "",          ORA_NUMBER,       e::number,        false, VT_EMPTY,   0,    "NUMBER({precision}, {scale})",              "",                    w::plain,         false, k::number,        false, ""},
  {c::float_,             "FLOAT",                          "",          ORA_FLOAT,        e::float_number,  false, VT_EMPTY,   0,    "FLOAT",                                     "",                    w::number,        false, k::float_,        false, ""},
  {c::string,             "STRING",                         "",          ORA_VARCHAR2,     e::text,          false, VT_EMPTY,   0,    "VARCHAR2({length})",                        "NVARCHAR2({length})", w::plain,         false, k::varchar2,      false, ""},
  {c::long_,              "LONG",                           "",          ORA_LONG,         e::text,          false, VT_BSTR,    0,    "CLOB",                                      "",                    w::plain,         true,  k::long_,         true,  ""},
  {c::varchar,            "VARCHAR",                        "",          ORA_VARCHAR2,     e::text,          false, VT_BSTR,    one,  "VARCHAR2({length})",                        "NVARCHAR2({length})", w::plain,         true,  k::varchar2,      false, ""},
  {c::rowid,              "ROWID",                          "",          ORA_ROWID,        e::text,          false, VT_BSTR,    0,    "ROWID",                                     "",                    w::plain,         true,  k::rowid,         false, ""},
  {c::date,               "DATE",                           "",          ORA_DATE,         e::date,          false, VT_DATE,    8,    "DATE",                                      "",                    w::date,          true,  k::date,          true,  ""},
  {c::raw,                "RAW",                            "",          ORA_RAW,          e::raw_bytes,     false, VT_BLOB,    one,  "RAW({length})",                             "",                    w::plain,         true,  k::raw,           true,  ""},
  {c::long_raw,           "LONG RAW",                       "",          ORA_LONG_RAW,     e::raw_bytes,     false, VT_BLOB,    0,    "LONG RAW",                                  "",                    w::long_raw,      true,  k::long_raw,      true,  ""},
  {c::opaque,             "XMLTYPE",                        "",          ORA_XMLTYPE,      e::text,          false, VT_BSTR,    0,    "XMLTYPE",                                   "",                    w::xml,           true,  k::other,         false, ""},
  {c::unsigned_integer,   "UNSIGNED INTEGER",               "",          ORA_NUMBER,       e::number,        false, VT_EMPTY,   0,    "NUMBER({precision}, {scale})",              "",                    w::plain,         false, k::number,        false, ""},
  {c::rowid_internal,     "ROWID",                          "",          ORA_ROWID,        e::text,          false, VT_EMPTY,   0,    "ROWID",                                     "",                    w::plain,         true,  k::rowid,         false, ""},
  {c::char_,              "CHAR",                           "NCHAR",     ORA_CHAR,         e::text,          false, VT_BSTR,    one,  "CHAR({length})",                            "NCHAR({length})",     w::plain,         true,  k::char_,         true,  ""},
  {c::charz,              "CHARZ",                          "",          ORA_VARCHAR2,     e::text,          false, VT_EMPTY,   0,    "VARCHAR2({length})",                        "NVARCHAR2({length})", w::plain,         false, k::varchar2,      false, ""},
  // The IEEE types keep their own names and widths: only they hold NaN and infinities.
  {c::binary_float,       "BINARY_FLOAT",                   "",          ORA_FLOAT,        e::binary_float,  true,  VT_R4,      4,    "BINARY_FLOAT",                              "",                    w::binary_float,  true,  k::binary_float,  true,  ""},
  {c::binary_double,      "BINARY_DOUBLE",                  "",          ORA_FLOAT,        e::binary_double, true,  VT_R8,      8,    "BINARY_DOUBLE",                             "",                    w::binary_double, true,  k::binary_double, true,  ""},
  {c::rowid_descriptor,   "ROWID",                          "",          ORA_UNMAPPED,     e::skip,          false, VT_EMPTY,   0,    "",                                          "",                    w::plain,         true,  k::rowid,         true,  ""},
  {c::named_type,         "NAMED TYPE",                     "",          ORA_UNMAPPED,     e::skip,          false, VT_EMPTY,   0,    "",                                          "",                    w::plain,         false, k::other,         true,  ""},
  {c::ref_internal,       "REF",                            "",          ORA_UNMAPPED,     e::skip,          false, VT_EMPTY,   0,    "",                                          "",                    w::plain,         false, k::other,         false, "REF"},
  {c::clob,               "CLOB",                           "NCLOB",     ORA_CLOB,         e::text,          false, VT_BSTR,    0,    "CLOB",                                      "NCLOB",               w::clob,          true,  k::clob,          true,  ""},
  {c::blob,               "BLOB",                           "",          ORA_BLOB,         e::blob,          false, VT_BLOB,    0,    "BLOB",                                      "",                    w::blob,          true,  k::blob,          true,  ""},
  {c::bfile,              "BFILE",                          "",          ORA_BFILE,        e::raw_bytes,     false, VT_BLOB,    0,    "BFILE",                                     "",                    w::plain,         true,  k::bfile,         true,  ""},
  {c::cfile,              "CFILE",                          "",          ORA_CLOB,         e::text,          false, VT_EMPTY,   0,    "CLOB",                                      "",                    w::plain,         false, k::clob,          false, ""},
  // An object column: SDO_GEOMETRY is the one the reader keeps.
  {c::object,             "SDO_GEOMETRY",                   "",          ORA_OBJECT,       e::skip,          false, VT_EMPTY,   0,    "SDO_GEOMETRY",                              "",                    w::geometry,      false, k::other,         false, "object"},
  {c::nested_table,       "NESTED TABLE",                   "",          ORA_NESTED_TABLE, e::raw_bytes,     false, VT_EMPTY,   0,    "",                                          "",                    w::plain,         false, k::other,         false, "nested table"},
  {c::varray,             "VARRAY",                         "",          ORA_VARRAY,       e::raw_bytes,     false, VT_EMPTY,   0,    "RAW({length})",                             "",                    w::plain,         false, k::raw,           false, "VARRAY"},
  {c::timestamp,          "TIMESTAMP",                      "",          ORA_TIMESTAMP,    e::timestamp,     true,  VT_DATE,    0,    "TIMESTAMP({scale})",                        "",                    w::timestamp,     true,  k::timestamp,     false, ""},
  {c::timestamp_tz,       "TIMESTAMP WITH TIME ZONE",       "",          ORA_TIMESTAMP,    e::timestamp_tz,  true,  VT_DATE,    0,    "TIMESTAMP({scale}) WITH TIME ZONE",         "",                    w::timestamp_tz,  false, k::other,         false, ""},
  // An interval arrives as its text (+YY-MM, +DD HH:MI:SS.FFFFFFFFF).
  {c::interval_ym,        "INTERVAL YEAR TO MONTH",         "",          ORA_INTERVAL_YM,  e::interval_ym,   true,  VT_BSTR,    0,    "INTERVAL YEAR({precision}) TO MONTH",       "",                    w::interval_ym,   false, k::other,         false, ""},
  {c::interval_ds,        "INTERVAL DAY TO SECOND",         "",          ORA_INTERVAL_DS,  e::interval_ds,   true,  VT_BSTR,    0,    "INTERVAL DAY({precision}) TO SECOND({scale})", "",                 w::interval_ds,   false, k::other,         false, ""},
  {c::ansi_date,          "DATE",                           "",          ORA_DATE,         e::date,          false, VT_EMPTY,   0,    "DATE",                                      "",                    w::date,          true,  k::date,          false, ""},
  {c::time,               "TIME",                           "",          ORA_TIMESTAMP,    e::timestamp,     false, VT_EMPTY,   0,    "TIMESTAMP",                                 "",                    w::plain,         false, k::other,         false, ""},
  {c::time_tz,            "TIME WITH TIME ZONE",            "",          ORA_TIMESTAMP,    e::timestamp,     false, VT_EMPTY,   0,    "TIMESTAMP",                                 "",                    w::plain,         false, k::other,         false, ""},
  {c::ansi_timestamp,     "TIMESTAMP",                      "",          ORA_TIMESTAMP,    e::timestamp,     false, VT_EMPTY,   0,    "TIMESTAMP",                                 "",                    w::timestamp,     true,  k::timestamp,     true,  ""},
  {c::ansi_timestamp_tz,  "TIMESTAMP WITH TIME ZONE",       "",          ORA_TIMESTAMP,    e::timestamp,     false, VT_EMPTY,   0,    "TIMESTAMP",                                 "",                    w::timestamp_tz,  false, k::other,         true,  ""},
  {c::ansi_interval_ym,   "INTERVAL YEAR TO MONTH",         "",          ORA_UNMAPPED,     e::skip,          false, VT_EMPTY,   0,    "",                                          "",                    w::interval_ym,   false, k::other,         true,  ""},
  {c::ansi_interval_ds,   "INTERVAL DAY TO SECOND",         "",          ORA_UNMAPPED,     e::skip,          false, VT_EMPTY,   0,    "",                                          "",                    w::interval_ds,   false, k::other,         true,  ""},
  // UROWID's bytes in a Data Pump row are no text the reader knows.
  {c::urowid,             "UROWID",                         "",          ORA_UNMAPPED,     e::skip,          false, VT_EMPTY,   0,    "",                                          "",                    w::plain,         true,  k::urowid,        true,  "UROWID"},
  {c::timestamp_ltz,      "TIMESTAMP WITH LOCAL TIME ZONE", "",          ORA_TIMESTAMP,    e::timestamp,     true,  VT_DATE,    0,    "TIMESTAMP({scale}) WITH LOCAL TIME ZONE",   "",                    w::timestamp,     false, k::other,         false, ""},
  {c::ansi_timestamp_ltz, "TIMESTAMP WITH LOCAL TIME ZONE", "",          ORA_TIMESTAMP,    e::timestamp,     false, VT_EMPTY,   0,    "TIMESTAMP",                                 "",                    w::timestamp,     false, k::other,         true,  ""},
  // Words of a classic CREATE TABLE only: a classic dump writes a UROWID
  // as its text, and KEY is a column of Oracle's own tables.
  {c::none,               "UROWID",                         "",          ORA_ROWID,        e::text,          false, VT_BSTR,    0,    "",                                          "",                    w::plain,         false, k::urowid,        false, ""},
  {c::none,               "KEY",                            "",          ORA_KEY,          e::text,          false, VT_BSTR,    0,    "",                                          "",                    w::plain,         false, k::other,         false, ""},
};
// clang-format on

// Type number -> index of its first row + 1 (0: no row).
inline constexpr std::array<std::uint8_t, 256> index_by_code = [] {
  std::array<std::uint8_t, 256> index{};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const auto n = oracle_code_number(rows[i].code);
    if (n != 0 && index[n] == 0) index[n] = static_cast<std::uint8_t>(i + 1);
  }
  return index;
}();

static_assert(std::size(rows) < 255);

}  // namespace oracle_types_detail

// Every row, in order.
constexpr const auto& oracle_type_rows() { return oracle_types_detail::rows; }

// The first row of a type number; nullptr for a number the table lacks.
// Constant time: the Data Pump rows ask it for every value.
constexpr const oracle_type* oracle_type_of(std::uint16_t code) {
  if (code == 0 || code >= oracle_types_detail::index_by_code.size()) return nullptr;
  const auto at = oracle_types_detail::index_by_code[code];
  return at == 0 ? nullptr : &oracle_types_detail::rows[at - 1];
}
constexpr const oracle_type* oracle_type_of(oracle_code code) { return oracle_type_of(oracle_code_number(code)); }

// The first row the reader reads as `reader` (its plain name for messages).
constexpr const oracle_type* oracle_type_read_as(oracle_reader_type reader) {
  for (const auto& row : oracle_types_detail::rows)
    if (row.reader == reader) return &row;
  return nullptr;
}

// A found name: its row, and whether it names the national form.
struct oracle_type_match {
  const oracle_type* type = nullptr;
  bool national = false;
  explicit constexpr operator bool() const { return type != nullptr; }
};

// The first row whose name or national name is `name` (upper case, as
// Oracle spells it); `classic_words_only` looks only at classic DDL words.
constexpr oracle_type_match oracle_type_named(std::string_view name, bool classic_words_only = false) {
  for (const auto& row : oracle_types_detail::rows) {
    if (classic_words_only && !row.is_classic_word()) continue;
    if (row.name == name) return {&row, false};
    if (!row.national_name.empty() && row.national_name == name) return {&row, true};
  }
  return {};
}

// The engine's own spelling of a type: the row of that name (or national
// name) an engine column describes itself with.
constexpr oracle_type_match oracle_engine_type_named(std::string_view name) {
  for (const auto& row : oracle_types_detail::rows) {
    if (!row.engine_describes) continue;
    if (row.name == name) return {&row, false};
    if (!row.national_name.empty() && row.national_name == name) return {&row, true};
  }
  return {};
}

// The row an engine column of `kind` describes itself with (the first one
// marked so; for `other` the named-type row, the engine telling the zoned
// and interval forms apart by their text).
constexpr oracle_type_match oracle_type_of_engine_kind(engine::ora_kind kind) {
  for (const auto& row : oracle_types_detail::rows) {
    if (!row.engine_describes) continue;
    if (row.engine == kind) return {&row, false};
    if (!row.national_name.empty() && engine::national_kind(row.engine) == kind) return {&row, true};
  }
  return {};
}
