// A classic dump's two character sets: the DDL (names, type texts,
// defaults, statements) in the exporting session's set of file bytes 1-2,
// the values in the database's; and what the reader says of set ids it
// cannot use and of DDL text that is not valid in its set.
#include <gtest/gtest.h>

#include "KXR/kexo_table.h"
#include "KXR/values/kexo_charset.h"
#include "classic_fixture.h"

using namespace classic_fixture;

namespace {

std::string default_clause(const std::string& table, const std::string& column, const std::string& value) {
  std::string statement = "ALTER TABLE \"" + table + "\" MODIFY (\"" + column + "\" DEFAULT " + value + ")";
  statement.push_back('\0');
  std::string out = "ALTER TABLE \"" + table + "\" MODIFY DEFAULT\n";
  out.push_back(static_cast<char>(statement.size() & 0xFF));
  out.push_back(static_cast<char>(statement.size() >> 8));
  return out + statement + "\n";
}

// Table T: a text column named `column` (session bytes) with `default_value`,
// and N; one row whose text is `value` (database bytes).
dump table_dump(std::uint16_t session, std::uint16_t database, const std::string& column,
                const std::string& default_value, const std::string& value) {
  dump d({.charset = database, .session_charset = session});
  d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"" + column + "\" VARCHAR2(40), \"N\" NUMBER(2))");
  d.raw(default_clause("T", column, default_value));
  d.line("INSERT INTO \"T\" (\"" + column + "\", \"N\") VALUES (:1, :2)");
  d.description8({{1, 40}, {2, 22}});
  d.row({value, number(1)});
  d.end_of_rows();
  d.line("EXIT");
  return d;
}

}  // namespace

// Regression: CITTÀ arrived as CITT\uFFFD, read in the database's set.
TEST(classic_charsets, names_and_defaults_are_read_in_the_session_set_and_values_in_the_database_set) {
  struct {
    std::uint16_t session;
    std::string column, default_value;
    std::u16string name, default_text;
  } cases[] = {
      {178, "CITT\xC0", "'Citt\xE0'", u"CITTÀ", u"Città"},
      {846, "\xB5\xB5\xBD\xC3", "'\xBE\xF8\xC0\xBD'", u"도시", u"없음"},
      {838, "\x93\x73\x8E\x73", "'\x81\x60\x82\xC8\x82\xB5'", u"都市", u"～なし"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.session);
    kexo_reader reader;
    auto file =
        open_bytes(table_dump(c.session, kexo_id_al32utf8, c.column, c.default_value, "Citt\xC3\xA0 del Capo").bytes());
    EXPECT_TRUE(reader.m_lst_losses.empty());
    auto [t, reports, said] = open_reporting([&] { return file->get_table(u"T", 1); });
    ASSERT_TRUE(t);
    EXPECT_EQ(reports, 0) << said;
    EXPECT_EQ(t->schema[0]->name, c.name);
    EXPECT_EQ(t->schema[0]->default_value.to_wstring(), c.default_text);
    EXPECT_EQ(walk(*t).rows, std::vector<std::string>{"Città del Capo|1"});
  }
}

TEST(classic_charsets, statements_are_decoded_in_the_session_set) {
  kexo_reader reader;
  reader.m_collect_sql = true;
  dump d({.charset = kexo_id_al32utf8, .session_charset = 178});
  d.line("CREATE SEQUENCE \"S\xC9Q\" START WITH 5").line("EXIT");
  open_bytes(d.bytes());
  ASSERT_EQ(reader.m_lst_statements.size(), 1u);
  EXPECT_EQ(reader.ddl_to_wide(reader.m_lst_statements.front()), u"CREATE SEQUENCE \"SÉQ\" START WITH 5\n/");
  EXPECT_TRUE(reader.m_lst_losses.empty());
}

TEST(classic_charsets, a_statement_not_valid_in_the_session_set_is_named) {
  kexo_reader reader;
  reader.m_collect_sql = true;
  dump d({.charset = kexo_id_al32utf8, .session_charset = 846});
  d.line("CREATE SEQUENCE \"S\xFF\" START WITH 5").line("EXIT");
  open_bytes(d.bytes());
  ASSERT_EQ(reader.m_lst_statements.size(), 1u);
  ASSERT_EQ(reader.m_lst_losses.size(), 1u);
  EXPECT_EQ(reader.m_lst_losses.front(),
            "The statement at byte offset " + std::to_string(d.offset_of("CREATE SEQUENCE")) +
                " is not valid text in the export's character set 846 KO16MSWIN949; it is read as \"CREATE "
                "SEQUENCE \"S\xEF\xBF\xBD\" START WITH 5\"");
}

// A column name that is not text in the session's set: the table and its
// rows are read, and the name is told with the table and its byte offset.
TEST(classic_charsets, a_name_not_valid_in_the_session_set_is_named_with_its_offset) {
  kexo_reader reader;
  dump d = table_dump(846, kexo_id_al32utf8, "\xFF\x63", "'\xFF\xFF'", "x");
  auto file = open_bytes(d.bytes());
  auto [t, reports, said] = open_reporting([&] { return file->get_table(u"T", 1); });
  ASSERT_TRUE(t);
  EXPECT_EQ(reports, 2) << said;
  EXPECT_NE(
      said.find("Table \"T\": the column name \"\\xFFc\" at byte offset " + std::to_string(d.offset_of("\xFF\x63")) +
                " is not valid text in the export's character set 846 KO16MSWIN949: it is read as "
                "\"\xEF\xBF\xBD"
                "c\""),
      std::string::npos)
      << said;
  EXPECT_NE(said.find("the default \"'\\xFF\\xFF'\" at byte offset " + std::to_string(d.offset_of("'\xFF\xFF'"))),
            std::string::npos)
      << said;
  EXPECT_EQ(walk(*t).rows, std::vector<std::string>{"x|1"});
}

TEST(classic_charsets, unknown_or_contradictory_set_ids_are_named_and_the_dump_read) {
  struct {
    std::uint16_t session, database, national;
    std::string told;
  } cases[] = {
      {0x1234, 178, 2000,
       "the session character set 4660 at byte offset 1, which the reader does not know: its "
       "names and definitions are read in the database character set"},
      {kexo_id_al16utf16, 178, 2000,
       "the session character set 2000 AL16UTF16 at byte offset 1, which cannot be "
       "the session character set"},
      {178, 557, 2000, "the database character set 557 at byte offset "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    kexo_reader reader;
    dump d({.charset = c.database, .ncharset = c.national, .session_charset = c.session});
    d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"N\" NUMBER(2))");
    d.line("INSERT INTO \"T\" (\"N\") VALUES (:1)").description8({{2, 22}}).row({number(7)}).end_of_rows();
    auto file = open_bytes(d.line("EXIT").bytes());
    ASSERT_EQ(reader.m_lst_losses.size(), 1u);
    EXPECT_NE(reader.m_lst_losses.front().find(c.told), std::string::npos) << reader.m_lst_losses.front();
    EXPECT_EQ(walk(*file->get_table(u"T", 1)).rows, std::vector<std::string>{"7"});
  }
}

// A national set is a loss only where a national column's values are
// decoded in it: from 9i the set must be AL16UTF16 or UTF8, before it any
// set was legal, and a set the reader does not know is one at any version.
// Regression: 8i dumps with WE8ISO8859P1 and no national column exited 2.
TEST(classic_charsets, a_national_set_is_told_only_where_a_national_column_uses_it) {
  struct {
    int version;
    std::uint16_t national;
    bool national_column;
    std::string value, read, told;
  } cases[] = {
      {10, 178, true, "Ore", "Ore",
       "the national character set 178 WE8MSWIN1252 at byte offset 50, which cannot be a "
       "national character set (AL16UTF16 or UTF8)"},
      {10, 178, false, "", "", ""},
      {8, 31, true, "\xD8re", "\u00D8re", ""},
      {8, 1, false, "", "", ""},
      {8, 0x1234, true, "Ore", "Ore",
       "the national character set 4660 at byte offset 50, which the reader does not know"},
      {8, 0x1234, false, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + " " + std::to_string(c.national) + (c.national_column ? " N" : ""));
    kexo_reader reader;
    dump d({.version = c.version, .ncharset = c.national});
    if (c.national_column) {
      d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"N\" NUMBER(2), \"V\" NVARCHAR2(10))");
      d.line("INSERT INTO \"T\" (\"N\", \"V\") VALUES (:1, :2)").description8({{2, 22}, {1, 20}});
      d.row({number(7), c.value}).row({number(8), std::nullopt}).end_of_rows();
    } else {
      d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"N\" NUMBER(2))");
      d.line("INSERT INTO \"T\" (\"N\") VALUES (:1)").description8({{2, 22}}).row({number(7)}).end_of_rows();
    }
    auto file = open_bytes(d.line("EXIT").bytes());
    EXPECT_TRUE(reader.m_lst_losses.empty()) << reader.m_lst_losses.front();
    walk_result rows;
    auto [t, reports, said] = open_reporting([&] {
      auto table = file->get_table(u"T", 1);
      if (table) rows = walk(*table);
      return table;
    });
    ASSERT_TRUE(t);
    EXPECT_EQ(reports, c.told.empty() ? 0 : 1) << said;
    if (!c.told.empty()) {
      EXPECT_NE(said.find(c.told), std::string::npos) << said;
    }
    if (c.national_column) {
      EXPECT_EQ(rows.rows, (std::vector<std::string>{"7|" + c.read, "8|~"}));
    } else {
      EXPECT_EQ(rows.rows, std::vector<std::string>{"7"});
    }
  }
}
