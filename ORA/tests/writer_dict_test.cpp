// Tables read back from the data dictionary over the recording fake:
// defaults, keys and indexes over supported columns only, tables without
// readable columns; and the statement texts of foreign keys and views.
#include <gtest/gtest.h>

#include "ORA/tests/writer_fixture.h"
#include "TK/tk_utils.h"

namespace {

using namespace writer_test;
using port::fake_oci;

// Checks how get_def_value turns the default text of a column into a value of the column's type.
// Quotes and an N or n prefix are taken off and a doubled quote becomes one, so " 'it''s'  " gives
// it's. Text that is no literal of the type gives no value: USER for a string, abc for a number,
// SYSDATE for a date.
TEST(writer_default_test, dictionary_defaults_as_values) {
  struct default_case {
    VARTYPE type;
    std::u16string text;
    std::u16string value;  // empty: no default
  };
  const std::vector<default_case> cases = {
      {VT_BSTR, u"'N'", u"N"},
      {VT_BSTR, u" 'it''s'  ", u"it's"},
      {VT_BSTR, u"N'\u4e2d''s'", u"\u4e2d's"},
      {VT_BSTR, u"n'x'", u"x"},
      {VT_BSTR, u"NULL", u""},
      {VT_BSTR, u"USER", u""},
      {VT_BSTR, u"''", u""},
      {VT_I4, u"0", u"0"},
      {VT_I4, u"'42'", u"42"},
      {VT_I4, u"abc", u""},
      {VT_DATE, u"SYSDATE", u""},
      {VT_DATE, u"'2020-01-01'", u""},
      {VT_R8, u"2.5", u"2.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(tk_ucs2_to_utf8(c.text));
    const ole_variant value = ora_table::get_def_value(c.type, c.text);
    // An empty variant and an empty string both pass, so NULL, USER and '' are not told apart
    // here.
    if (c.value.empty()) EXPECT_TRUE(value.is_empty() || value.to_wstring().empty());
    else
      EXPECT_EQ(value.vt() == VT_BSTR ? value.get_bstr() : value.to_wstring(),
                c.type == VT_R8 ? ole_variant(2.5).to_wstring() : c.value);
  }
}

class writer_dictionary_test : public WriterFakeTest {
 protected:
  // Puts the name on the table list by hand, so a test can open a scripted table without calling
  // get_tables first.
  std::unique_ptr<udb_recordset> open(const std::u16string& name, int mode = 2) {
    db().table_names.push_back(name);
    return db().get_table(name, mode);
  }
};

// B has a type that cannot be read, so it must vanish from the select and from every index. IX_AB
// shrinks to A, IX_B loses its only column and goes, and PK_T, scripted both as key and as index,
// appears once. Five index rows thus leave three indexes.
TEST_F(writer_dictionary_test, keys_and_indexes_over_readable_columns) {
  script_table("T",
               {{"ID", SQLT_NUM, 22, 10, 0, false, "NUMBER"},
                {"A", SQLT_NUM, 22, 5, 0, true, "NUMBER"},
                {"B", SQLT_NTY, 24, 0, 0, true, "SDO_GEOMETRY"}},
               "PK_T", {"ID"},
               {{"IX_AB", "NONUNIQUE", "A"},
                {"IX_AB", "NONUNIQUE", "B"},
                {"IX_B", "NONUNIQUE", "B"},
                {"PK_T", "UNIQUE", "ID"},
                {"UQ_A", "unique", "A"}},
               7);
  fake_oci::on_query("SELECT \"ID\",\"A\" FROM \"T\"",
                     {{{"ID", SQLT_NUM, 22, 10, 0, false}, {"A", SQLT_NUM, 22, 5, 0, true}}, {}});
  auto table = open(u"T");
  // The 7 passed to script_table; the scripted select itself returns no rows.
  EXPECT_EQ(table->record_count, 7);
  // Ten digits reach 9,999,999,999, more than a 32-bit integer holds.
  EXPECT_EQ(table->schema[0]->vartype, VT_I8);
  ASSERT_EQ(table->indexes.size(), 3u);
  EXPECT_EQ(table->indexes[0].name, u"PK_T");
  EXPECT_TRUE(table->indexes[0].primary && table->indexes[0].unique);
  EXPECT_EQ(table->indexes[1].name, u"IX_AB");
  EXPECT_EQ(table->indexes[1].columns, std::vector<std::u16string>{u"A"});
  EXPECT_EQ(table->indexes[2].name, u"UQ_A");
  EXPECT_TRUE(table->indexes[2].unique);
  EXPECT_EQ(table->key_index, 0);
}

TEST_F(writer_dictionary_test, indexes_off_and_empty_tables) {
  script_table("T", {{"ID", SQLT_NUM, 22, 10, 0, false, "NUMBER"}}, "PK_T", {"ID"});
  // Empties the statement log, so the loop below sees only what open() sends.
  clear();
  auto table = open(u"T", 0x60);
  EXPECT_TRUE(table->indexes.empty());
  for (const auto& s : executed()) EXPECT_EQ(s.find("user_constraints"), std::string::npos) << s;

  // SDO_GEOMETRY: no readable form on an Oracle server.
  script_table("E", {{"I", SQLT_NTY, 24, 0, 0, true, "SDO_GEOMETRY"}});
  clear();
  auto empty = open(u"E");
  EXPECT_TRUE(empty->schema.empty());
  EXPECT_EQ(empty->record_count, 0);
  // The column count and types (described, then run), nothing else.
  for (const auto& s : executed()) EXPECT_NE(s.find("USER_TAB_COLUMNS WHERE"), std::string::npos) << s;
}

TEST_F(writer_dictionary_test, foreign_key_and_view_texts) {
  script_table("P", {{"ID", SQLT_NUM, 22, 10, 0, false, "NUMBER"}, {"CODE", SQLT_NUM, 22, 10, 0, true, "NUMBER"}},
               "PK_P", {"ID"}, {{"IX_CODE", "NONUNIQUE", "CODE"}});
  db().table_names = {u"P", u"C"};
  db().names_map.add_fn_map(u"C", [] {
    t_names_map renames;
    renames.add(u"2PID", u"A2PID");
    return renames;
  }());
  // CODE has only a nonunique index, so the first key needs a UNIQUE constraint on P before it can
  // refer to it; ID is the primary key and needs none. The delete rule is appended as given, and
  // its leading space makes the double space expected below. NO ACTION adds no clause.
  udb_relationships keys;
  keys.push_back(udb_relationship(u"FK", u"", u"C", u"P", {u"2PID"}, {u"CODE"}, u" On Delete Set Null"));
  keys.push_back(udb_relationship(u"FK2", u"", u"C", u"P", {u"2PID"}, {u"ID"}, u"NO ACTION"));
  clear();
  db().create_relationships(keys);
  std::vector<std::string> sent;
  for (const auto& s : executed())
    if (s.rfind("ALTER", 0) == 0) sent.push_back(s);
  EXPECT_EQ(sent, (std::vector<std::string>{"ALTER TABLE \"P\" ADD CONSTRAINT \"P_UI\" UNIQUE(\"CODE\")",
                                            "ALTER TABLE \"C\" ADD FOREIGN KEY (\"A2PID\") REFERENCES \"P\"(\"CODE\")  "
                                            "On Delete Set Null",
                                            "ALTER TABLE \"C\" ADD FOREIGN KEY (\"A2PID\") REFERENCES \"P\"(\"ID\")"}));

  // Opened with these flags, the same keys send no statement at all.
  ora_database append(*engine, u"XE", 8 | 0x80);
  clear();
  append.create_relationships(keys);
  EXPECT_TRUE(executed().empty());

  // Dropping DISTINCTROW leaves two spaces, brackets become double quotes, and the semicolon
  // becomes a space.
  EXPECT_EQ(db().refine_view_in(u"select DISTINCTROW [a b] from [T];"), u"select  \"a b\" from \"T\" ");
  clear();
  // W does not begin with select, so no view is made of it.
  db().create_views({{u"V", u"select 1 from dual; "}, {u"W", u"-- select"}});
  EXPECT_EQ(executed(), std::vector<std::string>{"CREATE OR REPLACE VIEW V AS select 1 from dual  "});
}

}  // namespace
