/*
 * Writes Oracle column types and value literals for the generic model, and picks the value type
 * for a NUMBER read back. Type names come from the table of Oracle types; the code here adds the
 * choice and the sizes. For a field, to_oracle_str first tries a GUID when the column holds bytes,
 * then hands the field's text to a literal helper chosen by the value's own type.
 */
#include "ORA/ora_util.h"

#include <vector>

#include "ORA/ora_literal.h"
#include "TK/tk_excep.h"
#include "TK/tk_log.h"
#include "UDB/udb_db.h"
#include "port/oci/oracle_types.h"

namespace {

// The largest NVARCHAR2 (characters) and RAW (bytes): an NVARCHAR2 of 2000
// characters takes Oracle's 4000 bytes in the national character set.
constexpr int largest_sized_type = 2000;

std::u16string decimal_text(int value) {
  std::u16string out;
  for (char ch : std::to_string(value)) out += static_cast<char16_t>(ch);
  return out;
}

// An Oracle type's name (or its national form's) from the table of Oracle types.
std::u16string type_name(oracle_code code, bool national = false) {
  // REQUIRES: a row for `code`; the pointer found is dereferenced directly.
  const oracle_type& type = *oracle_type_of(code);
  const std::string_view name = national ? type.national_name : type.name;
  return std::u16string(name.begin(), name.end());
}

std::u16string sized(const std::u16string& name, int size) { return name + u"(" + decimal_text(size) + u")"; }

std::u16string number_type(const char16_t* sizes) { return type_name(oracle_code::number) + sizes; }

// Size 0 counts as large too. A size of 2000 still gets a sized type, 2001 does not.
bool is_large(const t_ftd& column) { return column.size == 0 || column.size > largest_sized_type; }

}  // namespace

bool is_byte_vartype(VARTYPE type) { return type == VT_BLOB || type == VT_BLOB_OBJECT || type == VT_ARRAY_UI1; }

std::u16string get_ora_native_type(const t_ftd& column, bool bare) {
  switch (column.vartype) {
    case VT_I2:
    // The precision covers the digits of the type: 32767 has 5.
    case VT_UI1: return number_type(bare ? u"" : u"(5,0)");
    case VT_I4:
    case VT_UI2:
    case VT_INT: return number_type(bare ? u"" : u"(11,0)");
    case VT_BOOL:
    case VT_I1: return number_type(bare ? u"" : u"(3,0)");
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_UINT: return number_type(bare ? u"" : u"(19,0)");
    case VT_R4:
    case VT_R8:
    case VT_CY: return number_type(u"");
    case VT_DECIMAL:
      if (bare) return number_type(u"");
      return number_type(u"(") + decimal_text(column.precision) + u"," + decimal_text(column.scale) + u")";
    case VT_DATE: return type_name(column.is_timestamp ? oracle_code::timestamp : oracle_code::date);
    case VT_BSTR: {
      // The national character set is Unicode whatever the database's is,
      // so every character of the dump arrives; a column of n characters
      // or bytes in the dump holds at most n characters.
      if (is_large(column)) return type_name(column.is_long ? oracle_code::long_ : oracle_code::clob);
      // The size test came first, so even a bare name is CLOB or LONG for a column above 2000.
      const std::u16string name = type_name(oracle_code::varchar2, true);
      return bare ? name : sized(name, column.size);
    }
    case VT_BLOB:
      if (is_large(column)) return type_name(oracle_code::blob);
      return bare ? type_name(oracle_code::raw) : sized(type_name(oracle_code::raw), column.size);
    default: throw tk_mail_assertion("ora_util", 178);
  }
}

std::u16string to_oracle_str(const std::u16string& text, VARTYPE type) {
  // Tested before the type, so an empty number or date gives '' as well, which Oracle reads as
  // NULL.
  if (text.empty()) return u"''";
  if (type == VT_DATE) return date_literal(text);
  if (is_byte_vartype(type)) return hex_literal(text);
  if (is_numeric_literal_type(type)) return number_literal(text);
  return quoted_literal(text);
}

std::u16string to_oracle_str(const udb_field* field, const t_ftd* column) {
  if (!field) throw tk_mail_assertion("ora_util", 331);
  const VARTYPE type = field->vt();
  if (column && column->vartype == VT_BLOB && (type == VT_BSTR || is_byte_vartype(type))) {
    const std::u16string guid = guid_literal(field->to_string());
    // An empty result means the text names no GUID; the value then gets the plain literal of its
    // own type, not the column's.
    if (!guid.empty()) return guid;
  }
  return to_oracle_str(field->to_wstring(), type);
}

VARTYPE get_refined_num_type(int& precision, int& scale) {
  if (precision == 0 || precision > 38) return VT_R8;
  if (scale == 0) {
    // Each limit keeps the largest number within the type: 99 fits VT_I1 (up to 127) but 999 does
    // not, so NUMBER(3) becomes VT_I2.
    if (precision <= 2) return VT_I1;
    if (precision <= 4) return VT_I2;
    if (precision <= 9) return VT_I4;
    if (precision <= 20) return VT_I8;
    return VT_DECIMAL;  // up to 38 digits, exactly: never through a double
  }
  // NUMBER(4,4) becomes (5,4), which leaves one digit before the point. The caller sees the raised
  // precision; `scale` is never changed.
  if (precision == scale) ++precision;
  return VT_DECIMAL;
}

bool is_sized_text_type(const std::u16string& native) {
  // VARCHAR2(n [BYTE|CHAR]), VARCHAR(n ...), CHAR(n ...), NVARCHAR2(n),
  // NCHAR(n).
  // The sized text types of the table of Oracle types, in both forms.
  static const std::vector<std::u16string> names = [] {
    std::vector<std::u16string> out;
    for (const auto& row : oracle_type_rows()) {
      if (row.word_size != oracle_word_one_size || row.encoding != oracle_value_encoding::text) continue;
      for (std::string_view name : {row.name, row.national_name})
        if (!name.empty()) out.emplace_back(name.begin(), name.end());
    }
    return out;
  }();
  for (const std::u16string& name : names) {
    // The bracket keeps VARCHAR from matching a VARCHAR2 type. The prefix is tested before back()
    // is called, so an empty `native` never reaches that call.
    const std::u16string prefix = name + u"(";
    if (native.rfind(prefix, 0) != 0 || native.back() != u')') continue;
    std::size_t i = prefix.size();
    while (i < native.size() && native[i] == u' ') ++i;
    const std::size_t digits = i;
    while (i < native.size() && native[i] >= u'0' && native[i] <= u'9') ++i;
    // No length at all, as in "VARCHAR2()" or "CHAR(x)".
    if (i == digits) return false;
    // What stands between the digits and the closing bracket: "VARCHAR2(20 BYTE)" has 17 units and
    // i is 11, so the 5 units " BYTE" are taken, then trimmed.
    std::u16string rest = native.substr(i, native.size() - 1 - i);
    while (!rest.empty() && rest.front() == u' ') rest.erase(0, 1);
    while (!rest.empty() && rest.back() == u' ') rest.pop_back();
    return rest.empty() || rest == u"BYTE" || rest == u"CHAR";
  }
  return false;
}
