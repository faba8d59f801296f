#include "KXR/kexo_column_default.h"

#include <strings.h>

#include <cctype>

#include "KXR/kexo_search.h"
#include "KXR/kexo_table.h"

namespace {

// One quoted SQL literal, 'it''s', and not an expression that merely starts
// and ends with a quote ('a' || 'b').
bool is_one_literal(std::string_view text) {
  if (text.size() < 2 || text.front() != '\'' || text.back() != '\'') return false;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] != '\'') continue;
    if (i + 2 >= text.size() || text[i + 1] != '\'') return false;
    ++i;
  }
  return true;
}

// The value of a quoted SQL literal: enclosing quotes removed, each doubled
// quote made single.
std::string unquoted_literal(std::string_view literal) {
  std::string value;
  for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
    value += literal[i];
    if (literal[i] == '\'' && i + 2 < literal.size() && literal[i + 1] == '\'') ++i;
  }
  return value;
}

// A plain decimal number: [sign] digits [. digits] [E [sign] digits].
bool is_number_literal(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (i < text.size() && text[i] == '.') ++i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    const std::size_t exponent_start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == exponent_start) return false;
  }
  return i == text.size();
}

}  // namespace

std::optional<kexo_default_text> kexo_read_default(std::string_view text) {
  std::string value = smart_trim_tail(trim_blanks(text));
  if (value.empty() || strcasecmp(value.c_str(), "NULL") == 0) return std::nullopt;
  if (is_one_literal(value)) {
    // The literal's value: the writer doubles its quotes again, so 'it''s'
    // arrives as 'it''s'.
    return kexo_default_text{unquoted_literal(value), false};
  }
  // SYSDATE, USER, EMPTY_BLOB() ...: what the database computes, kept as
  // written for the writer to judge; a number is its own value.
  return kexo_default_text{value, !is_number_literal(value)};
}
