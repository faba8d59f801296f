/*
 * Checks the toolkit's text and file helpers: conversions between encodings, hex output, trimming,
 * splitting, case handling, replacing, and the parsing of file names. Most helpers exist for
 * narrow UTF-8 and wide UTF-16 text, and the tests compare the two forms where they should agree.
 * Data that cannot be converted is replaced, while a wrong argument, such as an unknown code page
 * or a null pointer, throws.
 */
#include "TK/tk_utils.h"

#include <gtest/gtest.h>

#include <fstream>

#include "TK/tests/tk_test_util.h"
#include "TK/tk_excep.h"
#include "TK/tk_fname.h"
#include "TK/tk_string.h"
#include "TK/tk_wstring.h"
#include "testsupport/test_env.h"

namespace {

TEST(conversions, stop_at_the_first_nul_and_never_fail_on_data) {
  // The explicit length keeps the NUL inside the string; without it the literal would already end
  // there.
  EXPECT_EQ(tk_utf8_to_ucs2(std::string("a\0b", 3)), u"a");
  EXPECT_EQ(tk_ucs2_to_utf8(std::u16string(u"\u00e9\0x", 3)), "\xC3\xA9");
  EXPECT_EQ(tk_utf8_to_ucs2("bad \xFF"), u"bad \uFFFD");
  // Code page 1252 has the euro sign at 80 but no character at 81, which passes through as U+0081.
  // In the other direction, a character the page lacks becomes a question mark.
  EXPECT_EQ(tk_ansi_to_ucs2("\x80\x81", 1252), u"\u20ac\u0081");
  EXPECT_EQ(tk_ucs2_to_ansi(u"\u00e9\u4e2d", 1252), "\xE9?");
  EXPECT_EQ(tk_ucs2_to_ansi(u"\u00e9"), "\xC3\xA9");  // the test's locale is UTF-8 or C
  EXPECT_EQ(tk_acp_to_ucs2("\xC3\xA9"), u"\u00e9");
}

TEST(conversions, an_unknown_code_page_is_a_level_zero_error) {
  try {
    tk_ansi_to_ucs2("x", 77777);
    FAIL();
  } catch (const tk_exception_ex& e) {
    EXPECT_EQ(e.level, tk_level::recoverable);
    // rfind from position 0 tests for a prefix; the system's text after it is left open.
    EXPECT_EQ(e.message.rfind("Cannot convert to UNICODE string: ", 0), 0u) << e.message;
  }
  EXPECT_THROW(tk_ucs2_to_ansi(u"x", 77777), tk_exception_ex);
}

TEST(hex, upper_case_digits_per_byte) {
  const unsigned char bytes[] = {0x00, 0xAB, 0x0F};
  // Two digits for each of three bytes, plus the terminator, make 7.
  char out[7];
  tk_bytes_to_hex(3, bytes, out);
  EXPECT_STREQ(out, "00AB0F");
  EXPECT_EQ(tk_string_to_hex(std::string("\x01\xff", 2)), "01FF");
  EXPECT_THROW(tk_bytes_to_hex(3, bytes, nullptr), tk_mail_assertion);
}

TEST(trim, only_blanks_go) {
  struct Case {
    std::string in, left, right, both;
  } cases[] = {
      {"  a b  ", "a b  ", "  a b", "a b"},
      {"   ", "", "", ""},
      {"\ta ", "\ta ", "\ta", "\ta"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tk_trim_left(c.in), c.left);
    EXPECT_EQ(tk_trim_right(c.in), c.right);
    EXPECT_EQ(tk_trim(c.in), c.both);
    // The wide overload has to give the same result as the narrow one.
    EXPECT_EQ(tk_trim(tk_utf8_to_ucs2(c.in)), tk_utf8_to_ucs2(c.both));
  }
}

TEST(split, keeps_empty_pieces) {
  using pieces = std::vector<std::string>;
  // Empty text gives no pieces at all, although a trailing separator does give an empty last
  // piece.
  EXPECT_EQ(tk_split("", ','), pieces{});
  EXPECT_EQ(tk_split("abc", ','), pieces{"abc"});
  EXPECT_EQ(tk_split("a,", ','), (pieces{"a", ""}));
  EXPECT_EQ(tk_split("a,,b", ','), (pieces{"a", "", "b"}));
  // The six characters include a NUL, where splitting stops, so c never becomes a piece.
  EXPECT_EQ(tk_split(std::string("a,b\0,c", 6), ','), (pieces{"a", "b"}));
  EXPECT_EQ(tk_wsplit(u"x;y", u';'), (std::vector<std::u16string>{u"x", u"y"}));
  pieces out{"old"};
  // The old content of the output vector is replaced, not extended.
  EXPECT_TRUE(tk_string("p q").split(' ', out));
  EXPECT_EQ(out, (pieces{"p", "q"}));
}

TEST(string_helpers, upper_case_ascii_only_and_compare_ignoring_case) {
  // The literal is in two parts because a hex escape takes every hex digit that follows, and the a
  // would be read as part of it.
  tk_string narrow(
      "\xC3\xA9"
      "a");
  EXPECT_EQ(narrow.to_upper(),
            "\xC3\xA9"
            "A");
  EXPECT_EQ(narrow,
            "\xC3\xA9"
            "A");
  tk_wstring wide(u"\u00e9a\u00df");
  EXPECT_EQ(wide.to_upper(), u"\u00e9A\u00df");
  // Unlike to_upper, the comparison folds case beyond ASCII, and below it even matches one sharp s
  // with two letters.
  EXPECT_EQ(tk_string("\xC3\xA9mp").compare_nocase("\xC3\x89MP"), 0);
  EXPECT_LT(tk_string("abc").compare_nocase("ABD"), 0);
  EXPECT_EQ(tk_wstring(u"Stra\u00dfe").compare_nocase(u"STRASSE"), 0);
}

TEST(string_helpers, replace_all_does_not_search_what_it_inserted) {
  struct Case {
    std::u16string text, what, with, result;
  } cases[] = {
      {u"aaaa", u"aa", u"a", u"aa"},
      {u"aa", u"a", u"aa", u"aaaa"},
      {u"abc", u"", u"x", u"abc"},
      {u"a.b.c", u".", u"::", u"a::b::c"},
  };
  // In the first case the matches at 0 and 2 each become a, giving aa; searching the result again
  // would shrink it to a. In the second case a repeated search would never end. An empty search
  // text changes nothing.
  for (auto& c : cases) {
    tk_wstring s(c.text);
    EXPECT_EQ(s.replace_all(c.what, c.with), c.result);
    EXPECT_EQ(s, c.result);
  }
}

TEST(files, existence_by_open_mode) {
  const std::string dir = test_env::make_temp_dir("utils");
  std::ofstream(dir + "/rw.txt") << "x";
  EXPECT_TRUE(tk_is_file_exist(dir + "/rw.txt", 1));
  EXPECT_TRUE(tk_is_file_exist(tk_utf8_to_ucs2(dir + "/rw.txt"), 0));
  const std::string read_only = tk_read_only_file(dir);
  EXPECT_TRUE(tk_is_file_exist(read_only, 0));
  // Mode 1 asks for write access, so an existing file can still answer false.
  EXPECT_FALSE(tk_is_file_exist(read_only, 1));
  EXPECT_FALSE(tk_is_file_exist(dir + "/missing", 0));
  EXPECT_TRUE(tk_is_path_exist(dir));
  EXPECT_FALSE(tk_is_path_exist(dir + "/rw.txt"));
}

TEST(files, program_path_and_file_names) {
  const std::string program = test_env::binary_path("bin/tk_tests");
  EXPECT_EQ(tk_module_file_name(), program);
  EXPECT_EQ(tk_module_file_wname(), tk_utf8_to_ucs2(program));
  EXPECT_EQ(tk_module_folder(), test_env::binary_path("bin/"));

  // An empty name stays empty, but its folder falls back to the program's own.
  const tk_file_name empty("");
  EXPECT_EQ(empty.name, "");
  EXPECT_EQ(empty.folder(), test_env::binary_path("bin/"));
  EXPECT_EQ(empty.path(), test_env::binary_path("bin/"));  // the program has no extension

  // The parent step is resolved in the text, and only the last dot starts the extension, so
  // trace.old remains the name.
  const tk_file_name log("/var/log/../tmp/trace.old.log");
  EXPECT_EQ(log.dir, "/var/tmp/");
  EXPECT_EQ(log.name, "trace.old");
  EXPECT_EQ(log.ext, ".log");
  EXPECT_EQ(log.path(), "/var/tmp/trace.old.log");
  EXPECT_EQ(log.drive, "");

  const tk_file_wname wide(u"/d/\u00e9.dmp");
  EXPECT_EQ(wide.folder(), u"/d/");
  EXPECT_EQ(wide.name, u"\u00e9");
  EXPECT_EQ(wide.ext, u".dmp");
  EXPECT_THROW(tk_file_name(static_cast<const char*>(nullptr)), tk_mail_assertion);
  EXPECT_THROW(tk_file_wname(static_cast<const char16_t*>(nullptr)), tk_mail_assertion);
}

}  // namespace
