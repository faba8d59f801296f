// Classic CREATE TABLE type words -> column types.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

#include "KXR/kexo_oratype.h"

namespace {

// Oracle's type numbers of the datetime and interval kinds: they tell the
// value decoding which form the bytes take.
constexpr std::uint16_t code_timestamp = 180;
constexpr std::uint16_t code_timestamp_tz = 181;
constexpr std::uint16_t code_interval_ym = 182;
constexpr std::uint16_t code_interval_ds = 183;
constexpr std::uint16_t code_timestamp_ltz = 231;

bool contains_word(std::string_view upper_text, std::string_view word) {
  return upper_text.find(word) != std::string_view::npos;
}

struct word_rule {
  const char* name;
  VARTYPE vartype;
  int size;  // -1: exactly one size must be given, and it is the size
  int oratype;
  std::uint16_t type_code;
  bool national = false;
};

// The Oracle type names a classic dump writes, with the aliases that share a
// type. NUMBER has its own rule; LONG followed by RAW is LONG RAW.
constexpr word_rule rules[] = {
    {"NVARCHAR2", VT_BSTR, -1, ORA_NVARCHAR2, 0, true},
    {"VARCHAR2", VT_BSTR, -1, ORA_VARCHAR2, 0},
    {"VARCHAR", VT_BSTR, -1, ORA_VARCHAR2, 0},
    {"NCHAR", VT_BSTR, -1, ORA_NCHAR, 0, true},
    {"CHAR", VT_BSTR, -1, ORA_CHAR, 0},
    {"DATE", VT_DATE, 8, ORA_DATE, 0},
    {"FLOAT", VT_R8, 4, ORA_FLOAT, 0},
    // The IEEE types keep their width: only they hold NaN and infinities.
    {"BINARY_FLOAT", VT_R4, 4, ORA_FLOAT, ORA_CODE_BINARY_FLOAT},
    {"BINARY_DOUBLE", VT_R8, 8, ORA_FLOAT, ORA_CODE_BINARY_DOUBLE},
    {"LONG", VT_BSTR, 0, ORA_LONG, 0},
    {"CLOB", VT_BSTR, 0, ORA_CLOB, 0},
    {"NCLOB", VT_BSTR, 0, ORA_CLOB, 0, true},
    {"BLOB", VT_BLOB, 0, ORA_BLOB, 0},
    {"BFILE", VT_BLOB, 0, ORA_BFILE, 0},
    {"ROWID", VT_BSTR, 0, ORA_ROWID, 0},
    {"UROWID", VT_BSTR, 0, ORA_ROWID, 0},
    {"RAW", VT_BLOB, -1, ORA_RAW, 0},
    {"TIMESTAMP", VT_DATE, 0, ORA_TIMESTAMP, 0},
    {"KEY", VT_BSTR, 0, ORA_KEY, 0},
    {"XMLTYPE", VT_BSTR, 0, ORA_XMLTYPE, 0},
};

// The type's own name: upper-cased, quotes and an owner prefix removed,
// up to the first "(" or blank.
std::string type_name(std::string_view text) {
  std::string name;
  for (char c : text) {
    if (c == '(' || c == ' ' || c == '\t') {
      if (!name.empty()) break;
      continue;
    }
    if (c == '"') continue;
    name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

bool upper_equals(std::string_view word, std::string_view upper) {
  return word.size() == upper.size() &&
         std::equal(word.begin(), word.end(), upper.begin(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) == b;
         });
}

// atol: leading blanks skipped, an optional sign, digits; the rest ignored.
int leading_number(std::string_view piece) {
  std::size_t i = piece.find_first_not_of(" \t\r\n");
  if (i == std::string_view::npos) return 0;
  if (piece[i] == '+') ++i;
  int v = 0;
  std::from_chars(piece.data() + i, piece.data() + piece.size(), v);
  return v;
}

void number_type(const int* sizes, int count, kexo_column_type* out) {
  out->oratype = ORA_NUMBER;
  out->size = 8;
  if (count == 0) {
    out->vartype = VT_R8;
    return;
  }
  out->precision = sizes[0];
  if (count >= 2 && sizes[1] != 0) {
    out->scale = sizes[1];
    out->vartype = VT_DECIMAL;
    return;
  }
  auto p = static_cast<unsigned>(out->precision);
  if (p < 3) {
    out->vartype = VT_I1, out->size = 1;
  } else if (p < 5) {
    out->vartype = VT_I2, out->size = 2;
  } else if (p < 10) {
    out->vartype = VT_I4, out->size = 4;
  } else {
    out->vartype = VT_I8;
  }
}

}  // namespace

bool kexo_type_sizes(std::string_view text, int* sizes, int capacity, int* count) {
  *count = 0;
  auto open = text.find('(');
  auto close = text.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open)
    return false;
  std::string_view inner = text.substr(open + 1, close - open - 1);
  while (!inner.empty() && *count < capacity) {
    auto comma = inner.find(',');
    std::string_view piece = inner.substr(0, comma);
    auto first = piece.find_first_not_of(" \t");
    auto last = piece.find_last_not_of(" \t");
    bool star = first != std::string_view::npos && piece.substr(first, last - first + 1) == "*";
    sizes[(*count)++] = star ? 9 : leading_number(piece);
    if (comma == std::string_view::npos) break;
    inner.remove_prefix(comma + 1);
  }
  return true;
}

bool kexo_classic_type(std::string_view type_text, std::string_view next_word,
                       kexo_column_type* out) {
  *out = kexo_column_type{};
  std::string name = type_name(type_text);
  int sizes[4] = {};
  int count = 0;
  bool has_sizes = kexo_type_sizes(type_text, sizes, 4, &count);
  if (name == "NUMBER") {
    number_type(sizes, has_sizes ? count : 0, out);
    return true;
  }
  if (name == "LONG" && upper_equals(type_name(next_word), "RAW")) {
    *out = {VT_BLOB, 0, 0, 0, ORA_LONG_RAW, 0};
    return true;
  }
  std::string upper(type_text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& rule : rules) {
    if (name != rule.name) continue;
    *out = {rule.vartype, rule.size, 0, 0, rule.oratype, rule.type_code, rule.national};
    if (rule.oratype == ORA_TIMESTAMP) {
      out->type_code = contains_word(upper, "LOCAL")       ? code_timestamp_ltz
                       : contains_word(upper, "TIME ZONE") ? code_timestamp_tz
                                                           : code_timestamp;
    }
    if (rule.size >= 0) return true;
    if (!has_sizes || count != 1) return false;
    out->size = sizes[0];
    return true;
  }
  // A kind without a rule of its own: the value decoding tells by the type
  // number whether it can read it; the table leaves it out when not.
  out->vartype = VT_BLOB;
  if (name == "INTERVAL") {
    // An interval arrives as its text (+YY-MM, +DD HH:MI:SS.FFFFFFFFF).
    const bool year_month = contains_word(upper, "YEAR");
    out->vartype = VT_BSTR;
    out->oratype = year_month ? ORA_INTERVAL_YM : ORA_INTERVAL_DS;
    out->type_code = year_month ? code_interval_ym : code_interval_ds;
  }
  return true;
}
