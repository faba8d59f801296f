/*
 * Turns the tokens of a column type into an ora_type and derives from that value its source text,
 * dictionary figures, describe data and SQLite column type. parse_type takes the first word, looks
 * it up in the table of Oracle types and passes control to a reader for that family, which
 * consumes the sizes that follow. Types without a kind of their own are kept as `other` with their
 * full spelling. Later functions recognise those by matching that text, so the spelling built
 * while parsing and the tests on it must change together.
 */
#include "engine/eng_types.h"

#include "engine/eng_error.h"
#include "engine/eng_lexer.h"
#include "engine/eng_text.h"

#include <algorithm>
#include <charconv>

namespace engine {

namespace {

// Reads a whole number whose minus sign, if present, is a separate symbol token. The conversion
// must use up the entire token, so 10.5 stops at the point and raises the error, as does a value
// too large for int.
int read_int(token_reader& in, int error_number = 902) {
  bool negative = in.accept_symbol("-");
  const token& t = in.next();
  int v = 0;
  auto [p, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
  if (t.kind != tok::number || ec != std::errc{} || p != t.text.data() + t.text.size()) throw ora_error(error_number);
  return negative ? -v : v;
}

// (n [BYTE|CHAR]) after a character or RAW type.
void read_length(token_reader& in, ora_type& t, bool required, int default_length, int max_bytes) {
  if (!in.accept_symbol("(")) {
    // Only types that must have a length fail here; CHAR and NCHAR go on with the default of 1.
    if (required) throw ora_error(906);
    t.length = default_length;
    return;
  }
  t.length = read_int(in);
  if (in.accept_word("CHAR")) t.char_semantics = true;
  else in.accept_word("BYTE");
  in.expect_symbol(")");
  // National types are checked at two bytes a character: NVARCHAR2(2000) needs 4000 and passes,
  // NVARCHAR2(2001) needs 4002 and raises 910. A CHAR length is compared as the plain count,
  // without widening.
  int bytes = t.is_national() ? t.length * 2 : t.length;
  if (t.length < 1 || bytes > max_bytes) throw ora_error(910);
}

// Without parentheses both fields stay at -1, which the rest of the code reads as a NUMBER with no
// declared precision. An asterisk means 38, so NUMBER(*,2) gives 38 and 2.
void read_number_spec(token_reader& in, ora_type& t) {
  if (!in.accept_symbol("(")) return;
  if (in.accept_symbol("*")) t.precision = 38;
  else t.precision = read_int(in);
  if (t.precision < 1 || t.precision > 38) throw ora_error(1727);
  // Once a precision is given the scale defaults to 0, not -1: NUMBER(5) is the same as
  // NUMBER(5,0).
  t.scale = 0;
  if (in.accept_symbol(",")) t.scale = read_int(in);
  if (t.scale < -84 || t.scale > 127) throw ora_error(1728);
  in.expect_symbol(")");
}

int optional_paren_int(token_reader& in, int fallback) {
  if (!in.accept_symbol("(")) return fallback;
  int v = read_int(in);
  in.expect_symbol(")");
  return v;
}

ora_type make(ora_kind kind) {
  ora_type t;
  t.kind = kind;
  return t;
}

ora_type read_timestamp(token_reader& in) {
  ora_type t = make(ora_kind::timestamp);
  t.fraction = optional_paren_int(in, 6);
  if (t.fraction < 0 || t.fraction > 9) throw ora_error(30088);
  if (!in.accept_word("WITH")) return t;
  bool local = in.accept_word("LOCAL");
  in.expect_word("TIME", 902);
  in.expect_word("ZONE", 902);
  // The zoned forms have no kind of their own, so they move to `other` with the fraction written
  // into the text. A bare TIMESTAMP WITH TIME ZONE becomes "TIMESTAMP(6) WITH TIME ZONE".
  t.kind = ora_kind::other;
  t.other = "TIMESTAMP(" + std::to_string(t.fraction) + ")" + (local ? " WITH LOCAL TIME ZONE" : " WITH TIME ZONE");
  return t;
}

// Omitted precisions are filled in, so INTERVAL DAY TO SECOND is kept as "INTERVAL DAY(2) TO
// SECOND(6)". This function can read its own spelling back, which the catalog text relies on.
ora_type read_interval(token_reader& in) {
  ora_type t = make(ora_kind::other);
  if (in.accept_word("YEAR")) {
    int p = optional_paren_int(in, 2);
    in.expect_word("TO", 902);
    in.expect_word("MONTH", 902);
    t.other = "INTERVAL YEAR(" + std::to_string(p) + ") TO MONTH";
  } else {
    in.expect_word("DAY", 902);
    int p = optional_paren_int(in, 2);
    in.expect_word("TO", 902);
    in.expect_word("SECOND", 902);
    int f = optional_paren_int(in, 6);
    t.other = "INTERVAL DAY(" + std::to_string(p) + ") TO SECOND(" + std::to_string(f) + ")";
  }
  return t;
}

ora_type read_character(token_reader& in, ora_kind kind, bool required, int max_bytes) {
  ora_type t = make(kind);
  read_length(in, t, required, 1, max_bytes);
  return t;
}

ora_type read_numeric(token_reader& in, const std::string& word) {
  ora_type t = make(ora_kind::number);
  if (word == "INTEGER" || word == "INT" || word == "SMALLINT") {
    t.precision = 38;
    t.scale = 0;
  } else {
    read_number_spec(in, t);
    // A bare DECIMAL or NUMERIC means a 38-digit integer, while a bare NUMBER keeps precision -1
    // and so accepts fractions.
    if (word != "NUMBER" && t.precision < 0) t.precision = 38, t.scale = 0;
  }
  return t;
}

// Precision here counts binary digits: REAL is fixed at 63, DOUBLE PRECISION at 126, and FLOAT
// takes 1 to 126 with 126 as the default.
ora_type read_float(token_reader& in, const std::string& word) {
  ora_type t = make(ora_kind::float_);
  if (word == "REAL") t.precision = 63;
  else if (word == "DOUBLE") in.expect_word("PRECISION", 902), t.precision = 126;
  else t.precision = optional_paren_int(in, 126);
  if (t.precision < 1 || t.precision > 126) throw ora_error(1724);
  return t;
}

ora_type read_named(token_reader& in, std::string word) {
  // A user-defined type known to every Oracle database, with or without its
  // owner in front (SYS.XMLTYPE, MDSYS.SDO_GEOMETRY).
  if ((word == "SYS" || word == "MDSYS" || word == "PUBLIC") && in.accept_symbol(".")) word = in.name(902);
  if (word != "XMLTYPE" && word != "SDO_GEOMETRY" && word != "ANYDATA") throw ora_error(902);
  ora_type t = make(ora_kind::other);
  t.other = word;
  return t;
}

}  // namespace

bool ora_type::is_character() const {
  return kind == ora_kind::varchar2 || kind == ora_kind::nvarchar2 || kind == ora_kind::char_ ||
         kind == ora_kind::nchar;
}
bool ora_type::is_national() const {
  return kind == ora_kind::nvarchar2 || kind == ora_kind::nchar || kind == ora_kind::nclob;
}
bool ora_type::is_lob() const { return kind == ora_kind::clob || kind == ora_kind::nclob || kind == ora_kind::blob; }
bool ora_type::is_bytes() const {
  return kind == ora_kind::raw || kind == ora_kind::long_raw || kind == ora_kind::blob || kind == ora_kind::bfile;
}

namespace {

// A type the table of Oracle types spells as the engine does.
ora_type read_kind(token_reader& in, ora_kind kind, const std::string& word) {
  switch (kind) {
    case ora_kind::varchar2:
    case ora_kind::nvarchar2: return read_character(in, kind, true, 4000);
    case ora_kind::char_:
    case ora_kind::nchar: return read_character(in, kind, false, 2000);
    case ora_kind::raw: return read_character(in, kind, true, 2000);
    case ora_kind::number: return read_numeric(in, word);
    case ora_kind::float_: return read_float(in, word);
    // LONG and LONG RAW share their first word, so the kind is settled by whether RAW follows.
    case ora_kind::long_: return make(in.accept_word("RAW") ? ora_kind::long_raw : ora_kind::long_);
    case ora_kind::timestamp: return read_timestamp(in);
    case ora_kind::urowid: {
      ora_type t = make(ora_kind::urowid);
      t.length = optional_paren_int(in, 4000);
      return t;
    }
    default: return make(kind);
  }
}

}  // namespace

ora_type parse_type(token_reader& in) {
  if (!in.at_name()) throw ora_error(902);
  // An unquoted word is upper-cased before the comparisons below; any other name token keeps its
  // case.
  std::string word = in.peek().kind == tok::word ? ascii_upper(in.peek().text) : in.peek().text;
  in.next();
  if (const oracle_type_match type = oracle_engine_type_named(word)) {
    const ora_kind kind = type.national ? national_kind(type.type->engine) : type.type->engine;
    // A table row of kind `other` is not enough by itself, because its spelling must also be
    // recorded. Such words fall through to the readers below, which fill that text in.
    if (kind != ora_kind::other) return read_kind(in, kind, word);
  }
  // The standard's spellings of the same types.
  if (word == "VARCHAR") return read_character(in, ora_kind::varchar2, true, 4000);
  if (word == "CHARACTER") return read_character(in, ora_kind::char_, false, 2000);
  if (word == "NUMERIC" || word == "DECIMAL" || word == "DEC" || word == "INTEGER" || word == "INT" ||
      word == "SMALLINT")
    return read_numeric(in, word);
  if (word == "REAL" || word == "DOUBLE") return read_float(in, word);
  if (word == "INTERVAL") return read_interval(in);
  return read_named(in, word);
}

// Sizes are written in a form parse_type accepts: VARCHAR2(20 CHAR) keeps its unit, and NUMBER(10)
// comes out as NUMBER(10,0).
std::string type_source(const ora_type& t) {
  // The dictionary's name (a TIMESTAMP's with its fraction) and the sizes
  // the dictionary keeps apart.
  const std::string name = dictionary_type(t);
  switch (t.kind) {
    case ora_kind::varchar2:
    case ora_kind::nvarchar2:
    case ora_kind::char_:
    case ora_kind::nchar:
    case ora_kind::raw: return name + "(" + std::to_string(t.length) + (t.char_semantics ? " CHAR)" : ")");
    case ora_kind::number:
      // Leaving the parentheses off preserves the undeclared precision; writing -1 would fail the
      // range check when read back.
      if (t.precision < 0) return name;
      return name + "(" + std::to_string(t.precision) + "," + std::to_string(t.scale) + ")";
    case ora_kind::float_: return name + "(" + std::to_string(t.precision) + ")";
    case ora_kind::urowid: return name + "(" + std::to_string(t.length) + ")";
    default: return name;
  }
}

std::string dictionary_type(const ora_type& t) {
  if (t.kind == ora_kind::other) return t.other;
  const oracle_type_match row = oracle_type_of_engine_kind(t.kind);
  // One table row serves both the plain and the national type, and the flag picks which of its two
  // names applies.
  std::string name(row.national ? row.type->national_name : row.type->name);
  if (t.kind == ora_kind::timestamp) name += "(" + std::to_string(t.fraction) + ")";
  return name;
}

int dictionary_length(const ora_type& t) {
  switch (t.kind) {
    case ora_kind::varchar2:
    case ora_kind::char_:
      // Character semantics reserve four bytes a character up to the type's limit: VARCHAR2(20
      // CHAR) gives 80, VARCHAR2(1500 CHAR) gives 4000 rather than 6000, and CHAR(600 CHAR) gives
      // 2000.
      return t.char_semantics ? std::min(t.length * 4, t.kind == ora_kind::char_ ? 2000 : 4000) : t.length;
    case ora_kind::nvarchar2:
    case ora_kind::nchar: return t.length * 2;
    case ora_kind::raw: return t.length;
    case ora_kind::number:
    case ora_kind::float_: return 22;
    case ora_kind::binary_float: return 4;
    case ora_kind::binary_double: return 8;
    case ora_kind::date: return 7;
    case ora_kind::timestamp: return 11;
    case ora_kind::clob:
    case ora_kind::nclob:
    case ora_kind::blob: return 4000;
    case ora_kind::bfile: return 530;
    case ora_kind::rowid: return 10;
    case ora_kind::urowid: return t.length;
    case ora_kind::other:
      if (t.other.rfind("INTERVAL YEAR", 0) == 0) return 5;
      if (t.other.rfind("INTERVAL DAY", 0) == 0) return 11;
      // The LOCAL test must come first, since "LOCAL TIME ZONE" also contains "TIME ZONE" and
      // would otherwise report 13.
      if (t.other.find("LOCAL TIME ZONE") != std::string::npos) return 11;
      if (t.other.find("TIME ZONE") != std::string::npos) return 13;
      return t.other == "XMLTYPE" ? 2000 : 1;
    default: return 0;
  }
}

// The declared count is returned unscaled, so NVARCHAR2(10) has character length 10 but dictionary
// length 20.
int dictionary_char_length(const ora_type& t) { return t.is_character() ? t.length : 0; }

namespace {

// The type number a describe reports: the kind's row, or for a type kept by
// name the row its text spells.
oracle_code describe_code(const ora_type& t) {
  if (t.kind == ora_kind::other) {
    if (t.other.rfind("INTERVAL YEAR", 0) == 0) return oracle_code::ansi_interval_ym;
    if (t.other.rfind("INTERVAL DAY", 0) == 0) return oracle_code::ansi_interval_ds;
    // Same order as in dictionary_length: the longer phrase is tested before the one it contains.
    if (t.other.find("LOCAL TIME ZONE") != std::string::npos) return oracle_code::ansi_timestamp_ltz;
    if (t.other.find("TIME ZONE") != std::string::npos) return oracle_code::ansi_timestamp_tz;
  }
  return oracle_type_of_engine_kind(t.kind).type->code;
}

}  // namespace

describe_info describe(const ora_type& t) {
  describe_info d;
  d.data_size = static_cast<unsigned short>(dictionary_length(t));
  d.type_code = oracle_code_number(describe_code(t));
  switch (t.kind) {
    case ora_kind::varchar2:
    case ora_kind::char_:
    case ora_kind::long_:
    case ora_kind::clob: d.charset_form = 1; break;
    case ora_kind::nvarchar2:
    case ora_kind::nchar:
    case ora_kind::nclob: d.charset_form = 2; break;
    case ora_kind::number:
      // An undeclared NUMBER reports precision 0 and scale -127, while NUMBER(10,2) reports 10 and
      // 2.
      d.precision = static_cast<short>(t.precision < 0 ? 0 : t.precision);
      d.scale = static_cast<signed char>(t.precision < 0 ? -127 : t.scale);
      break;
    case ora_kind::float_:
      d.precision = static_cast<short>(t.precision);
      // Scale -127 together with a nonzero precision is what tells a FLOAT from a bare NUMBER.
      d.scale = -127;
      break;
    case ora_kind::timestamp: d.scale = static_cast<signed char>(t.fraction); break;
    default: break;
  }
  return d;
}

std::string sqlite_declared_type(const ora_type& t) {
  switch (t.kind) {
    // No affinity: INTEGER, REAL or exact TEXT as stored (an affinity would
    // turn a wide exact TEXT into a rounded REAL).
    case ora_kind::number:
    case ora_kind::float_: return "";
    case ora_kind::long_:
    case ora_kind::rowid:
    case ora_kind::urowid:
    // SQLite gives INTEGER affinity to a declared type containing "INT", which INTERVAL does, so
    // these spellings are replaced by TEXT. LONG and the rowid kinds leave `other` empty and get
    // TEXT as well.
    case ora_kind::other: return t.other == "SDO_GEOMETRY" ? "BLOB" : "TEXT";
    case ora_kind::varchar2:
    case ora_kind::nvarchar2:
    case ora_kind::char_:
    case ora_kind::nchar:
    // Built without type_source because SQLite's grammar takes only numbers inside the
    // parentheses, so a " CHAR" unit there would be a syntax error.
    case ora_kind::raw: return dictionary_type(t) + "(" + std::to_string(t.length) + ")";
    default: return type_source(t);
  }
}

}  // namespace engine
