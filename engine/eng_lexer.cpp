/*
 * Turns the text of an SQL statement into tokens and lets a parser walk over them. The lexer makes
 * one pass: it skips blanks and comments, notes the offset, then picks a reader by the first
 * character, until an end token closes the list. A token_reader holds that list and one position:
 * peeking does not move it, the accept calls move it only on a match, and the expect calls throw
 * where accept would return false. Keywords get no kind of their own; a parser asks for them by
 * spelling.
 */
#include "engine/eng_lexer.h"

#include "engine/eng_error.h"
#include "engine/eng_text.h"

namespace engine {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_word_start(char c) {
  // Bytes from 0x80 up count as letters, so a UTF-8 name stays in one word without being decoded.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
}
bool is_word_char(char c) { return is_word_start(c) || is_digit(c) || c == '_' || c == '$' || c == '#'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Holds only a view of the SQL text, which must outlive it; the tokens carry their own copies. i_
// is the offset of the next unread byte.
class lexer {
 public:
  explicit lexer(std::string_view sql) : s_(sql) {}

  std::vector<token> run() {
    std::vector<token> out;
    for (;;) {
      skip_blanks_and_comments();
      token t;
      t.offset = i_;
      if (i_ >= s_.size()) {
        out.push_back(t);
        return out;
      }
      read_token(t);
      out.push_back(std::move(t));
    }
  }

 private:
  void skip_blanks_and_comments() {
    for (;;) {
      while (i_ < s_.size() && is_space(s_[i_])) ++i_;
      if (s_.substr(i_, 2) == "--") {
        while (i_ < s_.size() && s_[i_] != '\n') ++i_;
      } else if (s_.substr(i_, 2) == "/*") {
        std::size_t end = s_.find("*/", i_ + 2);
        i_ = end == std::string_view::npos ? s_.size() : end + 2;
      } else {
        return;
      }
    }
  }

  void read_token(token& t) {
    char c = s_[i_];
    // Must come before the word test, which would otherwise read N'abc' as the word N followed by
    // a plain string.
    if ((c == 'N' || c == 'n') && i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {
      ++i_;
      t.national = true;
      read_string(t);
    } else if (is_word_start(c)) {
      std::size_t start = i_;
      while (i_ < s_.size() && is_word_char(s_[i_])) ++i_;
      t.kind = tok::word;
      t.text = std::string(s_.substr(start, i_ - start));
    } else if (c == '"') {
      read_quoted(t);
    } else if (c == '\'') {
      read_string(t);
    } else if (is_digit(c) || (c == '.' && i_ + 1 < s_.size() && is_digit(s_[i_ + 1]))) {
      // A point starts a number only when a digit follows: .5 is one number, while the point in
      // a.b is a symbol.
      read_number(t);
    } else if (c == ':' && i_ + 1 < s_.size() && is_word_char(s_[i_ + 1])) {
      std::size_t start = ++i_;
      while (i_ < s_.size() && is_word_char(s_[i_])) ++i_;
      t.kind = tok::bind;
      t.text = std::string(s_.substr(start, i_ - start));
    } else {
      read_symbol(t);
    }
  }

  void read_quoted(token& t) {
    std::size_t end = s_.find('"', i_ + 1);
    if (end == std::string_view::npos) throw ora_error(1740);
    t.kind = tok::quoted;
    t.text = std::string(s_.substr(i_ + 1, end - i_ - 1));
    i_ = end + 1;
  }

  // A doubled quote stands for one quote, so 'it''s' yields it's. A quote followed by anything
  // else, or by the end of the text, closes the literal.
  void read_string(token& t) {
    ++i_;  // opening quote
    t.kind = tok::string;
    for (;;) {
      if (i_ >= s_.size()) throw ora_error(1756);
      char c = s_[i_++];
      if (c != '\'') {
        t.text += c;
      } else if (i_ < s_.size() && s_[i_] == '\'') {
        t.text += '\'';
        ++i_;
      } else {
        return;
      }
    }
  }

  void read_number(token& t) {
    std::size_t start = i_;
    while (i_ < s_.size() && is_digit(s_[i_])) ++i_;
    // Two points in a row are not a decimal point, so 1.. gives the number 1 and then two symbols.
    if (i_ < s_.size() && s_[i_] == '.' && s_.substr(i_, 2) != "..") {
      ++i_;
      while (i_ < s_.size() && is_digit(s_[i_])) ++i_;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      // Looks ahead with j and moves i_ only once a digit is found: 1e+5 is one number, but 1e is
      // the number 1 followed by the word e.
      std::size_t j = i_ + 1;
      if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
      if (j < s_.size() && is_digit(s_[j])) {
        i_ = j;
        while (i_ < s_.size() && is_digit(s_[i_])) ++i_;
      }
    }
    // 1.5d and 2f are BINARY_DOUBLE and BINARY_FLOAT literals.
    if (i_ < s_.size() && (s_[i_] == 'd' || s_[i_] == 'D' || s_[i_] == 'f' || s_[i_] == 'F') &&
        (i_ + 1 >= s_.size() || !is_word_char(s_[i_ + 1])))
      ++i_;
    // The text keeps a d or f suffix, because binary_number in eng_literal.cpp tells these
    // literals apart by it.
    t.kind = tok::number;
    t.text = std::string(s_.substr(start, i_ - start));
  }

  void read_symbol(token& t) {
    static constexpr std::string_view two[] = {"||", "<=", ">=", "<>", "!=", "^=", "=>"};
    t.kind = tok::symbol;
    // Pairs are tried before single characters; otherwise <= would come out as < and =.
    for (const std::string_view op : two) {
      if (s_.substr(i_, 2) == op) {
        // A string of its own, moved in: assigning the characters into t.text
        // in place made GCC 12 at -O3 see a copy that might overlap and read
        // t.text's bytes before they were set.
        t.text = std::string(op);
        i_ += 2;
        return;
      }
    }
    char c = s_[i_];
    if (std::string_view("(),.*+-/=<>;@%").find(c) == std::string_view::npos) throw ora_error(911);
    t.text = std::string(1, c);
    ++i_;
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

std::vector<token> tokenize(std::string_view sql) { return lexer(sql).run(); }

token_reader::token_reader(std::vector<token> tokens) : tokens_(std::move(tokens)) {
  // Guarantees a closing end token, so peek can always fall back on the last element, even for an
  // empty list.
  if (tokens_.empty() || tokens_.back().kind != tok::end) tokens_.push_back(token{});
}

const token& token_reader::peek(std::size_t ahead) const {
  std::size_t i = pos_ + ahead;
  return i < tokens_.size() ? tokens_[i] : tokens_.back();
}

const token& token_reader::next() {
  const token& t = peek();
  // The position never steps past the last token, so reading on at the end returns the end token
  // again.
  if (pos_ + 1 < tokens_.size()) ++pos_;
  return t;
}

bool token_reader::is_word(std::string_view word, std::size_t ahead) const {
  const token& t = peek(ahead);
  // Only unquoted words match, so a column named "SELECT" in quotes is not taken for the keyword.
  return t.kind == tok::word && iequals_ascii(t.text, word);
}

bool token_reader::is_symbol(std::string_view symbol, std::size_t ahead) const {
  const token& t = peek(ahead);
  return t.kind == tok::symbol && t.text == symbol;
}

bool token_reader::accept_word(std::string_view word) {
  if (!is_word(word)) return false;
  next();
  return true;
}

bool token_reader::accept_symbol(std::string_view symbol) {
  if (!is_symbol(symbol)) return false;
  next();
  return true;
}

void token_reader::expect_word(std::string_view word, int error_number) {
  if (!accept_word(word)) throw ora_error(error_number);
}

void token_reader::expect_symbol(std::string_view symbol, int error_number) {
  if (accept_symbol(symbol)) return;
  // Zero means that the error follows from the symbol: 906 for (, 907 for ), 917 for a comma and
  // 933 for others.
  if (error_number == 0) error_number = symbol == "(" ? 906 : symbol == ")" ? 907 : symbol == "," ? 917 : 933;
  throw ora_error(error_number);
}

bool token_reader::at_name() const { return peek().kind == tok::word || peek().kind == tok::quoted; }

std::string token_reader::name(int error_number) {
  if (!at_name()) throw ora_error(error_number);
  const token& t = next();
  std::string result = t.kind == tok::word ? ascii_upper(t.text) : t.text;
  if (result.empty()) throw ora_error(1741);
  // The limit counts bytes, not characters, so a name with multibyte letters reaches it sooner.
  if (result.size() > max_identifier_bytes) throw ora_error(972);
  return result;
}

std::string token_reader::qualified_name(std::string* schema, int error_number) {
  std::string first = name(error_number);
  if (!accept_symbol(".")) return first;
  // Without a point *schema is left as it was, so the caller must set its default beforehand.
  if (schema) *schema = first;
  return name(error_number);
}

void token_reader::expect_end() {
  if (!at_end()) throw ora_error(933);
}

}  // namespace engine
