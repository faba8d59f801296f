/*
 * Checks what the toolkit's exception types carry from the throw to the handler: message, code,
 * level and place. The constructors settle the message text, and copies have to keep every field
 * set afterwards. Internal errors hide their origin in a hex code, while tk_exception_ex takes
 * number and text from errno at construction. The last test looks up fixed texts by identifier.
 */
#include "TK/tk_excep.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(tk_exception, empty_narrow_message_is_unknown_empty_wide_stays_empty) {
  EXPECT_STREQ(tk_exception(std::string(), tk_level::ends_operation).what(), "Unknown exception");
  EXPECT_STREQ(tk_exception(std::u16string(), tk_level::ends_operation).what(), "");
  const tk_exception e(u"Tabelle \u00c4", tk_level::recoverable);
  // A wide message is stored as UTF-8: U+00C4 becomes the two bytes C3 84.
  EXPECT_EQ(e.message, "Tabelle \xC3\x84");
  EXPECT_EQ(e.code, 0);
  EXPECT_STREQ(tk_exception(tk_level::internal).what(), "Unknown exception");
}

TEST(tk_exception, copy_keeps_message_code_and_level) {
  tk_exception e("boom", tk_level::ends_operation);
  e.code = 0x100000 + 1017;
  const tk_exception copy(e);
  EXPECT_EQ(copy.message, "boom");
  EXPECT_EQ(copy.code, 0x100000 + 1017);
  EXPECT_EQ(copy.level, tk_level::ends_operation);
}

// The place travels with every copy, so that a handler that rethrows or
// wraps by copying still knows where the failure lies.
TEST(tk_exception, place_is_unknown_until_set_and_survives_copies) {
  tk_exception e("bad", tk_level::recoverable);
  EXPECT_EQ(e.place, tk_error_place{});
  EXPECT_FALSE(e.place.offset.has_value());
  e.at_byte(0).in_table(u"T").in_column(u"C");  // offset 0 is known, not unset
  const tk_exception copy = e;
  ASSERT_TRUE(copy.place.offset.has_value());
  EXPECT_EQ(*copy.place.offset, 0);
  EXPECT_FALSE(copy.place.row_offset.has_value());
  EXPECT_EQ(copy.place.table, u"T");
  EXPECT_EQ(copy.place.column, u"C");
  EXPECT_EQ(copy.message, "bad");
}

TEST(tk_mail_assertion, encodes_file_and_line_in_lowercase_hex) {
  const tk_mail_assertion e("ab", 7);
  EXPECT_EQ(e.level, tk_level::internal);
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.message, std::string("Internal error: \ncode=") + "61625c37");
  EXPECT_EQ(make_err_meggase("tk_singl", 35), std::string("Internal error: \ncode=") + "746b5f73696e676c5c3335");
}

TEST(tk_exception_ex, carries_the_system_error_number_and_text) {
  errno = ENOENT;
  const tk_exception_ex e("Cannot convert to UTF8 string: ", tk_level::recoverable);
  EXPECT_EQ(e.code, ENOENT);
  EXPECT_EQ(e.level, tk_level::recoverable);
  EXPECT_EQ(e.message, "Cannot convert to UTF8 string: No such file or directory");
  // With errno at 0 there is no system error to describe, so the default text stands alone.
  errno = 0;
  const tk_exception_ex none;
  EXPECT_EQ(none.level, tk_level::ends_operation);
  EXPECT_EQ(none.message, "Unknown exception");
}

TEST(tk_final_exception, passes_through_every_tk_exception_handler) {
  bool stopped_by_tk_handler = false;
  try {
    try {
      // A handler for tk_exception by reference also takes derived types, so this reaches the
      // outer handler only because tk_final_exception does not derive from tk_exception.
      throw tk_final_exception();
    } catch (const tk_exception&) {
      stopped_by_tk_handler = true;
    }
  } catch (const tk_final_exception&) {
  }
  EXPECT_FALSE(stopped_by_tk_handler);
}

TEST(tk_messages, table_entries) {
  EXPECT_STREQ(tk_message(TK_MSG_LOGFILE_READ_ONLY), "Logfile name specifies an existing read-only file.");
  EXPECT_STREQ(tk_message(TK_MSG_LOGFILE_NO_PATH),
               "Logfile path does not exist.\nPlease verify the correct path was given.");
  // An identifier without an entry gives an empty string, not a null pointer.
  EXPECT_STREQ(tk_message(99), "");
}

}  // namespace
