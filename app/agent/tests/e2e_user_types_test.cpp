// End to end: columns of user-defined types, a nested table's storage table,
// and tables the dump gives no definition of. A column of an object or
// nested-table type is left out and named, and the table and its other
// columns arrive; the storage table its owner declares is named as such;
// a table made from an INSERT line alone (its CREATE TABLE line lost or
// damaged) is always reported, its national text decoded as national; a
// type word known only in part is never read as a shorter type.
#include "app/agent/tests/e2e_fixture.h"

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class agent_user_types : public agent_e2e, public ::testing::WithParamInterface<std::string> {};

// Every version reads the type names the column description gives; the
// rows frame past the object's and the nested table's values.
TEST_P(agent_user_types, object_and_nested_table_columns_are_left_out_and_the_rest_arrives) {
  const std::string source =
      dump({"--preset=sample", "--version=" + GetParam(), "--object-columns", "--nested-storage"});
  const std::string db = dir + "/user_types.db";
  const auto r = convert(source, db);
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_EQ(count_of(r.err, "Error:"), 2u) << r.err;
  EXPECT_TRUE(has(r.err, "Table \"DEPT\": column \"ADDR\" of type \"ADDRESS_T\"")) << r.err;
  EXPECT_TRUE(has(r.err, "Table \"DEPT\": column \"TAGS\" of type \"TAG_LIST_T\"")) << r.err;
  EXPECT_TRUE(has(r.err, "its elements are the rows of its storage table \"DEPT_TAGS_NT\"")) << r.err;
  EXPECT_TRUE(has(r.out,
                  "Converting table DEPT_TAGS_NT (3 rows stored)\nNote: table \"DEPT_TAGS_NT\" is the "
                  "storage table of the nested table column \"TAGS\" of table \"DEPT\"; "))
      << r.out;
  EXPECT_TRUE(has(r.out, "Tables: 5 converted, 0 failed, 0 skipped\nRows: 26 stored, 0 rejected\n")) << r.out;
  // DEPT and every other table arrive whole without the two columns: types, keys, values.
  EXPECT_EQ(joined(e2e::compare(db, manifest_of(source))), "");
  EXPECT_EQ(e2e::query(db, "select NESTED_TABLE_ID, COLUMN_VALUE from DEPT_TAGS_NT order by COLUMN_VALUE"),
            (std::vector<std::vector<std::string>>{{"5a1b2c3d4e5f60718293a4b5c6d7e8f0", "tag 0"},
                                                   {"5a1b2c3d4e5f60718293a4b5c6d7e8f1", "tag 1"},
                                                   {"5a1b2c3d4e5f60718293a4b5c6d7e8f2", "tag 2"}}));
  EXPECT_EQ(e2e::query(db, "select name from pragma_index_list('DEPT_TAGS_NT')"),
            (std::vector<std::vector<std::string>>{{"DEPT_TAGS_NT.SYS_FK0000071234N00002$"}}));
}

INSTANTIATE_TEST_SUITE_P(versions, agent_user_types, ::testing::Values("7", "8.1", "9", "10", "12"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = "v" + info.param;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

// The owner's NESTED TABLE clause damaged: the storage table is declared by
// no definition, so it is a table made from its INSERT line alone, reported.
TEST_F(agent_e2e, a_storage_table_no_definition_declares_is_reported) {
  std::string bytes = e2e::read_file(dump({"--preset=sample", "--nested-storage"}));
  const std::size_t clause = bytes.find(" STORE AS \"DEPT_TAGS_NT\"");
  ASSERT_NE(clause, std::string::npos);
  bytes[clause + 9] = 'X';
  const std::string source = dir + "/undeclared.dmp";
  e2e::write_file(source, bytes);
  const auto r = convert(source, dir + "/undeclared.db");
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_TRUE(has(r.err, "Table \"DEPT_TAGS_NT\": the dump holds no CREATE TABLE line for it")) << r.err;
  EXPECT_FALSE(has(r.out, "Note: table \"DEPT_TAGS_NT\"")) << r.out;
}

// A damaged dump of ALL_TYPES against its undamaged run: never exit 0, the
// loss named, and every value that arrives is the undamaged run's.
struct damage_case {
  const char* name;
  std::string from, to;  // the first `from` after `after` becomes `to`
  std::string after;
  std::string said;
  std::vector<std::string> tables;  // the tables the damaged run makes
  std::string columns;              // the columns compared with the undamaged run
};

void PrintTo(const damage_case& c, std::ostream* os) { *os << c.name; }

class agent_damaged_types : public agent_e2e, public ::testing::WithParamInterface<damage_case> {};

TEST_P(agent_damaged_types, the_damage_is_reported_and_what_arrives_is_right) {
  const damage_case& c = GetParam();
  const std::vector<std::string> options{"--preset=types", "--version=10", "--charset=AL32UTF8"};
  const std::string whole = dump(options);
  const std::string whole_db = dir + "/whole.db";
  ASSERT_EQ(convert(whole, whole_db).status, 0);
  std::string bytes = e2e::read_file(whole);
  const std::size_t at = bytes.find(c.from, bytes.find(c.after) + 1);
  ASSERT_NE(at, std::string::npos) << c.from;
  bytes.replace(at, c.from.size(), c.to);
  const std::string source = dir + "/damaged.dmp";
  e2e::write_file(source, bytes);
  const std::string db = dir + "/damaged.db";
  const auto r = convert(source, db);
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_TRUE(has(r.err, c.said)) << r.err;
  EXPECT_FALSE(has(r.out, "everything the dump held arrived")) << r.out;
  const auto tables = e2e::tables_of(db);
  for (const std::string& table : c.tables) EXPECT_NE(std::find(tables.begin(), tables.end(), table), tables.end());
  // Rows may be split over two tables: gathered, they are the undamaged ones.
  std::string gathered;
  for (const std::string& table : c.tables)
    gathered += std::string(gathered.empty() ? "" : " union all ") + "select " + c.columns + " from \"" + table + "\"";
  EXPECT_EQ(e2e::query(db, gathered + " order by 1"),
            e2e::query(whole_db, "select " + c.columns + " from \"" + c.tables.front() + "\" order by 1"));
}

const std::string text_columns = "ID, C_CHAR, C_VC, C_VC_CHAR, C_NCHAR, C_NVC, CL, NCL";

INSTANTIATE_TEST_SUITE_P(
    classic, agent_damaged_types,
    ::testing::Values(damage_case{"create_table_word",
                                  "CREATE TABLE \"ALL_TYPES\"",
                                  "CREATX TABLE \"ALL_TYPES\"",
                                  "",
                                  "Table \"ALL_TYPES\": the dump holds no CREATE TABLE line for it",
                                  {"ALL_TYPES"},
                                  text_columns},
                      damage_case{"second_insert_names_another_table",
                                  "INSERT INTO \"ALL_TYPES\"",
                                  "INSERT INTO \"ALL_3YPES\"",
                                  "INSERT INTO \"ALL_TYPES\"",
                                  "Table \"ALL_3YPES\": the dump holds no CREATE TABLE line for it",
                                  {"ALL_TYPES", "ALL_3YPES"},
                                  text_columns},
                      damage_case{"time_zone_word",
                                  "WITH TIME ZONE",
                                  "WITH TIME ZQNE",
                                  "CREATE TABLE \"ALL_TYPES\"",
                                  "column \"TSTZ\" of type TIMESTAMP(6) WITH TIME ZQNE is left out",
                                  {"ALL_TYPES"},
                                  "ID, TS, TSLTZ, C_VC"},
                      damage_case{"long_raw_word",
                                  "LONG RAW",
                                  "LONG R\xDFW",
                                  "CREATE TABLE \"T_LONG_RAW\"",
                                  "Table \"T_LONG_RAW\": column",
                                  {"T_LONG_RAW"},
                                  "ID"}),
    [](const ::testing::TestParamInfo<damage_case>& info) { return std::string(info.param.name); });

}  // namespace
