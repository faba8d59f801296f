#include "engine/eng_error.h"
#include "engine/eng_lexer.h"
#include "engine/eng_text.h"
#include "engine/eng_value.h"

#include <ctime>

namespace engine {

namespace {

std::string read_string_argument(token_reader& in) {
  const token& t = in.next();
  if (t.kind != tok::string) throw ora_error(936);
  return t.text;
}

// TO_DATE / TO_TIMESTAMP ( text [, mask] ).
literal read_conversion(token_reader& in, bool timestamp) {
  in.expect_symbol("(");
  literal v;
  if (in.accept_word("NULL")) {
    if (in.accept_symbol(",")) read_string_argument(in);
    in.expect_symbol(")");
    return v;
  }
  std::string text = read_string_argument(in);
  std::string mask = timestamp ? std::string(nls_date_mask) + ".FF" : std::string(nls_date_mask);
  if (in.accept_symbol(",")) mask = read_string_argument(in);
  in.expect_symbol(")");
  if (text.empty()) return v;
  v.k = timestamp ? literal::kind::timestamp : literal::kind::date;
  v.when = parse_with_mask(text, mask);
  return v;
}

std::string hex_to_bytes(std::string_view hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw ora_error(1465);
  };
  std::string out;
  std::size_t i = 0;
  if (hex.size() % 2) out += static_cast<char>(nibble(hex[i++]));
  for (; i < hex.size(); i += 2) out += static_cast<char>(nibble(hex[i]) * 16 + nibble(hex[i + 1]));
  return out;
}

literal now_literal() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  literal v;
  v.k = literal::kind::date;
  v.when = datetime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 0};
  return v;
}

literal read_function(token_reader& in, const std::string& word, const std::string& user) {
  if (word == "TO_DATE") return read_conversion(in, false);
  if (word == "TO_TIMESTAMP") return read_conversion(in, true);
  literal v;
  if (word == "EMPTY_CLOB" || word == "EMPTY_BLOB") {
    in.expect_symbol("(");
    in.expect_symbol(")");
    v.k = word == "EMPTY_CLOB" ? literal::kind::empty_clob : literal::kind::empty_blob;
    return v;
  }
  if (word == "HEXTORAW") {
    in.expect_symbol("(");
    std::string hex = read_string_argument(in);
    in.expect_symbol(")");
    if (hex.empty()) return v;
    v.k = literal::kind::raw;
    v.text = hex_to_bytes(hex);
    return v;
  }
  if (word == "SYSDATE" || word == "SYSTIMESTAMP" || word == "CURRENT_DATE") return now_literal();
  if (word == "USER") {
    v.k = literal::kind::text;
    v.text = user;
    return v;
  }
  if (word == "NULL") return v;
  throw ora_error::with_text(904, "\"" + word + "\": invalid identifier");
}

}  // namespace

std::string hex_text_to_bytes(std::string_view hex) { return hex_to_bytes(hex); }

literal read_literal(token_reader& in, const std::string& user) {
  bool negative = false;
  while (in.is_symbol("-") || in.is_symbol("+")) negative ^= in.next().text == "-";
  const token& t = in.next();
  literal v;
  switch (t.kind) {
    case tok::number: {
      auto d = parse_decimal(t.text);
      if (!d) throw ora_error(1722);
      v.k = literal::kind::number;
      v.number = *d;
      if (negative && !v.number.is_zero()) v.number.negative = !v.number.negative;
      return v;
    }
    case tok::string:
      if (negative) throw ora_error(1722);
      if (!t.text.empty()) v.k = literal::kind::text, v.text = t.text;
      return v;
    case tok::word:
      if (negative) throw ora_error(936);
      return read_function(in, ascii_upper(t.text), user);
    case tok::symbol:
      if (t.text == "(") {
        literal inner = read_literal(in, user);
        in.expect_symbol(")");
        if (!negative) return inner;
        if (inner.k != literal::kind::number) throw ora_error(1722);
        if (!inner.number.is_zero()) inner.number.negative = !inner.number.negative;
        return inner;
      }
      [[fallthrough]];
    default:
      throw ora_error(936);
  }
}

}  // namespace engine
