/*
 * Turns a text into a name of ASCII letters, digits and '_', in two ways. words lets punctuation
 * only separate, so different texts may share a name; spelt puts each sign into words through
 * symbol_word and joins the tokens with append.
 */
#include "testsupport/test_names.h"

#include <cstdio>

namespace test_names {

namespace {

bool is_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Appends `token`, a '_' before it unless the name is empty or ends in
// letters and digits that `token` continues.
void append(std::string& name, std::string_view token, bool joins) {
  if (!name.empty() && !joins) name += '_';
  name += token;
}

std::string symbol_word(char c) {
  switch (c) {
    case ' ': return "blank";
    case '-': return "minus";
    case '+': return "plus";
    case '.': return "dot";
    case ',': return "comma";
    case ':': return "colon";
    case '/': return "slash";
    case '_': return "underscore";
    case '$': return "dollar";
    default: {
      char hex[4];
      // Without the cast a negative char would be widened and print as FFFFFFC3 instead of C3. The
      // buffer fits the x, two digits and the closing null.
      std::snprintf(hex, sizeof hex, "x%02X", static_cast<unsigned char>(c));
      return hex;
    }
  }
}

}  // namespace

std::string words(std::string_view text) {
  std::string name;
  bool in_word = false;
  for (const char c : text) {
    if (is_alnum(c)) {
      if (!in_word && !name.empty()) name += '_';
      name += c;
      in_word = true;
    } else {
      in_word = false;
    }
  }
  return name.empty() ? "empty" : name;
}

std::string spelt(std::string_view text) {
  constexpr std::size_t kLongRun = 8;
  std::string name;
  bool after_alnum = false;  // the name ends in a letter or digit of the text
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    std::size_t run = 1;
    while (i + run < text.size() && text[i + run] == c) ++run;
    const bool alnum = is_alnum(c);
    if (run > kLongRun) {
      // Neither this token nor the next may join its neighbour, or the count would run into digits
      // of the text: nine 9s and then 12 give 9_x9_12.
      append(name, (alnum ? std::string(1, c) : symbol_word(c)) + "_x" + std::to_string(run), false);
      after_alnum = false;
      i += run;
    } else {
      append(name, alnum ? std::string(1, c) : symbol_word(c), alnum && after_alnum);
      after_alnum = alnum;
      ++i;
    }
  }
  return name.empty() ? "empty" : name;
}

}  // namespace test_names
