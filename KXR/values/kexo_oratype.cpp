/*
 * Maps Oracle type numbers to the reader's types, value types and create texts, using rows and
 * facts from the shared type table. The functions given a character-set id for a type number only
 * compare it with kexo_id_al16utf16 and pass the result on as the national flag. A number without
 * a row yields ORA_UNMAPPED when a reader type is asked for, but an exception when a create text
 * is.
 */
#include "KXR/values/kexo_oratype.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>

#include "KXR/kexo_msg.h"
#include "KXR/values/kexo_charset.h"
#include "TK/tk_excep.h"
#include "TK/tk_log.h"

namespace {

std::u16string widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

const oracle_type* type_numbered(int type_num) {
  // The range is checked before narrowing, since 65537 would otherwise wrap to 1 and find another
  // type's row.
  return type_num > 0 && type_num <= UINT16_MAX ? oracle_type_of(static_cast<std::uint16_t>(type_num)) : nullptr;
}

}  // namespace

t_orcale_ftd::t_orcale_ftd(int size, int oratype_, const std::u16string& name, int vartype, bool b_not_null,
                           bool auto_increment, const ole_variant& default_value)
    : t_ftd(size, name, vartype, b_not_null, auto_increment, default_value, u""), oratype(oratype_) {}

int t_orcale_ftd::native2oratype(int type_num, std::uint16_t charset_id) {
  return native2oratype_of_form(type_num, charset_id == kexo_id_al16utf16);
}

int t_orcale_ftd::native2oratype_of_form(int type_num, bool national) {
  tk_trace(1, "t_orcale_ftd::native2oratype({})", type_num);
  const oracle_type* type = type_numbered(type_num);
  if (!type) return ORA_UNMAPPED;
  return national ? oracle_national_reader(type->reader) : type->reader;
}

VARTYPE t_orcale_ftd::ora2oletype(int oratype, int size, int precision, int scale, std::uint16_t charset_id) {
  tk_trace(1, "t_orcale_ftd::ora2oletype(type={},s={},p={})", oratype, scale, precision);
  const oracle_reader_facts& facts = oracle_reader_facts_of(oratype);
  switch (facts.rule) {
    case oracle_value_rule::fixed: return facts.vartype;
    // Id 0 means that no character set was given, so the value stays raw bytes.
    case oracle_value_rule::text_or_bytes: return charset_id != 0 ? VT_BSTR : VT_BLOB;
    case oracle_value_rule::by_precision: break;
  }
  // With neither precision nor scale declared, the size stands in for the precision: size 22 gives
  // p = 22 and so VT_R8.
  if (precision == 0 && scale == 0) precision = size;
  if (scale != 0) return VT_DECIMAL;
  const auto p = static_cast<unsigned>(precision);  // a negative precision is no count: a double
  // Nine digits reach at most 999,999,999, which fits VT_I4; ten may not, so p = 10 moves on to
  // VT_I8.
  return p < 3 ? VT_I1 : p < 5 ? VT_I2 : p < 10 ? VT_I4 : p <= 20 ? VT_I8 : VT_R8;
}

std::u16string native2text(int type_num, int length, std::uint16_t charset_id, int precision, int scale) {
  return native2text_of_form(type_num, length, charset_id == kexo_id_al16utf16, precision, scale);
}

std::u16string native2text_of_form(int type_num, int length, bool national, int precision, int scale) {
  const oracle_type* type = type_numbered(type_num);
  // Refusing an empty create text here also keeps the precondition of kexo_create_text.
  if (!type || type->create_text.empty())
    throw tk_exception(std::string(kexo_text(KXM_UNKNOWN_FIELD_TYPE)), tk_level::recoverable);
  if (type->reader == ORA_NUMBER) {
    if (precision == 0 && scale == 0) return widen(std::string(oracle_type_of(oracle_code::number)->name));
    // This combination is written as FLOAT, because 126 is beyond the 38 digits that NUMBER
    // accepts as a precision.
    if (length == 22 && precision == 126 && scale == 0)
      return widen(std::string(oracle_type_of(oracle_code::float_)->create_text));
  }
  return kexo_create_text(*type, length, national, precision, scale);
}

std::u16string kexo_create_text(const oracle_type& row, int length, bool national, int precision, int scale) {
  const std::string_view pattern =
      national && !row.national_create_text.empty() ? row.national_create_text : row.create_text;
  // The arguments are named, so a pattern uses just the ones it mentions and the rest are ignored.
  return widen(fmt::format(fmt::runtime(pattern), fmt::arg("length", length), fmt::arg("precision", precision),
                           fmt::arg("scale", scale)));
}

bool kexo_target_keeps_word(const oracle_type& row) {
  // The create text's words without their sizes: TIMESTAMP({scale}) WITH
  // TIME ZONE names TIMESTAMP WITH TIME ZONE.
  std::string named;
  int depth = 0;
  for (char c : row.create_text) {
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (depth == 0) named += c;
  }
  // The comparison is exact, so a difference in case or spacing also makes the answer false.
  return !row.create_text.empty() && named == row.name;
}
