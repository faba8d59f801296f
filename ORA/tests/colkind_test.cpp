// The writer's kind of a target column, from its dictionary type text.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ORA/ora_colkind.h"
#include "ORA/ora_engi.h"
#include "ORA/ora_util.h"

namespace {

std::u16string wide(std::string_view text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

// Every name of the table of Oracle types is its row's kind; its national
// form, when the row's kind is plain text, is national text.
TEST(colkind, every_type_name_is_its_rows_kind) {
  for (const auto& row : oracle_type_rows()) {
    const oracle_type_match first = oracle_type_named(row.name);
    SCOPED_TRACE(std::string(row.name));
    EXPECT_EQ(ora_kind_of(wide(row.name)), first.type->writer);
    if (!row.national_name.empty()) {
      const ora_column_kind national = row.writer == ora_column_kind::plain ? ora_column_kind::national : row.writer;
      EXPECT_EQ(ora_kind_of(wide(row.national_name)), national);
    }
  }
}

// The dictionary spells date-time types with their precisions inside the
// name; a size elsewhere is no type the writer treats apart.
TEST(colkind, spellings_with_sizes) {
  using k = ora_column_kind;
  struct {
    const char16_t* type;
    k kind;
  } cases[] = {
      {u"TIMESTAMP(6)", k::timestamp},
      {u"TIMESTAMP(0) WITH TIME ZONE", k::timestamp_tz},
      {u"TIMESTAMP (9) WITH TIME ZONE", k::timestamp_tz},
      {u"TIMESTAMP(3) WITH LOCAL TIME ZONE", k::timestamp},
      {u"INTERVAL YEAR(2) TO MONTH", k::interval_ym},
      {u"INTERVAL DAY(3) TO SECOND(2)", k::interval_ds},
      {u"NUMBER(10, 2)", k::plain},
      {u"NVARCHAR2(10)", k::plain},
      {u"MY_TYPE", k::plain},
      {u"", k::plain},
      {u"CLOB\u00e9", k::plain},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(ora_kind_of(cases[i].type), cases[i].kind) << "case " << i;
}

// The types the writer reads back are the rows the table marks so; a mark
// lost or added shows here by name.
TEST(colkind, readable_type_names_are_the_marked_rows) {
  const std::set<std::u16string> expected = {
      u"VARCHAR", u"VARCHAR2",     u"NVARCHAR2",     u"NUMBER",    u"FLOAT",        u"LONG",
      u"DATE",    u"BINARY_FLOAT", u"BINARY_DOUBLE", u"TIMESTAMP", u"TIMESTAMP(3)", u"TIMESTAMP(6)",
      u"RAW",     u"LONG RAW",     u"ROWID",         u"UROWID",    u"CHAR",         u"BYTE",
      u"NCHAR",   u"CLOB",         u"NCLOB",         u"BFILE",     u"BLOB",         u"XMLTYPE"};
  EXPECT_EQ(ora_engine::ora_native_types(), expected);
  for (const char16_t* name : {u"TIMESTAMP(9) WITH TIME ZONE", u"INTERVAL YEAR(2) TO MONTH", u"NUMBER"})
    EXPECT_TRUE(ora_engine::is_readable_type(name));
  for (const char16_t* name : {u"CFILE", u"NESTED TABLE", u"TIME", u"ANYDATA"})
    EXPECT_FALSE(ora_engine::is_readable_type(name));
}

TEST(colkind, sized_text_types_are_the_tables_sized_text_rows) {
  struct {
    const char16_t* native;
    bool sized;
  } cases[] = {
      {u"VARCHAR2(10)", true}, {u"NVARCHAR2(5)", true}, {u"VARCHAR(3 CHAR)", true}, {u"CHAR(2 BYTE)", true},
      {u"NCHAR(4)", true},     {u"RAW(16)", false},     {u"NUMBER(5)", false},      {u"VARCHAR2", false},
      {u"VARCHAR2(x)", false}, {u"STRING(10)", false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(is_sized_text_type(cases[i].native), cases[i].sized) << "case " << i;
}

// The dictionary names that change how a column is sized: the national
// sized texts (lengths in characters) and the LONG types (no size). Only the
// exact name counts, never a longer one or a near spelling.
TEST(colkind, national_and_long_types_by_exact_name) {
  struct {
    const char16_t* type;
    bool national, long_;
  } cases[] = {
      {u"NVARCHAR2", true, false}, {u"NCHAR", true, false},         {u"LONG", false, true},
      {u"LONG RAW", false, true},  {u"NCLOB", false, false},        {u"VARCHAR2", false, false},
      {u"CHAR", false, false},     {u"NVARCHAR2(5)", false, false}, {u"LONGS", false, false},
      {u"long", false, false},     {u"RAW", false, false},          {u"", false, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(is_national_sized_text(cases[i].type), cases[i].national) << "case " << i;
    EXPECT_EQ(is_long_type(cases[i].type), cases[i].long_) << "case " << i;
  }
  struct {
    const char16_t* type;
    bool readable;
  } dictionary[] = {
      {u"TIMESTAMP(0)", true},     {u"INTERVAL DAY(2) TO SECOND(6)", true},
      {u"TIMESTAMP", true},        {u"TIMESTAMP (6)", false},
      {u"INTERVAL", false},        {u"INTERVALS", false},
      {u"SDO_GEOMETRY(1)", false},
  };
  for (std::size_t i = 0; i < std::size(dictionary); ++i)
    EXPECT_EQ(ora_engine::is_readable_type(dictionary[i].type), dictionary[i].readable) << "dictionary case " << i;
}
