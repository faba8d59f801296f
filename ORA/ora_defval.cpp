// make_ora_def_val: the literal of a column's default value.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "ORA/ora_colkind.h"
#include "ORA/ora_literal.h"
#include "ORA/ora_util.h"
#include "TK/ole_date.h"
#include "TK/tk_excep.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "UDB/udb_db.h"

namespace {

constexpr double largest_number = 1e126;

bool is_integer_type(VARTYPE type) {
  switch (type) {
    case VT_I2:
    case VT_I4:
    case VT_BOOL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_INT:
    case VT_UINT: return true;
    default: return false;
  }
}

// The text when it reads back unchanged as an integer of the column's width.
template <typename Integer>
std::u16string integer_default(const std::u16string& text) {
  const std::string narrow = tk_ucs2_to_utf8(text);
  Integer value = 0;
  auto [end, ec] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
  if (ec != std::errc() || end != narrow.data() + narrow.size()) return {};
  return std::to_string(value) == narrow ? text : std::u16string();
}

// A floating default: "0" beyond ±1e126 (infinity and NaN included), the
// text itself for any other number, and for zero only a text made of
// "+,-.0Ee" (so 0.0 and -0 pass).
std::u16string floating_default(const std::u16string& text) {
  std::string narrow = tk_ucs2_to_utf8(text);
  const char* begin = narrow.data();
  if (!narrow.empty() && narrow[0] == '+') ++begin;
  double value = 0;
  auto [end, ec] = std::from_chars(begin, narrow.data() + narrow.size(), value);
  const bool read_all = end == narrow.data() + narrow.size();
  const bool whole = ec == std::errc() && read_all;
  const bool overflow = ec == std::errc::result_out_of_range && read_all;
  if (overflow || (whole && !(std::fabs(value) <= largest_number))) {
    tk_trace(2, "def value is out of range");
    return u"0";
  }
  if (whole && value != 0) return number_literal(text) == text ? text : std::u16string();
  if (text == u"0" || text.find_first_not_of(u"+,-.0Ee") == std::u16string::npos) return text;
  return {};
}

std::u16string date_default(const std::u16string& text) {
  const std::u16string canonical = ole_date(text).to_wstring(false);
  tk_trace(2, "After canonization: {}", canonical);
  return canonical.empty() ? std::u16string() : to_oracle_str(canonical, VT_DATE);
}

// The column's type as the target is made with it, for the kinds of
// default it can take.
ora_column_kind kind_of_column(const t_ftd& column) {
  if (!column.native_type.empty()) return ora_kind_of(column.native_type);
  if (column.vartype != VT_BSTR && column.vartype != VT_BLOB) return ora_column_kind::plain;
  return ora_kind_of(get_ora_native_type(column, false));
}

bool is_long_column(const t_ftd& column) {
  static const std::u16string long_name = [] {
    const std::string_view name = oracle_type_of(oracle_code::long_)->name;
    return std::u16string(name.begin(), name.end());
  }();
  if (column.native_type.empty()) return column.vartype == VT_BSTR && get_ora_native_type(column, false) == long_name;
  return column.native_type == long_name;
}

// An expression default the target computes as Oracle does (the embedded
// engine knows these): in one spelling, and only on a column it fits. Any
// other expression gives nothing, so no text from the dump reaches the
// statement unchecked.
std::u16string expression_default(const t_ftd& column, const std::u16string& text) {
  std::u16string word;
  for (char16_t c : text) {
    if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') continue;
    word += c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
  }
  const ora_column_kind kind = kind_of_column(column);
  if (word == u"SYSDATE" || word == u"SYSTIMESTAMP" || word == u"CURRENT_DATE")
    return column.vartype == VT_DATE ? word : std::u16string();
  if (word == u"USER")
    return column.vartype == VT_BSTR && kind != ora_column_kind::clob && !is_long_column(column) ? word
                                                                                                 : std::u16string();
  if (word == u"EMPTY_CLOB()") return kind == ora_column_kind::clob ? word : std::u16string();
  if (word == u"EMPTY_BLOB()") return kind == ora_column_kind::blob ? word : std::u16string();
  return {};
}

std::u16string text_default(const std::u16string& text, int size, bool national) {
  const auto limit = static_cast<size_t>(size < 0 ? 0 : size);
  const std::u16string kept = text.size() > limit ? text.substr(0, limit) : text;
  const bool beyond_ascii = std::any_of(kept.begin(), kept.end(), [](char16_t c) { return c > 0x7F; });
  if (national && beyond_ascii) return quoted_literal(kept, true);
  return to_oracle_str(kept, VT_BSTR);
}

}  // namespace

std::u16string make_ora_def_val(const t_ftd* column, bool national) {
  if (!column) throw tk_mail_assertion("ora_util", 223);
  const std::u16string text = column->default_value.to_wstring();
  if (text.empty()) {
    tk_trace(1, "Got empty def value");
    return {};
  }
  if (column->default_is_expression) return expression_default(*column, text);
  const VARTYPE type = column->vartype;
  if (is_integer_type(type)) return integer_default<int>(text);
  if (type == VT_I8) return integer_default<long long>(text);
  if (type == VT_UI8) return integer_default<unsigned long long>(text);
  if (type == VT_R4 || type == VT_R8 || type == VT_CY || type == VT_DECIMAL) return floating_default(text);
  if (type == VT_DATE) return date_default(text);
  if (type == VT_BSTR) return text_default(text, column->size, national);
  return {};
}
