#include "port/sys/codepage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(utf, round_trips_all_planes) {
  const std::u16string wide = u"a\u00e9\u20ac\U0001F600z";
  const std::string narrow = port::utf16_to_utf8(wide);
  EXPECT_EQ(narrow, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
  EXPECT_EQ(port::utf8_to_utf16(narrow), wide);
}

// The one replacement rule of every UTF-8 decoder in the process: each
// maximal ill-formed subpart becomes one U+FFFD, and decoding goes on at the
// first byte that did not fit. `kept` is the text when surrogates are kept
// (Oracle's UTF8); it differs only for encoded surrogates.
TEST(utf, malformed_utf8_follows_one_replacement_rule) {
  const std::u16string r = u"\uFFFD";
  struct Case {
    const char* what;
    std::string in;
    std::u16string replaced;
    std::u16string kept;
  } cases[] = {
      {"empty", "", u"", u""},
      {"valid", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"a\u00e9\u20ac\U0001F600", u"a\u00e9\u20ac\U0001F600"},
      {"byte that cannot lead",
       "a\xFF"
       "b",
       u"a" + r + u"b", u"a" + r + u"b"},
      {"lone continuation byte",
       "\x80"
       "a",
       r + u"a", r + u"a"},
      {"bytes that never lead", "\xC0\xAF\xC1\xBF\xF5\x80\xFE", r + r + r + r + r + r + r, r + r + r + r + r + r + r},
      {"overlong 3-byte form", "\xE0\x80\x80", r + r + r, r + r + r},
      {"overlong 4-byte form", "\xF0\x8F\xBF\xBF", r + r + r + r, r + r + r + r},
      {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r, r + r + r + r},
      {"cut at the end", "a\xC3", u"a" + r, u"a" + r},
      {"cut 4-byte sequence at the end", "\xF0\x9F\x98", r, r},
      {"cut in the middle",
       "\xE2\x82"
       "x",
       r + u"x", r + u"x"},
      {"cut before a new lead", "\xE2\x82\xE2\x82\xAC", r + u"\u20ac", r + u"\u20ac"},
      {"cut 4-byte sequence before ASCII",
       "\xF0\x9F\x98"
       "x",
       r + u"x", r + u"x"},
      {"encoded surrogate", "\xED\xA0\x80", r + r + r, std::u16string(1, char16_t(0xD800))},
      {"surrogate pair as two sequences", "\xED\xA0\xBD\xED\xB8\x80", r + r + r + r + r + r, u"\U0001F600"},
      {"last code point below the surrogates", "\xED\x9F\xBF", u"\ud7ff", u"\ud7ff"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(port::utf8_to_utf16(c.in), c.replaced) << c.what;
    std::u16string kept = u"<";
    port::append_utf8_as_utf16(reinterpret_cast<const unsigned char*>(c.in.data()), c.in.size(), &kept,
                               port::utf8_surrogates::keep);
    EXPECT_EQ(kept, u"<" + c.kept) << c.what;
  }
}

// Long ASCII runs are copied many bytes at a time: a sequence (good or bad)
// anywhere in such a run, on either side of those steps, decodes as it does
// alone, and the text before it in the string is kept.
TEST(utf, sequences_inside_long_ascii_runs_decode_as_alone) {
  const std::u16string r = u"\uFFFD";
  struct Piece {
    std::string in;
    std::u16string out;
  } pieces[] = {
      {"\xC3\xA9", u"\u00e9"}, {"\xF0\x9F\x98\x80", u"\U0001F600"}, {"\xFF", r},
      {"\xE2\x82", r},         {"\xED\xA0\x80", r + r + r},         {"\xC2\x80", u"\u0080"},
      {"\xDF\xBF", u"\u07ff"}, {"\xE1\x80\x80", u"\u1000"},         {"\xEF\xBF\xBF", u"\uffff"},
      {"\xC3\xC3", r + r},     {"\xE2\x28\xA1", r + u"(" + r},
  };
  for (std::size_t before : {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40}) {
    for (const auto& piece : pieces) {
      for (std::size_t after : {0, 1, 8, 16, 23}) {
        std::string ascii_before, ascii_after;
        for (std::size_t i = 0; i < before; ++i) ascii_before += static_cast<char>('a' + i % 26);
        for (std::size_t i = 0; i < after; ++i) ascii_after += static_cast<char>('0' + i % 10);
        const std::string in = ascii_before + piece.in + ascii_after;
        std::u16string out = u"kept";
        port::append_utf8_as_utf16(reinterpret_cast<const unsigned char*>(in.data()), in.size(), &out);
        const std::u16string expected = u"kept" + std::u16string(ascii_before.begin(), ascii_before.end()) + piece.out +
                                        std::u16string(ascii_after.begin(), ascii_after.end());
        EXPECT_EQ(out, expected) << before << " ASCII bytes, then " << piece.in.size() << " bytes, then " << after;
      }
    }
  }
  // A piece cut by the end of a long run.
  EXPECT_EQ(port::utf8_to_utf16(std::string(17, 'x') + "\xF0\x9F"), std::u16string(17, u'x') + r);
}

// The decoder tells where it first replaced a sequence, so that a caller
// can name the loss without reading the text again; a U+FFFD written as
// itself replaces nothing, and a surrogate kept is no replacement.
TEST(utf, the_first_replaced_sequence_is_told) {
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  const struct {
    std::string in;
    port::utf8_surrogates surrogates;
    std::size_t first;
  } cases[] = {
      {"plain \xC3\xA9", port::utf8_surrogates::replace, none},
      {"\xEF\xBF\xBD", port::utf8_surrogates::replace, none},
      {"ab\xFF\xC3(", port::utf8_surrogates::replace, 2},
      {std::string(40, 'x') + "\xE2\x82", port::utf8_surrogates::replace, 40},
      {"\xED\xA0\x80", port::utf8_surrogates::keep, none},
      {"\xED\xA0\x80", port::utf8_surrogates::replace, 0},
  };
  for (const auto& c : cases) {
    std::u16string out;
    std::size_t first = none;
    port::append_utf8_as_utf16(reinterpret_cast<const unsigned char*>(c.in.data()), c.in.size(), &out, c.surrogates,
                               &first);
    EXPECT_EQ(first, c.first) << c.in;
  }
}

TEST(utf, lone_surrogate_becomes_replacement_character) {
  EXPECT_EQ(port::utf16_to_utf8(std::u16string(1, char16_t(0xD800)) + u"a"),
            "\xEF\xBF\xBD"
            "a");
}

// ASCII runs are copied unit by unit; whatever follows the first other unit
// is encoded as before, wherever it starts.
TEST(utf, ascii_runs_and_what_follows_them) {
  const std::u16string high(1, char16_t(0xD83D));
  struct Case {
    std::u16string in;
    std::string out;
  } cases[] = {
      {u"", ""},
      {u"plain ASCII text longer than a short string", "plain ASCII text longer than a short string"},
      {u"\u007f\u0080", "\x7F\xC2\x80"},
      {u"abc\u00e9", "abc\xC3\xA9"},
      {u"abc\U0001F600def",
       "abc\xF0\x9F\x98\x80"
       "def"},
      {u"abc" + high, "abc\xEF\xBF\xBD"},
      {u"abc" + high + u"d",
       "abc\xEF\xBF\xBD"
       "d"},
  };
  for (const auto& c : cases) EXPECT_EQ(port::utf16_to_utf8(c.in), c.out) << c.out;
}

// The same text from UTF-16 units given as bytes at any alignment, appended
// after what the string holds: the bytes of utf16_to_utf8, whatever mix of
// ASCII, other units, pairs and lone surrogates they hold.
TEST(utf, utf16_bytes_append_what_utf16_to_utf8_writes) {
  const std::u16string high(1, char16_t(0xD83D)), low(1, char16_t(0xDE00));
  const std::u16string cases[] = {
      u"",
      u"plain ASCII text longer than a short string",
      u"\u007f\u0080\u07ff\u0800\uffff",
      u"abc\u00e9 then ASCII again, long enough to pass any short buffer",
      u"\u4e2d\u6587 and \U0001F600 and \U0010FFFF",
      u"abc" + high,
      high + high + low + u"d",
      low + u"x" + high,
      std::u16string(1, u'\0') + u"\u00e9" + std::u16string(1, u'\0'),
  };
  for (const auto& text : cases) {
    const std::string expected = port::utf16_to_utf8(text);
    for (std::size_t offset : {0, 1}) {
      std::vector<unsigned char> bytes(offset + 2 * text.size() + 1);
      if (!text.empty()) std::memcpy(bytes.data() + offset, text.data(), 2 * text.size());
      std::string out = "kept:";
      port::append_utf16_bytes_as_utf8(bytes.data() + offset, text.size(), &out);
      EXPECT_EQ(out, "kept:" + expected) << expected << " at offset " << offset;
    }
  }
}

TEST(code_page, undefined_bytes_keep_their_value) {
  // 0x81 and 0x8D are undefined in CP1252; glibc's iconv refuses them.
  EXPECT_EQ(port::decode("\x80\x81\x8D"
                         "A",
                         "CP1252"),
            u"\u20ac\u0081\u008dA");
}

TEST(code_page, encode_marks_what_the_target_cannot_hold) {
  bool lossless = true;
  EXPECT_EQ(port::encode(u"\u00e9\u4e2d\U0001F600x", "ISO-8859-1", &lossless), "\xE9??x");
  EXPECT_FALSE(lossless);
  EXPECT_EQ(port::encode(u"\u00e9", "CP1252", &lossless), "\xE9");
  EXPECT_TRUE(lossless);
}

TEST(code_page, numbers_map_to_iconv_names) {
  EXPECT_EQ(port::charset_of_code_page(1252), "CP1252");
  EXPECT_EQ(port::charset_of_code_page(65001), "UTF-8");
  EXPECT_EQ(port::charset_of_code_page(28595), "ISO-8859-5");
  EXPECT_EQ(port::charset_of_code_page(-1), port::ansi_charset());
  EXPECT_EQ(port::decode("\xC1", port::charset_of_code_page(28595)), u"\u0421");
}

TEST(code_page, unknown_charset_is_an_error) {
  EXPECT_THROW(port::decode("a", "NO-SUCH-CHARSET"), port::codepage_error);
  EXPECT_THROW(port::encode(u"a", "NO-SUCH-CHARSET"), port::codepage_error);
}

}  // namespace
