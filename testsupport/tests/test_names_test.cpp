// Case names built from a case's text: valid for GoogleTest, and apart
// wherever the texts differ in what matters.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>

#include "testsupport/test_names.h"

namespace {

bool is_valid_name(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

TEST(test_names, words_keep_letters_and_digits_and_join_the_rest) {
  const std::pair<std::string, std::string> cases[] = {
      {"--preset=keys --rows=2", "preset_keys_rows_2"},
      {"--tables=T_LONG,T_XML", "tables_T_LONG_T_XML"},
      {"NUMBER(5,-2)", "NUMBER_5_2"},
      {"8.0.4", "8_0_4"},
      {"", "empty"},
      {"--=", "empty"},
  };
  for (const auto& [text, name] : cases) {
    EXPECT_EQ(test_names::words(text), name) << text;
    EXPECT_TRUE(is_valid_name(test_names::words(text))) << text;
  }
}

TEST(test_names, spelt_names_every_sign_so_texts_that_differ_there_stay_apart) {
  const std::pair<std::string, std::string> cases[] = {
      {"-1.5", "minus_1_dot_5"},
      {"+7", "plus_7"},
      {"1,5", "1_comma_5"},
      {"  42 ", "blank_blank_42_blank"},
      {"12/31/2005 10:20", "12_slash_31_slash_2005_blank_10_colon_20"},
      {"$1", "dollar_1"},
      {"0009", "0009"},
      {"1e3", "1e3"},
      {"a_b", "a_underscore_b"},
      {"\xC3\xA9", "xC3_xA9"},  // UTF-8 bytes
      {"", "empty"},
      // A long run of one character is written once, with its count.
      {"10:20:" + std::string(300, '9'), "10_colon_20_colon_9_x300"},
      {"12" + std::string(9, '9'), "12_9_x9"},
      {"12" + std::string(8, '9'), "1299999999"},
      {std::string(10, ' '), "blank_x10"},
  };
  for (const auto& [text, name] : cases) {
    EXPECT_EQ(test_names::spelt(text), name) << text;
    EXPECT_TRUE(is_valid_name(test_names::spelt(text))) << text;
  }
  // Texts a words() name would merge.
  const std::pair<std::string, std::string> apart[] = {
      {"1.5", "1,5"}, {"-0", "0"}, {"2005-12-31", "2005/12/31"}, {"42", " 42"}, {"1.2.3", "1.23"}};
  for (const auto& [a, b] : apart) EXPECT_NE(test_names::spelt(a), test_names::spelt(b)) << a << " / " << b;
}

}  // namespace
