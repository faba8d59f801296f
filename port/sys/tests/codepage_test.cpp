#include "port/sys/codepage.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf, RoundTripsAllPlanes) {
  const std::u16string wide = u"a\u00e9\u20ac\U0001F600z";
  const std::string narrow = port::utf16_to_utf8(wide);
  EXPECT_EQ(narrow, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
  EXPECT_EQ(port::utf8_to_utf16(narrow), wide);
}

TEST(Utf, BadUtf8BecomesReplacementCharacter) {
  struct Case {
    std::string in;
    std::u16string out;
  } cases[] = {
      {"a\xFF" "b", u"a\uFFFDb"},          // byte that cannot lead
      {"a\xC3", u"a\uFFFD"},               // cut sequence at the end
      {"\xC0\xAF", u"\uFFFD"},             // overlong form
      {"\xED\xA0\x80", u"\uFFFD"},         // encoded surrogate
      {"\xE2\x82" "x", u"\uFFFDx"},        // cut sequence in the middle
  };
  for (const auto& c : cases) EXPECT_EQ(port::utf8_to_utf16(c.in), c.out) << c.in;
}

TEST(Utf, LoneSurrogateBecomesReplacementCharacter) {
  EXPECT_EQ(port::utf16_to_utf8(std::u16string(1, char16_t(0xD800)) + u"a"), "\xEF\xBF\xBD" "a");
}

TEST(CodePage, UndefinedBytesKeepTheirValue) {
  // 0x81 and 0x8D are undefined in CP1252; glibc's iconv refuses them.
  EXPECT_EQ(port::decode("\x80\x81\x8D" "A", "CP1252"), u"\u20ac\u0081\u008dA");
}

TEST(CodePage, EncodeMarksWhatTheTargetCannotHold) {
  bool lossless = true;
  EXPECT_EQ(port::encode(u"\u00e9\u4e2d\U0001F600x", "ISO-8859-1", &lossless), "\xE9??x");
  EXPECT_FALSE(lossless);
  EXPECT_EQ(port::encode(u"\u00e9", "CP1252", &lossless), "\xE9");
  EXPECT_TRUE(lossless);
}

TEST(CodePage, NumbersMapToIconvNames) {
  EXPECT_EQ(port::charset_of_code_page(1252), "CP1252");
  EXPECT_EQ(port::charset_of_code_page(65001), "UTF-8");
  EXPECT_EQ(port::charset_of_code_page(28595), "ISO-8859-5");
  EXPECT_EQ(port::charset_of_code_page(-1), port::ansi_charset());
  EXPECT_EQ(port::decode("\xC1", port::charset_of_code_page(28595)), u"\u0421");
}

TEST(CodePage, UnknownCharsetIsAnError) {
  EXPECT_THROW(port::decode("a", "NO-SUCH-CHARSET"), port::codepage_error);
  EXPECT_THROW(port::encode(u"a", "NO-SUCH-CHARSET"), port::codepage_error);
}

}  // namespace
