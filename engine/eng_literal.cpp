/*
 * Reads a constant expression from the token cursor and returns it as a typed literal.
 * read_literal joins operands with ||, read_primary reads one operand with its signs, and
 * read_function handles words such as TO_DATE or SYSDATE. Parentheses and the text functions lead
 * back into read_literal, so expressions nest. Conversions of text end in convert_text, which
 * takes plain strings and so also works without a token cursor. A default literal is NULL, which
 * is why several paths return one untouched.
 */
#include "engine/eng_error.h"
#include "engine/eng_lexer.h"
#include "engine/eng_text.h"
#include "engine/eng_value.h"
#include "port/ole/oracle_number.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>

namespace engine {

namespace {

std::string read_string_argument(token_reader& in) {
  const token& t = in.next();
  // Only a plain string token will do as an argument here; an expression such as 'a' || 'b' fails
  // later, at the closing parenthesis.
  if (t.kind != tok::string) throw ora_error(936);
  return t.text;
}

// TO_DATE / TO_TIMESTAMP / TO_TIMESTAMP_TZ ( text [, mask] ).
literal read_conversion(token_reader& in, conversion how) {
  in.expect_symbol("(");
  literal v;
  if (in.accept_word("NULL")) {
    // A mask after NULL is still read and checked to be a string, then dropped, since there is
    // nothing to convert.
    if (in.accept_symbol(",")) read_string_argument(in);
    in.expect_symbol(")");
    return v;
  }
  std::string text = read_string_argument(in);
  std::string mask;
  if (in.accept_symbol(",")) mask = read_string_argument(in);
  in.expect_symbol(")");
  return convert_text(how, std::move(text), mask);
}

std::string hex_to_bytes(std::string_view hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw ora_error(1465);
  };
  std::string out;
  out.reserve((hex.size() + 1) / 2);  // a LONG RAW's hex text may be tens of MB: no doubling on the way
  std::size_t i = 0;
  // With an odd number of digits the first one forms a byte alone, as if a zero stood before it:
  // ABC becomes the bytes 0A BC. The rest is then even, so the loop can read pairs without running
  // over the end.
  if (hex.size() % 2) out += static_cast<char>(nibble(hex[i++]));
  for (; i < hex.size(); i += 2) out += static_cast<char>(nibble(hex[i]) * 16 + nibble(hex[i + 1]));
  return out;
}

// TO_YMINTERVAL / TO_DSINTERVAL ( text ): kept as the text Oracle prints.
literal read_interval(token_reader& in) {
  in.expect_symbol("(");
  std::string text = read_string_argument(in);
  in.expect_symbol(")");
  return convert_text(conversion::interval, std::move(text), {});
}

// The NUMBER a literal or a converted text stands for: ORA-01722 for what
// is no number, ORA-01426 beyond NUMBER's range.
DECIMAL number_literal(std::string_view text) {
  const auto r = oracle_number::parse(text);
  // The not-a-number fault is tested first, so that every other failure of the parse can be
  // reported as out of range.
  if (r.error == oracle_number::fault::not_a_number) throw ora_error(1722);
  if (!r.ok()) throw ora_error(1426);
  return r.value;
}

// CHR(n): the character of code n in the database character set (UTF-8
// here: the bytes of n, high byte first, as Oracle's CHR gives them).
literal read_chr(token_reader& in) {
  in.expect_symbol("(");
  const token& t = in.next();
  const auto d = t.kind == tok::number ? oracle_number::parse(t.text) : oracle_number::result{};
  auto code = t.kind == tok::number && d.ok() ? d.value.to_int64() : std::nullopt;
  // The upper bound keeps the result to four bytes, and a missing value covers both a token that
  // is no number and one that does not fit an int64.
  if (!code || *code < 0 || *code > 0xFFFFFFFF) throw ora_error(1722);
  in.expect_symbol(")");
  std::string bytes;
  std::int64_t n = *code;
  // Takes the low byte each time and puts it in front, so 50084 (hex C3A4) gives C3 then A4. The
  // test comes last so that CHR(0) still gives one zero byte rather than an empty text.
  do {
    bytes.insert(bytes.begin(), static_cast<char>(n & 0xFF));
    n >>= 8;
  } while (n != 0);
  literal v;
  v.k = literal::kind::text;
  v.text = std::move(bytes);
  return v;
}

literal floating_literal(double value) {
  literal v;
  v.k = literal::kind::floating;
  v.floating = value;
  return v;
}

// The names Oracle gives the binary floating values without a literal.
std::optional<literal> floating_constant(const std::string& word) {
  if (word == "BINARY_DOUBLE_NAN" || word == "BINARY_FLOAT_NAN")
    return floating_literal(std::numeric_limits<double>::quiet_NaN());
  if (word == "BINARY_DOUBLE_INFINITY" || word == "BINARY_FLOAT_INFINITY")
    return floating_literal(std::numeric_limits<double>::infinity());
  return std::nullopt;
}

// A number token ending in d (BINARY_DOUBLE) or f (BINARY_FLOAT).
std::optional<literal> binary_number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  // Setting bit 0x20 lowers an ASCII letter, so D and F match too; digits and the point already
  // have that bit and stay as they are.
  const char suffix = static_cast<char>(text.back() | 0x20);
  if (suffix != 'd' && suffix != 'f') return std::nullopt;
  const std::string digits = text.substr(0, text.size() - 1);
  const char* first = digits.data();
  const char* last = digits.data() + digits.size();
  // A BINARY_FLOAT literal is rounded to a float from its decimal text.
  double value = 0;
  std::from_chars_result read{};
  if (suffix == 'f') {
    float single = 0;
    read = std::from_chars(first, last, single);
    value = single;
  } else {
    read = std::from_chars(first, last, value);
  }
  // Text left unread is a malformed number and comes first. An out-of-range result is let through
  // to the next line, so that 1e400d raises 1426 and not 1722.
  if (read.ptr != last || (read.ec != std::errc{} && read.ec != std::errc::result_out_of_range)) throw ora_error(1722);
  if (read.ec == std::errc::result_out_of_range) throw ora_error(1426);
  return floating_literal(value);
}

literal read_primary(token_reader& in, const std::string& user);

// TO_CLOB, TO_NCLOB, TO_CHAR, TO_NCHAR and XMLTYPE over a text: the text.
literal read_text_function(token_reader& in, const std::string& user) {
  in.expect_symbol("(");
  // The argument is a whole expression, so TO_CLOB('a' || 'b') works. Its literal is handed back
  // with the kind it already had.
  literal inner = read_literal(in, user);
  in.expect_symbol(")");
  return inner;
}

literal now_literal() {
  // The time is that of the host's local zone, in whole seconds. tm counts years from 1900 and
  // months from zero, hence the two additions below.
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  literal v;
  v.k = literal::kind::date;
  v.when = date_time{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 0};
  return v;
}

// Compares the word exactly, so the caller must pass it in upper case. The word itself is already
// consumed; each branch reads just what follows it, and the constants, SYSDATE, USER and NULL read
// nothing more.
literal read_function(token_reader& in, const std::string& word, const std::string& user) {
  if (word == "TO_DATE") return read_conversion(in, conversion::date);
  if (word == "TO_TIMESTAMP") return read_conversion(in, conversion::timestamp);
  if (word == "TO_TIMESTAMP_TZ") return read_conversion(in, conversion::timestamp_tz);
  if (word == "TO_YMINTERVAL" || word == "TO_DSINTERVAL") return read_interval(in);
  if (word == "CHR") return read_chr(in);
  if (word == "TO_CLOB" || word == "TO_NCLOB" || word == "TO_CHAR" || word == "TO_NCHAR" || word == "XMLTYPE")
    return read_text_function(in, user);
  if (auto constant = floating_constant(word)) return *constant;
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
    // Going through convert_text rather than hex_to_bytes makes an empty text come out as NULL.
    return convert_text(conversion::raw, std::move(hex), {});
  }
  if (word == "SYSDATE" || word == "SYSTIMESTAMP" || word == "CURRENT_DATE") return now_literal();
  if (word == "USER") {
    v.k = literal::kind::text;
    v.text = user;
    return v;
  }
  if (word == "NULL") return v;
  // A word that is none of the above would be a column name, which has no meaning in a constant.
  throw ora_error::with_text(904, "\"" + word + "\": invalid identifier");
}

}  // namespace

std::string hex_text_to_bytes(std::string_view hex) { return hex_to_bytes(hex); }

// The word must be in upper case. conversion::none names a known function that leaves its text
// unchanged, while nullopt means that the word is no conversion at all; callers must keep the two
// apart.
std::optional<conversion> conversion_named(std::string_view word) {
  if (word == "TO_DATE") return conversion::date;
  if (word == "TO_TIMESTAMP") return conversion::timestamp;
  if (word == "TO_TIMESTAMP_TZ") return conversion::timestamp_tz;
  if (word == "TO_YMINTERVAL" || word == "TO_DSINTERVAL") return conversion::interval;
  if (word == "HEXTORAW") return conversion::raw;
  if (word == "TO_NUMBER") return conversion::number;
  if (word == "TO_CLOB" || word == "TO_NCLOB" || word == "TO_CHAR" || word == "TO_NCHAR" || word == "XMLTYPE")
    return conversion::none;
  return std::nullopt;
}

// The mask counts only for the date and timestamp conversions, where an empty one selects the
// default built from nls_date_mask. Bad text throws instead of giving NULL.
literal convert_text(conversion how, std::string text, std::string_view mask) {
  literal v;
  if (text.empty()) return v;  // Oracle's empty text is NULL, converted or not
  switch (how) {
    case conversion::none:
      v.k = literal::kind::text;
      v.text = std::move(text);
      return v;
    case conversion::number: {
      v.k = literal::kind::number;
      v.number = number_literal(text);
      return v;
    }
    case conversion::date:
    case conversion::timestamp: {
      const bool timestamp = how == conversion::timestamp;
      // Kept in a named string because the view passed to parse_with_mask points into it.
      std::string fallback = timestamp ? std::string(nls_date_mask) + ".FF" : std::string(nls_date_mask);
      v.k = timestamp ? literal::kind::timestamp : literal::kind::date;
      v.when = parse_with_mask(text, mask.empty() ? std::string_view(fallback) : mask);
      return v;
    }
    case conversion::timestamp_tz: {
      // The text ends in its UTC offset, the mask in TZH:TZM.
      auto zoned = split_zone(text);
      if (!zoned) throw ora_error(1857);
      std::string date_mask = mask.empty() ? std::string(nls_date_mask) + ".FF TZH:TZM" : std::string(mask);
      // Cuts the mask to match the text without its zone: YYYY-MM-DD HH24:MI TZH:TZM becomes
      // YYYY-MM-DD HH24:MI, the blank before TZH going as well. Upper-casing serves the search
      // only, so the rest of the mask keeps its spelling.
      const std::size_t zone_at = ascii_upper(date_mask).find("TZH");
      if (zone_at != std::string::npos) date_mask.erase(zone_at);
      while (!date_mask.empty() && date_mask.back() == ' ') date_mask.pop_back();
      v.k = literal::kind::timestamp_tz;
      v.when = parse_with_mask(zoned->first, date_mask);
      v.zone_minutes = zoned->second;
      return v;
    }
    case conversion::interval:
      v.k = literal::kind::interval;
      v.text = std::move(text);
      return v;
    case conversion::raw:
      v.k = literal::kind::raw;
      v.text = hex_to_bytes(text);
      return v;
  }
  return v;
}

namespace {

literal read_primary(token_reader& in, const std::string& user) {
  // Each minus flips the flag and a plus leaves it, so - + - 5 is 5 and - + 5 is -5.
  bool negative = false;
  while (in.is_symbol("-") || in.is_symbol("+")) negative ^= in.next().text == "-";
  const token& t = in.next();
  literal v;
  switch (t.kind) {
    case tok::number: {
      // Tried before the NUMBER path, because a suffix such as the d in 1.5d belongs to the binary
      // literal and is not part of a NUMBER's text.
      if (auto binary = binary_number(t.text)) {
        if (negative) binary->floating = -binary->floating;
        return *binary;
      }
      v.k = literal::kind::number;
      v.number = number_literal(t.text);
      if (negative) v.number = oracle_number::negated(v.number);
      return v;
    }
    case tok::string:
      if (negative) throw ora_error(1722);
      // An empty string keeps the default kind, which is NULL.
      if (!t.text.empty()) v.k = literal::kind::text, v.text = t.text;
      return v;
    case tok::word: {
      literal v = read_function(in, ascii_upper(t.text), user);
      if (!negative) return v;
      // A sign before a word is accepted only where the word gives a floating value, as in
      // -BINARY_DOUBLE_INFINITY.
      if (v.k != literal::kind::floating) throw ora_error(936);
      v.floating = -v.floating;
      return v;
    }
    case tok::symbol:
      if (t.text == "(") {
        // The sign applies to the whole parenthesis, so it is held back until the inner expression
        // is complete: -(5) reads 5 first and then negates it.
        literal inner = read_literal(in, user);
        in.expect_symbol(")");
        if (!negative) return inner;
        if (inner.k == literal::kind::floating) {
          inner.floating = -inner.floating;
          return inner;
        }
        if (inner.k != literal::kind::number) throw ora_error(1722);
        inner.number = oracle_number::negated(inner.number);
        return inner;
      }
      [[fallthrough]];
    default: throw ora_error(936);
  }
}

}  // namespace

// Oracle's ||: NULL is the empty text, numbers and dates join as their text.
literal read_literal(token_reader& in, const std::string& user) {
  literal v = read_primary(in, user);
  // A lone operand is returned as it is, so a number or date keeps its kind; only a real
  // concatenation turns into text.
  if (!in.is_symbol("||")) return v;
  std::string joined = v.k == literal::kind::null ? std::string() : text_of_literal(v);
  while (in.accept_symbol("||")) {
    literal next = read_primary(in, user);
    // NULL adds nothing, so 'a' || NULL || 'b' is ab. If every part was NULL, joined stays empty
    // and the result is NULL as well.
    if (next.k != literal::kind::null) joined += text_of_literal(next);
  }
  literal out;
  if (joined.empty()) return out;
  out.k = literal::kind::text;
  out.text = std::move(joined);
  return out;
}

}  // namespace engine
