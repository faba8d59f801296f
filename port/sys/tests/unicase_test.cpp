#include "port/sys/unicase.h"

#include <gtest/gtest.h>

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

TEST(compare_nocase, folds_case_over_all_of_unicode) {
  struct Case {
    std::u16string a, b;
    int expected;
  } cases[] = {
      {u"emp", u"EMP", 0},
      {u"\u00e9t\u00e9", u"\u00c9T\u00c9", 0},  // accented Latin
      {u"\u0434\u0430", u"\u0414\u0410", 0},    // Cyrillic
      {u"stra\u00dfe", u"STRASSE", 0},          // full folding: ß = ss
      {u"abc", u"ABD", -1},
      {u"ab", u"a", 1},
      {u"", u"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(sign(port::compare_nocase(c.a, c.b)), c.expected);
  EXPECT_EQ(port::compare_nocase(std::string_view("\xC3\xA9"), std::string_view("\xC3\x89")), 0);
}

TEST(ascii_upper, changes_only_ascii_letters) {
  EXPECT_EQ(port::ascii_upper(std::string("\xC3\xA9"
                                          "a_z1")),
            "\xC3\xA9"
            "A_Z1");
  EXPECT_EQ(port::ascii_upper(std::u16string(u"\u00e9a\u00df")), u"\u00e9A\u00df");
}

}  // namespace
