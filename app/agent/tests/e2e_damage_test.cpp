// End to end: row data never reaches a table the user already has. Two
// schemas' ORDERS in one tablespace, whose third rows hold the lines
// TABLE "IMPORTANT", CREATE TABLE "IMPORTANT" and DROP TABLE "IMPORTANT":
// undamaged, with a damaged INSERT line, and with a broken row (and, in
// Data Pump form, descriptions of IMPORTANT in the notes). Each time the
// target's own IMPORTANT keeps its rows, every loss is named and the run ends
// with status 2.
#include <functional>

#include "ORA/ora_engi.h"
#include "TK/tk_utils.h"
#include "UDB/udb_db.h"
#include "app/agent/tests/e2e_fixture.h"

namespace {

const std::vector<std::vector<std::string>> own_rows{{"1", "kept"}, {"2", "also"}, {"3", "and"}, {"4", "this"}};

// A target that holds IMPORTANT with four rows.
void make_target(const std::string& db) {
  ora_engine engine;
  auto target = engine.open_db(u"", u"scott", u"", u"", tk_utf8_to_ucs2(db));
  target->query(u"CREATE TABLE \"IMPORTANT\" (\"K\" NUMBER, \"V\" VARCHAR2(10))");
  for (const auto& row : own_rows)
    target->query(
        tk_utf8_to_ucs2("INSERT INTO \"IMPORTANT\" (\"K\", \"V\") VALUES (" + row[0] + ", '" + row[1] + "')"));
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class agent_damage : public agent_e2e {
 protected:
  // The schemas dump with `change` applied to its bytes, converted into a
  // target that holds IMPORTANT.
  e2e::program_result convert_changed(const std::function<void(std::string&)>& change, const std::string& name,
                                      const std::string& format = "--format=classic") {
    std::string bytes = e2e::read_file(dump({"--preset=schemas", format}));
    change(bytes);
    source = dir + "/" + name + ".dmp";
    e2e::write_file(source, bytes);
    db = dir + "/" + name + ".db";
    make_target(db);
    return convert(source, db, {"--convert_sql"});
  }
  void expect_own_table_kept() { EXPECT_EQ(e2e::query(db, "select K, V from IMPORTANT order by K"), own_rows); }
  // The NOTE of HR's third order: the lines, whole, as data.
  std::string hr_note() { return e2e::query(db, "select NOTE from \"HR.ORDERS\" where ORDER_ID = 3")[0][0]; }

  std::string source, db;
};

// Where the second ORDERS (HR's) begins in the dump.
std::size_t second_orders(const std::string& bytes) {
  return bytes.find("INSERT INTO \"ORDERS\"", bytes.find("\nCONNECT HR\n"));
}

TEST_F(agent_damage, two_schemas_tables_of_one_name_in_one_tablespace_both_arrive) {
  const auto r = convert_changed([](std::string&) {}, "whole");
  // The second ORDERS arrives under a name of its own, and that is said.
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_TRUE(
      has(r.err,
          "Table \"HR.ORDERS\" is the dump's table \"ORDERS\" under a name of its own: an earlier table of the dump "
          "has that name"))
      << r.err;
  expect_own_table_kept();
  EXPECT_EQ(e2e::row_count(db, "ORDERS"), 3);
  EXPECT_EQ(e2e::row_count(db, "HR.ORDERS"), 3);
  EXPECT_EQ(e2e::row_count(db, "REGIONS"), 2);
  EXPECT_EQ(e2e::query(db, "select ITEM from \"HR.ORDERS\" where ORDER_ID = 1")[0][0], "second owner's");
  EXPECT_TRUE(has(hr_note(), "\nCREATE TABLE \"IMPORTANT\" (\"K\" NUMBER)")) << hr_note();
  EXPECT_TRUE(has(r.out, "Rows: 12 stored, 0 rejected\n")) << r.out;
  EXPECT_FALSE(has(r.out, "everything the dump held arrived")) << r.out;
}

// The Data Pump form: the notes hold a table description and a data
// description of IMPORTANT, which the scan steps over with the rows.
TEST_F(agent_damage, data_pump_descriptions_inside_values_stay_values) {
  const auto r = convert_changed([](std::string&) {}, "pump", "--format=datapump");
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_TRUE(has(r.err, "Table \"HR.ORDERS\" is the dump's table \"ORDERS\" under a name of its own")) << r.err;
  EXPECT_FALSE(has(r.err, "IMPORTANT")) << r.err;
  EXPECT_FALSE(has(r.out, "IMPORTANT")) << r.out;
  expect_own_table_kept();
  EXPECT_EQ(e2e::row_count(db, "ORDERS"), 3);
  EXPECT_EQ(e2e::row_count(db, "HR.ORDERS"), 3);
  EXPECT_EQ(e2e::row_count(db, "REGIONS"), 2);
  EXPECT_TRUE(has(hr_note(), "<STRMTABLE_T><SCHEMA_OBJ><OWNER_NAME>SCOTT</OWNER_NAME><NAME>IMPORTANT</NAME>"))
      << hr_note();
  EXPECT_TRUE(has(r.out, "Rows: 12 stored, 0 rejected\n")) << r.out;
}

TEST_F(agent_damage, a_damaged_insert_line_loses_its_rows_with_a_message_and_the_tables_after_it_arrive) {
  const auto r = convert_changed([](std::string& b) { b[second_orders(b) + 6] = '\x0F'; }, "line");
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  expect_own_table_kept();
  EXPECT_TRUE(has(r.err, "Table \"HR.ORDERS\": 3 rows at byte offset ")) << r.err;
  EXPECT_TRUE(has(r.err, "The table is read after this damage")) << r.err;
  EXPECT_EQ(e2e::row_count(db, "HR.ORDERS"), 0);
  EXPECT_EQ(e2e::row_count(db, "ORDERS"), 3);
  EXPECT_EQ(e2e::row_count(db, "REGIONS"), 2) << "the scan resumed after the damaged block";
  EXPECT_TRUE(has(r.out, "Rows: 9 stored, 0 rejected, 3 not read\n")) << r.out;
  EXPECT_FALSE(has(r.out, "everything the dump held arrived")) << r.out;
}

TEST_F(agent_damage, a_broken_row_stops_the_scan_and_every_table_after_it_is_named) {
  const auto r = convert_changed(
      [](std::string& b) {
        // The length of row 2's ITEM.
        const std::size_t at = b.find("second owner's", b.find("second owner's", second_orders(b)) + 1) - 2;
        b[at] = '\x77';
        b[at + 1] = '\x77';
      },
      "row");
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  expect_own_table_kept();
  EXPECT_TRUE(has(r.err, "The dump is read only up to byte offset ")) << r.err;
  EXPECT_TRUE(has(r.err, "No table after that point is read")) << r.err;
  EXPECT_EQ(e2e::row_count(db, "HR.ORDERS"), 1);
  EXPECT_EQ(e2e::row_count(db, "REGIONS"), -1) << "REGIONS lies after the break";
  EXPECT_FALSE(has(r.out, "everything the dump held arrived")) << r.out;
}

TEST_F(agent_damage, a_schema_written_twice_arrives_twice_the_second_copy_under_reported_names) {
  const std::string twice = dump({"--preset=sample", "--schema-twice"});
  const std::string target = dir + "/twice.db";
  make_target(target);
  db = target;
  const auto r = convert(twice, target);
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  expect_own_table_kept();
  for (const char* table : {"DEPT", "EMP", "SALGRADE"}) {
    EXPECT_TRUE(has(r.err, std::string("Table \"") + table + ".2\" is the dump's table \"" + table + "\" under a name"))
        << r.err;
    EXPECT_EQ(e2e::row_count(target, table), e2e::row_count(target, std::string(table) + ".2")) << table;
  }
  EXPECT_EQ(e2e::row_count(target, "EMP.2"), 14);
  EXPECT_EQ(joined(e2e::compare(target, manifest_of(twice), {}, {.indexes = false})), "");
  EXPECT_FALSE(has(r.err, "describes no table")) << r.err;
}

TEST_F(agent_damage, a_replaced_table_is_counted_in_the_summary) {
  const std::string source_dump = dump({"--preset=sample"});
  const std::string target = dir + "/again.db";
  ASSERT_EQ(convert(source_dump, target).status, 0);
  const auto again = convert(source_dump, target);
  EXPECT_TRUE(has(again.out, "Replaced: 4 existing tables of the target\n")) << again.out;
}

}  // namespace
