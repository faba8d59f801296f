#pragma once
// ora_type: one result column of a query, read through OCI.
//
// One subclass per group of OCI data types; each knows how to define its
// column on a statement (into a buffer, a LOB locator or a date-time
// descriptor it owns), how to turn the fetched value into an ole_variant and
// how to describe its column as a t_ftd. Built from the column's describe
// parameter by ora_query_results::gen_co_by_type, on the engine of the query
// it belongs to. Owns its define handle and its buffer or descriptor;
// non-copyable; used by the thread that built it.
// REQUIRES: the engine it is given outlives it.

#include <memory>
#include <string>
#include <vector>

#include "port/oci/oci_api.h"
#include "port/ole/ole_types.h"

class ora_engine;
class t_ftd;
class udb_field;
class ole_variant;

class ora_type {
 public:
  // Reads the column's name and nullability from the describe parameter.
  ora_type(ora_engine& engine, OCIParam* param, ub2 type, int size);
  virtual ~ora_type();
  ora_type(const ora_type&) = delete;
  ora_type& operator=(const ora_type&) = delete;

  virtual VARTYPE get_vartype() const;
  // A new description of the column (owned by the caller).
  virtual std::unique_ptr<t_ftd> get_ftd() const;
  // Stores the fetched value into `field`.
  virtual void to_variant(udb_field& field) = 0;
  // OCIDefineByPos of the column at `position` (1-based).
  virtual void define(OCIStmt* stmt, int position) = 0;

  OCIDefine* define_handle = nullptr;
  std::u16string name;
  ub1 nullable = 0;
  int size = 0;
  ub2 type = 0;
  sb2 indicator = 0;

 protected:
  ora_engine& engine_;

  // OCIDefineByPos with the object's indicator, default mode.
  void define_into(OCIStmt* stmt, int position, void* value, sb4 value_size, ub2 sqlt, ub2* length = nullptr);
  // An attribute of the describe parameter.
  void read_attribute(OCIParam* param, void* value, ub4 attribute);
};

// NUMBER (and FLOAT, BINARY_FLOAT, BINARY_DOUBLE): read as text, handled
// under the refined value type of its precision and scale.
class ora_number : public ora_type {
 public:
  ora_number(ora_engine& engine, OCIParam* param);
  VARTYPE get_vartype() const override { return refined; }
  std::unique_ptr<t_ftd> get_ftd() const override;
  void to_variant(udb_field& field) override;
  void define(OCIStmt* stmt, int position) override;

  int precision = 0;
  int scale = 0;
  VARTYPE refined = VT_R8;

 private:
  // BINARY_FLOAT and BINARY_DOUBLE are read as doubles: every IEEE value
  // (NaN, infinities, beyond 1e126) has no NUMBER text.
  bool binary_ = false;
  double binary_value_ = 0;
  char16_t buffer[255] = {};
};

// VARCHAR2, NVARCHAR2, CHAR, NCHAR: text of the described size, read by
// its length so that a NUL inside it stays.
class ora_string : public ora_type {
 public:
  ora_string(ora_engine& engine, OCIParam* param);
  void to_variant(udb_field& field) override;
  void define(OCIStmt* stmt, int position) override;

 private:
  std::vector<char16_t> buffer;
  ub2 length = 0;
};

// RAW: the bytes fetched.
class ora_binary : public ora_type {
 public:
  ora_binary(ora_engine& engine, OCIParam* param);
  void to_variant(udb_field& field) override;
  void define(OCIStmt* stmt, int position) override;

 private:
  std::vector<unsigned char> buffer;
  ub2 length = 0;
};

// Types read as text through a buffer of a fixed number of UTF-16 units:
// LONG, LONG RAW (as "0x" and hexadecimal digits), named types, ROWID,
// intervals.
class ora_str_repr : public ora_type {
 public:
  ora_str_repr(ora_engine& engine, OCIParam* param, ub2 type, int units);
  void to_variant(udb_field& field) override;
  void define(OCIStmt* stmt, int position) override;

 private:
  // Set only up to its terminator: a LONG's buffer is megabytes, and a
  // fetch writes its value with a terminator of its own.
  std::unique_ptr<char16_t[]> buffer;
};

// Any type the writer does not read: described as text of size 18, read as
// "<unsupported type>".
class ora_dummy : public ora_type {
 public:
  ora_dummy(ora_engine& engine, OCIParam* param);
  void to_variant(udb_field& field) override;
  void define(OCIStmt*, int) override {}
};

// CLOB, BLOB: read through a LOB locator in pieces.
class ora_lob : public ora_type {
 public:
  static constexpr ub4 piece_bytes = 32768;

  ora_lob(ora_engine& engine, OCIParam* param, ub2 type);
  ~ora_lob() override;
  void to_variant(udb_field& field) override;
  void define(OCIStmt* stmt, int position) override;
  // Reads from `offset` (1-based, UTF-16 units for a CLOB, bytes for a
  // BLOB) into `buffer` of `bytes` bytes; returns the units read.
  ub4 read_lob(ub4 offset, void* buffer, ub4 bytes);

 private:
  OCILobLocator* locator = nullptr;
};

// DATE and the TIMESTAMP types: read through a date-time descriptor, with
// the whole fraction of the second. A TIMESTAMP WITH TIME ZONE is read as
// its text "YYYY-MM-DD HH:MI:SS.f +HH:MM" so that its offset comes along;
// a text of another form arrives as text.
class ora_date : public ora_type {
 public:
  ora_date(ora_engine& engine, OCIParam* param, ub2 type);
  ~ora_date() override;
  void to_variant(udb_field& field) override;
  void define(OCIStmt* stmt, int position) override;

 private:
  OCIDateTime* descriptor = nullptr;
  std::vector<char16_t> zoned_text_;
};

// "2007-10-03 13:54:22.123456789 -06:00" (fraction and offset optional) as
// a VT_DATE with nanoseconds and zone; VT_EMPTY for any other text.
ole_variant ora_parse_timestamp_text(const std::u16string& text);

// The text "<unsupported type>".
extern const char16_t* const ora_unsupported_type_text;
