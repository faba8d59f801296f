// Classic CREATE TABLE type words -> column types.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

#include "KXR/values/kexo_oratype.h"

namespace {

// The first word of a type's name (LONG of LONG RAW).
std::string_view first_word(oracle_code code) {
  const std::string_view name = oracle_type_of(code)->name;
  return name.substr(0, name.find(' '));
}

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

// The type's name over all its words: upper-cased, sizes and quotes left
// out, one blank between words ("TIMESTAMP (6) WITH TIME ZONE" names
// TIMESTAMP WITH TIME ZONE, "LONG RAW" LONG RAW).
std::string spelled_name(std::string_view text) {
  std::string name;
  int depth = 0;
  for (char c : text) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (depth != 0 || c == ')' || c == '"') continue;
    if (c == ' ' || c == '\t') {
      if (!name.empty() && name.back() != ' ') name += ' ';
      continue;
    }
    name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

bool upper_equals(std::string_view word, std::string_view upper) {
  return word.size() == upper.size() && std::equal(word.begin(), word.end(), upper.begin(), [](char a, char b) {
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
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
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

bool kexo_classic_type(std::string_view type_text, std::string_view next_word, kexo_column_type* out) {
  *out = kexo_column_type{};
  std::string name = type_name(type_text);
  int sizes[4] = {};
  int count = 0;
  bool has_sizes = kexo_type_sizes(type_text, sizes, 4, &count);
  // Types of several words are named in full: LONG RAW (whose second word
  // the caller hands apart), TIMESTAMP WITH [LOCAL] TIME ZONE, INTERVAL YEAR
  // TO MONTH, INTERVAL DAY TO SECOND. A name is known whole or not at all:
  // TIMESTAMP WITH TIME is no TIMESTAMP, INTERVAL alone no interval.
  auto named = [](oracle_code code) { return std::string(oracle_type_of(code)->name); };
  if (name == first_word(oracle_code::long_raw) && upper_equals(type_name(next_word), named(oracle_code::raw)))
    name = named(oracle_code::long_raw);
  const std::string spelled = spelled_name(type_text);
  oracle_type_match word;
  if (spelled.find(' ') != std::string::npos) word = oracle_type_named(spelled, true);
  else word = oracle_type_named(name, true);
  if (!word) {
    // A kind without a row of its own: the value decoding tells by the type
    // number whether it can read it; the table leaves it out when not.
    out->vartype = VT_BLOB;
    return true;
  }
  const oracle_type& type = *word.type;
  if (type.word_size == oracle_word_number_sizes) {
    number_type(sizes, has_sizes ? count : 0, out);
    out->row = &type;
    return true;
  }
  const int reader = word.national ? oracle_national_reader(type.reader) : type.reader;
  const std::uint16_t code = type.code_tells ? oracle_code_number(type.code) : 0;
  *out = {type.word_vartype, type.word_size, 0, 0, reader, code, word.national, &type};
  if (type.word_size >= 0) return true;
  // Oracle's CHAR and NCHAR without a size hold one character.
  if (!has_sizes && type.reader == ORA_CHAR) {
    out->size = 1;
    return true;
  }
  if (!has_sizes || count != 1) return false;
  out->size = sizes[0];
  return true;
}
