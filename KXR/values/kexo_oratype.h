// Oracle column types as the dump reader sees them.
//
// A dump describes a column by Oracle's type number (the Data Pump XML, the
// binary description behind a classic INSERT) or by its type word (a classic
// CREATE TABLE). The reader works with its own small set of types, the
// oratype numbers below, which decide how a column's values are decoded;
// the generic model needs a value type (VARTYPE), and the target table is
// created from the Oracle type text (all of them rows of
// port/oci/oracle_types.h). `t_orcale_ftd` is a column description
// (t_ftd) that carries the oratype and the column's character-set id; the
// functions convert between the views. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "UDB/udb_db.h"
#include "port/oci/oracle_types.h"

// The reader's column types and the Oracle type numbers the value decoding
// tells apart within one of them, from the one table of Oracle types.
using kexo_oratype = oracle_reader_type;
inline constexpr std::uint16_t ORA_CODE_BINARY_FLOAT = oracle_code_number(oracle_code::binary_float);
inline constexpr std::uint16_t ORA_CODE_BINARY_DOUBLE = oracle_code_number(oracle_code::binary_double);
inline constexpr std::uint16_t ORA_CODE_TIMESTAMP = oracle_code_number(oracle_code::timestamp);
inline constexpr std::uint16_t ORA_CODE_TIMESTAMP_TZ = oracle_code_number(oracle_code::timestamp_tz);
inline constexpr std::uint16_t ORA_CODE_INTERVAL_YM = oracle_code_number(oracle_code::interval_ym);
inline constexpr std::uint16_t ORA_CODE_INTERVAL_DS = oracle_code_number(oracle_code::interval_ds);
inline constexpr std::uint16_t ORA_CODE_TIMESTAMP_LTZ = oracle_code_number(oracle_code::timestamp_ltz);

// A dump column: a t_ftd with the reader's type and the column's Oracle
// character-set id (0 until a description gives one). `type_code` is the
// Oracle type number when the dump gives it (0 otherwise); it tells the IEEE
// forms of BINARY_FLOAT and BINARY_DOUBLE from FLOAT's NUMBER form.
class t_orcale_ftd : public t_ftd {
 public:
  t_orcale_ftd(int size, int oratype, const std::u16string& name, int vartype, bool b_not_null, bool auto_increment,
               const ole_variant& default_value);

  // Oracle type number -> oratype (5 and 3 for the national forms of
  // VARCHAR2 and CHAR, told by character-set id 2000).
  static int native2oratype(int type_num, std::uint16_t charset_id);
  // The same, told whether the column is of the national character set
  // (a Data Pump column's CHARSETFORM 2, whatever that set's id).
  static int native2oratype_of_form(int type_num, bool national);
  // oratype -> value type, from size, precision, scale and charset id.
  static VARTYPE ora2oletype(int oratype, int size, int precision, int scale, std::uint16_t charset_id);

  std::int32_t oratype = 0;
  std::uint16_t charset_id = 0;
  std::uint16_t type_code = 0;
  // Set once a value of this column has lost its time zone region (told
  // to the user once per column).
  mutable bool zone_loss_reported = false;
  // Data Pump: stored columns the table leaves out (types the reader cannot
  // decode), each one in-line value in the row, just before this column and,
  // on the last column, after it.
  std::uint16_t hidden_before = 0;
  std::uint16_t hidden_after = 0;
};

// Oracle type number -> the type text a target table is created with.
// Date-time and interval types carry their declared precisions: for
// TIMESTAMP types `scale` is the fraction's digits; for INTERVAL YEAR TO
// MONTH `precision` is the year digits; for INTERVAL DAY TO SECOND
// `precision` the day digits and `scale` the fraction's digits.
// Throws message 46 ("Unknown field type", level 0) for a number it does not
// know.
std::u16string native2text(int type_num, int length, std::uint16_t charset_id, int precision, int scale);
// The same, told whether the column is of the national character set.
std::u16string native2text_of_form(int type_num, int length, bool national, int precision, int scale);
// The same of a row of the table (a row without a number of its own too).
// REQUIRES: row.create_text is not empty.
std::u16string kexo_create_text(const oracle_type& row, int length, bool national, int precision, int scale);

// What a classic CREATE TABLE type word makes of a column.
struct kexo_column_type {
  VARTYPE vartype = VT_EMPTY;
  int size = 0;
  int precision = 0;
  int scale = 0;
  int oratype = ORA_UNKNOWN_WORD;
  std::uint16_t type_code = 0;       // 100/101 for BINARY_FLOAT/BINARY_DOUBLE
  bool national = false;             // NCHAR, NVARCHAR2, NCLOB: the national character set
  const oracle_type* row = nullptr;  // the table's row the word reads as; null: a word it lacks
};

// The column type of a classic type text: `type_text` is the column's second
// word (e.g. NUMBER(10,2), VARCHAR2(20 CHAR), TIMESTAMP(6)); `next_word` the
// word after it (RAW makes LONG a LONG RAW). The type is told by the type
// name itself (an owner prefix and quotes aside), never by a word inside a
// longer name, so a user type MYDATE_T is not a DATE; VARCHAR reads as
// VARCHAR2 and NCLOB as a CLOB of the national set. Returns false when a
// type that needs exactly one size has another count, or the sizes cannot
// be read.
bool kexo_classic_type(std::string_view type_text, std::string_view next_word, kexo_column_type* out);

// Whether a target column of a classic word is made with the word as the
// dump spells it: its row's create text names the word's own type (sizes
// aside), so the dump's sizes stand as Oracle wrote them (FLOAT(126),
// NUMBER(*,0)). Otherwise the create text names the type the word is read
// as, and the target is made with that.
bool kexo_target_keeps_word(const oracle_type& row);

// The numbers between the first "(" and the first ")": "*" counts as 9, a
// trailing word (BYTE, CHAR) is ignored. False when the parentheses are
// missing or out of order.
bool kexo_type_sizes(std::string_view type_text, int* sizes, int capacity, int* count);
