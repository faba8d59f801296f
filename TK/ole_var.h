// ole_variant: the one value type of the generic database model.
//
// Every field of every record, every column default and every value the
// Oracle writer turns into a literal or a LOB is an ole_variant. It wraps a
// VARIANT (port/ole) and adds what the VARIANT cannot carry: 64-bit
// integers (i8_value, ui8_value) and dates as a `date_time` that keeps the
// whole fraction of the second and, for a TIMESTAMP WITH TIME ZONE, the
// offset from UTC of the local time it holds (date_value, zone_minutes).
// The VARIANT beside them keeps the OLE DATE of the whole seconds.
// It converts to and from text in fixed forms that ignore the C locale
// ('.' always). Values are not shared between threads; no locks.
//
// Wide text is std::u16string (UTF-16, the project's one wide type); narrow
// text is UTF-8.
//
// Stricter than the plain conversions (see port/ole/README.md): integer text that does not
// fit its type, and number text that is not a number, make from_string throw
// ole_type_exception instead of wrapping or reading 0; a DECIMAL holds
// Oracle NUMBER's whole range (38 digits, 1e-130 … 9.99e125), and text
// beyond it throws instead of giving VT_EMPTY; a hexadecimal pair that is
// not hexadecimal throws instead of giving byte 00; ole_guid_extractor checks
// that 36 characters follow the '{'.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TK/tk_excep.h"
#include "port/ole/oleauto.h"

namespace port {
class spill_file;
}

// The error of a failed text-to-value conversion: a level-1 tk_exception
// whose message is "The operating type is not supported yet".
class ole_type_exception : public tk_exception {
 public:
  ole_type_exception();
};

class ole_variant {
 public:
  // VT_EMPTY.
  ole_variant();
  ole_variant(bool v);                                           // VT_BOOL, true is -1
  ole_variant(char v);                                           // VT_I1
  ole_variant(signed char v);                                    // VT_I1
  ole_variant(unsigned char v);                                  // VT_UI1
  ole_variant(short v);                                          // VT_I2
  ole_variant(unsigned short v);                                 // VT_UI2
  ole_variant(int v);                                            // VT_I4
  ole_variant(unsigned int v);                                   // VT_UI4
  ole_variant(long v);                                           // VT_I8 (hyper; long is 64-bit here)
  ole_variant(unsigned long v);                                  // VT_UI8
  ole_variant(long long v);                                      // VT_I8
  ole_variant(unsigned long long v);                             // VT_UI8
  ole_variant(float v);                                          // VT_R4
  ole_variant(double v);                                         // VT_R8
  ole_variant(const CY& v);                                      // VT_CY
  ole_variant(const DECIMAL& v);                                 // VT_DECIMAL
  ole_variant(const char16_t* text);                             // VT_BSTR, up to the first zero (null: empty text)
  ole_variant(const char* text);                                 // VT_BSTR (UTF-8; null: empty text)
  ole_variant(const std::string& text);                          // VT_BSTR, attach_string
  ole_variant(const std::u16string& text);                       // VT_BSTR, attach_wstring
  ole_variant(const SYSTEMTIME& st);                             // VT_DATE with milliseconds
  ole_variant(std::size_t size, const unsigned char* bytes);     // VT_ARRAY|VT_UI1
  explicit ole_variant(const std::vector<std::uint8_t>& bytes);  // VT_ARRAY|VT_UI1
  ole_variant(const ole_variant& o);
  ole_variant(ole_variant&& o) noexcept;
  virtual ~ole_variant();

  ole_variant& operator=(const ole_variant& o);
  ole_variant& operator=(ole_variant&& o) noexcept;
  ole_variant& operator=(const std::vector<std::uint8_t>& bytes);  // attach_binary
  ole_variant& operator=(const std::string& text);                 // attach_string
  ole_variant& operator=(const std::u16string& text);              // attach_wstring

  // VT_NULL, and a VT_DATE from an OLE date number (its SYSTEMTIME from
  // VariantTimeToSystemTime; a number out of range gives VT_EMPTY).
  static ole_variant make_null();
  static ole_variant from_date_number(DATE d);
  // A VT_DATE that keeps the whole fraction of its second and, when given,
  // the offset from UTC in minutes of the local time it holds.
  // REQUIRES: when.nanosecond < 1 000 000 000 (internal error ole_var 240).
  static ole_variant make_timestamp(const date_time& when, std::optional<int> zone_minutes = std::nullopt);
  // The same from a SYSTEMTIME's fields (its milliseconds ignored) and
  // `nanoseconds` (0 to 999 999 999).
  static ole_variant make_timestamp(const SYSTEMTIME& st, std::uint32_t nanoseconds,
                                    std::optional<int> zone_minutes = std::nullopt);

  // Byte arrays. REQUIRES: bytes != nullptr when size > 0 (internal error
  // ole_var 829 otherwise).
  void attach_binary(std::size_t size, const unsigned char* bytes);
  void attach_binary(const std::vector<std::uint8_t>& bytes);
  // Makes the value a zero-filled byte array of `size` bytes (an existing
  // byte array is resized, keeping its first bytes).
  void allocate_safe_array(std::size_t size);
  // Text (narrow: UTF-8).
  void attach_string(std::string_view text);
  void attach_wstring(std::u16string_view text);
  // Back to VT_EMPTY.
  void clear();

  // Refilling in place, for a value slot that takes one value after another
  // (a row's field, row after row): the old value goes, but the text and
  // byte buffers keep their capacity, so that a slot taking the same kind of
  // value again does not allocate. The value is the one the matching
  // constructor makes. A slot keeps at most the capacity of the largest
  // value it held.
  // Inline, as the dump reader refills a slot for every value.
  void set_empty() { reset_keeping_buffers(); }
  // VT_I1, VT_I2, VT_I4 or VT_I8 holding v. REQUIRES: v fits vt (internal
  // error ole_var 905 for another vt).
  void set_integer(VARTYPE vt, std::int64_t v) {
    reset_keeping_buffers();
    switch (vt) {
      case VT_I1: value.cVal = static_cast<std::int8_t>(v); break;
      case VT_I2: value.iVal = static_cast<std::int16_t>(v); break;
      case VT_I4: value.lVal = static_cast<std::int32_t>(v); break;
      case VT_I8:
        value.llVal = v;
        i8_value = v;
        break;
      default: not_an_integer_type();
    }
    value.vt = vt;
  }
  void set_float(float v) {  // VT_R4
    reset_keeping_buffers();
    value.vt = VT_R4;
    value.fltVal = v;
  }
  void set_double(double v) {  // VT_R8
    reset_keeping_buffers();
    value.vt = VT_R8;
    value.dblVal = v;
  }
  void set_decimal(const DECIMAL& v) {  // VT_DECIMAL
    reset_keeping_buffers();
    value.vt = VT_DECIMAL;
    value.decVal = v;
  }
  // VT_BSTR: its text, empty, for the caller to fill (valid while the value
  // lives and is not changed otherwise).
  std::u16string& set_text() {
    reset_keeping_buffers();
    value.vt = VT_BSTR;
    return value.bstrVal;
  }
  // VT_ARRAY_UI1 holding a copy of the n bytes. REQUIRES: bytes != nullptr
  // when n > 0 (internal error ole_var 829).
  void set_bytes(const unsigned char* bytes, std::size_t n);
  // As make_timestamp. REQUIRES: nanoseconds < 1 000 000 000 (internal
  // error ole_var 240).
  void set_timestamp(const date_time& when, std::optional<int> zone_minutes = std::nullopt);
  void set_timestamp(const SYSTEMTIME& st, std::uint32_t nanoseconds, std::optional<int> zone_minutes = std::nullopt);

  // A value too large to hold in memory, kept in a temporary file: bytes
  // (VT_ARRAY_UI1) or text written as UTF-8 (VT_BSTR). Copies share the
  // file. A writer that knows such a value reads it from `spilled()` in
  // pieces; every other accessor reads it whole into memory first, so that
  // a path that does not know it still gets the whole value.
  // REQUIRES: vt is VT_ARRAY_UI1 or VT_BSTR and file is not null (internal
  // error ole_var 930).
  void set_spilled(VARTYPE vt, std::shared_ptr<const port::spill_file> file);
  // The file of a spilled value; null for any other value.
  const std::shared_ptr<const port::spill_file>& spilled() const { return spill_; }

  // Text forms (see the .cpp for each type).
  virtual std::string to_string() const;
  virtual std::u16string to_wstring() const;

  // The value as a double. REQUIRES: a numeric type, VT_EMPTY, VT_NULL or
  // VT_BOOL (internal error ole_var 612 for any other).
  double to_double() const;
  // True when to_double accepts the type.
  static bool is_numeric_vartype(VARTYPE vt);

  // A byte array's element count, and in *data its bytes (valid while the
  // value lives and is not changed); 0 and nullptr for any other value.
  std::size_t get_bytes(const unsigned char** data) const;

  // Text to a value of type vt. Throws
  // ole_type_exception when the text is not a value of that type.
  static ole_variant from_string(std::string_view text, VARTYPE vt);
  static ole_variant from_wstring(std::u16string_view text, VARTYPE vt);

  // The value type.
  VARTYPE vt() const { return value.vt; }
  bool is_empty() const { return value.vt == VT_EMPTY; }
  bool is_null() const { return value.vt == VT_NULL; }

  // Typed access. Each throws ole_type_exception when vt() is not its type.
  bool get_bool() const;                                    // VT_BOOL: true when -1
  std::int8_t get_i1() const;                               // VT_I1
  std::uint8_t get_ui1() const;                             // VT_UI1
  std::int16_t get_i2() const;                              // VT_I2
  std::uint16_t get_ui2() const;                            // VT_UI2
  std::int32_t get_i4() const;                              // VT_I4 (and VT_INT)
  std::uint32_t get_ui4() const;                            // VT_UI4 (and VT_UINT)
  std::int64_t get_i8() const;                              // VT_I8
  std::uint64_t get_ui8() const;                            // VT_UI8
  float get_r4() const;                                     // VT_R4
  double get_r8() const;                                    // VT_R8
  CY get_cy() const;                                        // VT_CY
  const DECIMAL& get_decimal() const;                       // VT_DECIMAL
  DATE get_date() const;                                    // VT_DATE: the OLE date number
  const date_time& get_date_time() const;                   // VT_DATE: down to the nanosecond
  SYSTEMTIME get_systemtime() const;                        // VT_DATE: with milliseconds
  std::uint32_t get_nanoseconds() const;                    // VT_DATE: the fraction of the second
  std::optional<int> get_zone_minutes() const;              // VT_DATE: its UTC offset, when it has one
  const std::u16string& get_bstr() const;                   // VT_BSTR
  const std::vector<std::uint8_t>& get_byte_array() const;  // VT_ARRAY|VT_UI1

  // The underlying VARIANT (VT_I8/VT_UI8 also carry their value in it).
  const VARIANT& variant() const {
    if (spill_) load_spill();
    return value;
  }

  // Equality: same type and same value (DECIMAL by value, so 1.50 == 1.5;
  // VT_DATE by its fields, nanoseconds and zone; R4/R8 as floating ==).
  friend bool operator==(const ole_variant& a, const ole_variant& b);
  // Ordering: numbers of any numeric type by value (integers, CY and
  // DECIMAL exactly), text by UTF-16 code units, dates by their fields and
  // nanoseconds (a zone is not weighed),
  // bytes lexicographically, VT_BOOL as numbers; unordered across these
  // classes, with VT_EMPTY/VT_NULL, or with a NaN.
  std::partial_ordering compare(const ole_variant& o) const;

 protected:
  std::int64_t i8_value = 0;
  std::uint64_t ui8_value = 0;
  date_time date_value{};
  std::optional<std::int16_t> zone_minutes;
  // Mutable: a spilled value is read into it on first use (load_spill).
  mutable VARIANT value;

 private:
  void initialize();
  void copy_from(const ole_variant& o);
  // VT_EMPTY with every field reset; text and bytes emptied, their buffers kept.
  void reset_keeping_buffers() {
    value.vt = VT_EMPTY;
    value.llVal = 0;
    value.decVal = DECIMAL();
    value.bstrVal.clear();
    value.parray.clear();
    i8_value = 0;
    ui8_value = 0;
    date_value = date_time{};
    zone_minutes.reset();
    drop_spill();
  }
  // The value no longer comes from a file (it is being replaced).
  void drop_spill() {
    spill_.reset();
    spill_loaded_ = false;
  }
  // Reads a spilled value's file into `value`, once.
  void load_spill() const;
  std::shared_ptr<const port::spill_file> spill_;
  mutable bool spill_loaded_ = false;
  // Throws internal error ole_var 905; out of line, away from set_integer.
  [[noreturn]] static void not_an_integer_type();
  // A VT_DATE of `when` (no zone), its OLE date number computed.
  void fill_date(const date_time& when);
};

// True for VT_BSTR and VT_DATE, whose SQL literals the writer quotes.
bool is_quoted_vartype(VARTYPE vt);

// Finds a GUID written in a text after the word "guid" (or else "GUID").
class ole_guid_extractor {
 public:
  explicit ole_guid_extractor(std::string_view text);
  explicit ole_guid_extractor(std::u16string_view text);
  // The 32 hexadecimal digits of the GUID after the '{' (without the
  // dashes), or empty text when there is none or fewer than 36 characters
  // follow the '{'.
  std::u16string get_guid() const;

 private:
  void locate();
  std::u16string text;
  std::size_t start = std::u16string::npos;  // the '{'
};
