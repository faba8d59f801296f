#pragma once
// The tokenizer of the engine's Oracle SQL front end, and the cursor over its
// tokens that the statement parsers read with. Comments (hints included) are
// dropped; words keep their spelling (`name()` applies Oracle's identifier
// rule: unquoted names upper-cased, quoted names exact); string literals are
// unescaped; an empty string literal is Oracle's NULL and is marked so.
// Thread use: plain values; any thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class tok { word, quoted, string, number, bind, symbol, end };

struct token {
  tok kind = tok::end;
  std::string text;        // word as written; quoted name; string value; number
  bool national = false;   // N'...' literal
  std::size_t offset = 0;  // byte offset in the statement text
};

// Splits `sql` into tokens, the last one of kind `end`.
// Throws ora_error 911 (a character SQL has no use for), 1756 (an open string
// literal) or 1740 (an open quoted name).
std::vector<token> tokenize(std::string_view sql);

// Oracle's longest identifier in bytes (release 11.2).
inline constexpr std::size_t max_identifier_bytes = 30;

class token_reader {
 public:
  explicit token_reader(std::vector<token> tokens);

  const token& peek(std::size_t ahead = 0) const;
  const token& next();
  bool at_end() const { return peek().kind == tok::end; }
  std::size_t position() const { return pos_; }
  void seek(std::size_t pos) { pos_ = pos; }
  const std::vector<token>& tokens() const { return tokens_; }

  // True when the next token is the unquoted word `word` (any case).
  bool is_word(std::string_view word, std::size_t ahead = 0) const;
  bool is_symbol(std::string_view symbol, std::size_t ahead = 0) const;
  // Consumes the word or symbol when it is next.
  bool accept_word(std::string_view word);
  bool accept_symbol(std::string_view symbol);
  // Consumes the word or symbol, or throws ora_error `error_number`.
  void expect_word(std::string_view word, int error_number = 905);
  void expect_symbol(std::string_view symbol, int error_number = 0);

  // True when the next token can be a name (a word or a quoted name).
  bool at_name() const;
  // A name by Oracle's rules; throws 972 (too long), 1741 (empty quoted
  // name) or `error_number` when no name is next.
  std::string name(int error_number = 903);
  // [schema.]name: the schema part, when given, goes to `*schema`.
  std::string qualified_name(std::string* schema, int error_number = 903);

  // Throws ora_error 933 unless every token was read.
  void expect_end();

 private:
  std::vector<token> tokens_;
  std::size_t pos_ = 0;
};

}  // namespace engine
