/*
 * Translates numeric column type codes into an ORA_ type constant and into the SQL text of the
 * type, and turns the ORA_ constant into the VARTYPE for its values. The native2 functions taking
 * a character set id only work out whether the column is national and leave the mapping to their
 * _of_form counterparts. Constant and text come from separate code tables, so a new code needs an
 * entry in both. They also differ on an unknown code: one returns ORA_UNMAPPED, the other throws.
 */
#include "KXR/kexo_oratype.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <initializer_list>

#include "KXR/kexo_charset.h"
#include "KXR/kexo_msg.h"
#include "TK/tk_excep.h"
#include "TK/tk_log.h"

namespace {

bool in(int v, std::initializer_list<int> set) {
  return std::find(set.begin(), set.end(), v) != set.end();
}

std::u16string widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace

t_orcale_ftd::t_orcale_ftd(int size, int oratype_, const std::u16string& name, int vartype,
                           bool b_not_null, bool auto_increment, const ole_variant& default_value)
    : t_ftd(size, name, vartype, b_not_null, auto_increment, default_value, u""),
      oratype(oratype_) {}

// Only AL16UTF16 counts as national here, so a column in a UTF8 national set needs
// native2oratype_of_form with the flag given outright.
int t_orcale_ftd::native2oratype(int type_num, std::uint16_t charset_id) {
  return native2oratype_of_form(type_num, charset_id == kexo_id_al16utf16);
}

int t_orcale_ftd::native2oratype_of_form(int type_num, bool national) {
  tk_trace(1, "t_orcale_ftd::native2oratype({})", type_num);
  if (in(type_num, {1, 5, 9, 97})) return national ? ORA_NVARCHAR2 : ORA_VARCHAR2;
  if (in(type_num, {2, 3, 68})) return ORA_NUMBER;
  if (in(type_num, {4, 100, 101})) return ORA_FLOAT;
  if (type_num == 8) return ORA_LONG;
  if (in(type_num, {11, 69})) return ORA_ROWID;
  if (in(type_num, {12, 184})) return ORA_DATE;
  if (type_num == 23) return ORA_RAW;
  if (type_num == 24) return ORA_LONG_RAW;
  if (type_num == 58) return ORA_XMLTYPE;
  if (type_num == 96) return national ? ORA_NCHAR : ORA_CHAR;
  if (in(type_num, {112, 115})) return ORA_CLOB;
  if (type_num == 113) return ORA_BLOB;
  if (type_num == 114) return ORA_BFILE;
  if (type_num == 121) return ORA_OBJECT;
  if (type_num == 122) return ORA_NESTED_TABLE;
  if (type_num == 123) return ORA_VARRAY;
  if (in(type_num, {180, 181, 185, 186, 187, 188, 231, 232})) return ORA_TIMESTAMP;
  if (type_num == ORA_CODE_INTERVAL_YM) return ORA_INTERVAL_YM;
  if (type_num == ORA_CODE_INTERVAL_DS) return ORA_INTERVAL_DS;
  return ORA_UNMAPPED;
}

VARTYPE t_orcale_ftd::ora2oletype(int oratype, int size, int precision, int scale,
                                  std::uint16_t charset_id) {
  tk_trace(1, "t_orcale_ftd::ora2oletype(type={},s={},p={})", oratype, scale, precision);
  // With neither precision nor scale the size stands in: a plain NUMBER of size 22 gets 22, passes
  // 20 and becomes VT_R8.
  if (precision == 0 && scale == 0) precision = size;
  // Tested before the range check below, so an interval gives text even if its constant lies
  // outside 1 to 20.
  if (oratype == ORA_INTERVAL_YM || oratype == ORA_INTERVAL_DS) return VT_BSTR;  // the interval's text
  if (oratype < 1 || oratype > 20) return VT_NULL;
  if (oratype == ORA_NUMBER) {
    if (scale != 0) return VT_DECIMAL;
    // The steps follow what fits: 2 digits (99) in VT_I1, 4 (9999) in VT_I2, 9 in VT_I4. A
    // negative precision turns into a huge unsigned value and ends as VT_R8.
    auto p = static_cast<unsigned>(precision);
    return p < 3 ? VT_I1 : p < 5 ? VT_I2 : p < 10 ? VT_I4 : p <= 20 ? VT_I8 : VT_R8;
  }
  if (oratype == ORA_FLOAT) return VT_R8;
  if (in(oratype, {6, 7, 9, 10, 18, 19, 20})) return VT_BLOB;
  if (in(oratype, {ORA_DATE, ORA_TIMESTAMP})) return VT_DATE;
  if (oratype == ORA_XMLTYPE) return charset_id != 0 ? VT_BSTR : VT_BLOB;
  return VT_BSTR;
}

std::u16string native2text(int type_num, int length, std::uint16_t charset_id, int precision,
                           int scale) {
  return native2text_of_form(type_num, length, charset_id == kexo_id_al16utf16, precision, scale);
}

std::u16string native2text_of_form(int type_num, int length, bool national, int precision, int scale) {
  if (in(type_num, {1, 5, 9, 97}))
    return widen(fmt::format("{}({})", national ? "NVARCHAR2" : "VARCHAR2", length));
  if (type_num == 96) return widen(fmt::format("{}({})", national ? "NCHAR" : "CHAR", length));
  if (in(type_num, {2, 3, 68})) {
    if (precision == 0 && scale == 0) return u"NUMBER";
    // Without this test such a column would read NUMBER(126, 0), beyond Oracle's limit of 38
    // digits.
    if (length == 22 && precision == 126 && scale == 0) return u"FLOAT";
    return widen(fmt::format("NUMBER({}, {})", precision, scale));
  }
  // The IEEE types keep their own names: only they hold NaN and infinities.
  if (type_num == ORA_CODE_BINARY_FLOAT) return u"BINARY_FLOAT";
  if (type_num == ORA_CODE_BINARY_DOUBLE) return u"BINARY_DOUBLE";
  if (type_num == 4) return u"FLOAT";
  // Must precede the next test, which also matches 112 and would drop the national form.
  if (type_num == 112 && national) return u"NCLOB";
  if (in(type_num, {8, 112, 115})) return u"CLOB";
  if (in(type_num, {11, 69})) return u"ROWID";
  if (in(type_num, {12, 184})) return u"DATE";
  if (in(type_num, {23, 123})) return widen(fmt::format("RAW({})", length));
  if (type_num == 24) return u"LONG RAW";
  if (type_num == 58) return u"XMLTYPE";
  if (type_num == 113) return u"BLOB";
  if (type_num == 114) return u"BFILE";
  if (type_num == 121) return u"SDO_GEOMETRY";
  if (type_num == ORA_CODE_TIMESTAMP) return widen(fmt::format("TIMESTAMP({})", scale));
  if (type_num == ORA_CODE_TIMESTAMP_TZ) return widen(fmt::format("TIMESTAMP({}) WITH TIME ZONE", scale));
  if (type_num == ORA_CODE_TIMESTAMP_LTZ)
    return widen(fmt::format("TIMESTAMP({}) WITH LOCAL TIME ZONE", scale));
  if (type_num == ORA_CODE_INTERVAL_YM) return widen(fmt::format("INTERVAL YEAR({}) TO MONTH", precision));
  // Precision is the digits of the day, scale those of the seconds' fraction: 2 and 6 give
  // INTERVAL DAY(2) TO SECOND(6).
  if (type_num == ORA_CODE_INTERVAL_DS)
    return widen(fmt::format("INTERVAL DAY({}) TO SECOND({})", precision, scale));
  // Comes after the exact timestamp codes, because this fallback names neither fraction digits nor
  // time zone.
  if (in(type_num, {185, 186, 187, 188, 232})) return u"TIMESTAMP";
  throw tk_exception(std::string(kexo_text(KXM_UNKNOWN_FIELD_TYPE)), tk_level::recoverable);
}
