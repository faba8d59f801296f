// The row errors carry in their place what their messages name, so that a
// caller tells where a row broke without reading the text.
#include "KXR/kexo_row_errors.h"

#include <gtest/gtest.h>

#include <functional>

#include "KXR/kexo_byte_view.h"
#include "testsupport/error_place_print.h"

namespace {

struct place_case {
  const char* name;
  std::function<tk_exception()> make;
  std::optional<std::int64_t> offset;
  std::optional<std::int64_t> row_offset;
  std::u16string table;
  std::u16string column;
};

void PrintTo(const place_case& c, std::ostream* os) { *os << c.name; }

class row_error_place : public ::testing::TestWithParam<place_case> {};

TEST_P(row_error_place, names_what_its_message_names) {
  const place_case& c = GetParam();
  const tk_exception e = c.make();
  EXPECT_EQ(e.place.offset, c.offset) << e.message;
  EXPECT_EQ(e.place.row_offset, c.row_offset) << e.message;
  EXPECT_EQ(e.place.table, c.table) << e.message;
  EXPECT_EQ(e.place.column, c.column) << e.message;
}

INSTANTIATE_TEST_SUITE_P(
    each_kind, row_error_place,
    ::testing::Values(
        place_case{"dump_end", [] { return tk_exception(kexo_eof_error(17)); }, 17, {}, u"", u""},
        place_case{"unexpected_data", [] { return kexo_unexpected_data(0); }, 0, {}, u"", u""},
        place_case{"bad_value", [] { return kexo_bad_value("why", 40); }, 40, {}, u"", u""},
        place_case{"early_end", [] { return tk_exception(kexo_early_end(9, u"B")); }, 9, {}, u"", u"B"},
        place_case{"no_progress", [] { return kexo_no_progress(12); }, 12, 12, u"", u""},
        place_case{"table_end", [] { return tk_exception(kexo_table_end(u"T", 3, "why")); }, {}, {}, u"T", u""},
        place_case{"short_value", [] { return tk_exception(kexo_short_value(70, 4, 2)); }, 70, {}, u"", u""}),
    [](const auto& info) { return std::string(info.param.name); });

// Naming the column keeps the type and the innermost place: a column named
// already (a LOB inside its section) is the more exact one.
TEST(row_error_place, naming_the_column_fills_only_what_is_unknown) {
  try {
    try {
      throw kexo_eof_error(30);
    } catch (tk_exception& e) {
      kexo_name_column(e, u"V", 20);
      kexo_name_column(e, u"(LOB section)", 10);
      throw;
    }
  } catch (const tk_exception& e) {
    EXPECT_TRUE(kexo_is_dump_end(e));
    EXPECT_EQ(e.place.offset, 30);
    EXPECT_EQ(e.place.row_offset, 20);
    EXPECT_EQ(e.place.column, u"V");
    EXPECT_EQ(e.message,
              "Can't read record. EOF reached (byte offset 30) (column \"V\", row at byte offset 20) "
              "(column \"(LOB section)\", row at byte offset 10)");
  }
}

}  // namespace
