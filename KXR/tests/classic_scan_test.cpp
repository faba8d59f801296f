// The classic scan: table keys, sections, INSERT, INDEX and ALTER lines,
// and the byte search under it.
#include <gtest/gtest.h>

#include "KXR/kexo_search.h"
#include "KXR/kexo_stream.h"
#include "KXR/kexo_table.h"
#include "classic_fixture.h"

using namespace classic_fixture;

namespace {

// A version-7 EMP table in `tablespace` with one row per number, a unique
// index and a primary key in its section.
void add_emp(dump& d, const std::string& tablespace, std::initializer_list<int> empnos) {
  // The tablespace name goes into the CREATE TABLE line, the ENAME values and the names of the
  // index and key. A row or index attached to the wrong EMP therefore shows up in the compared
  // text.
  d.line("TABLE \"EMP\"")
      .line("CREATE TABLE \"EMP\" (\"EMPNO\" NUMBER(4, 0), \"ENAME\" VARCHAR2(10)) PCTFREE 10 TABLESPACE \"" +
            tablespace + "\" LOGGING")
      .line("INSERT INTO \"EMP\" (\"EMPNO\", \"ENAME\") VALUES (:1, :2)")
      .description({{2, 22}, {1, 10}});
  for (int n : empnos) d.row({number(n), tablespace});
  d.end_of_rows().raw("\n");
  // Both lines come after the rows and before any later TABLE line, which places them in this
  // table's section.
  d.line("CREATE UNIQUE INDEX \"EMP_" + tablespace + "\" ON \"EMP\" (\"ENAME\" ) PCTFREE 10");
  d.line("ALTER TABLE \"EMP\" ADD CONSTRAINT \"PK_" + tablespace + "\" PRIMARY KEY (\"EMPNO\") ENABLE");
}

void add_dept(dump& d) {
  d.line("TABLE \"DEPT\"")
      .line("CREATE TABLE \"DEPT\" (\"DEPTNO\" NUMBER(2, 0)) PCTFREE 10 TABLESPACE \"USERS\"")
      .line("INSERT INTO \"DEPT\" (\"DEPTNO\") VALUES (:1)")
      .description({{2, 22}})
      .row({number(10)})
      .end_of_rows()
      .raw("\n");
}

std::vector<std::u16string> keys(kexo_file& file) { return file.get_tables(); }

std::vector<std::u16string> index_names(const udb_recordset& table) {
  std::vector<std::u16string> names;
  for (const udb_index& index : table.indexes) names.push_back(index.name);
  return names;
}

TEST(classic_scan, tables_of_the_same_name_keep_their_rows_keys_and_indexes) {
  kexo_reader reader;
  dump d({.version = 7});
  add_emp(d, "USERS", {1, 2});
  add_dept(d);
  add_emp(d, "DATA", {7, 8, 9});
  d.line("EXIT");
  // The dump order is EMP, DEPT, EMP, while the keys come back sorted, which puts the renamed
  // second EMP first.
  auto file = open_bytes(d.bytes());
  // The first EMP keeps its name; the second is told apart by its tablespace.
  EXPECT_EQ(keys(*file), (std::vector<std::u16string>{u"DATA.EMP", u"DEPT", u"EMP"}));

  auto users = file->get_table(u"EMP", 1);
  // The key is DATA.EMP, so this also checks that the lookup ignores case.
  auto data = file->get_table(u"data.emp", 1);
  ASSERT_TRUE(users && data);
  EXPECT_EQ(walk(*users).rows, (std::vector<std::string>{"1|USERS", "2|USERS"}));
  EXPECT_EQ(walk(*data).rows, (std::vector<std::string>{"7|DATA", "8|DATA", "9|DATA"}));
  // The primary key added by ALTER TABLE is listed as an index too, behind the one from CREATE
  // UNIQUE INDEX.
  EXPECT_EQ(index_names(*users), (std::vector<std::u16string>{u"EMP_USERS", u"PK_USERS"}));
  EXPECT_EQ(index_names(*data), (std::vector<std::u16string>{u"EMP_DATA", u"PK_DATA"}));
  EXPECT_EQ(walk(*file->get_table(u"DEPT", 1)).rows, std::vector<std::string>{"10"});
  EXPECT_TRUE(reader.m_lst_losses.empty());
}

// Two schemas' tables of one name in one tablespace, and a schema written
// twice: every table arrives, told apart by its schema or its place.
TEST(classic_scan, tables_of_one_name_in_one_tablespace_are_told_apart_by_schema_and_place) {
  kexo_reader reader;
  dump d({.version = 7});
  d.line("CONNECT SCOTT");
  add_emp(d, "USERS", {1});
  d.line("CONNECT BY PRIOR EMPNO = MGR");  // a query's line, not a schema
  d.line("CONNECT HR");
  add_emp(d, "USERS", {5, 6});
  d.line("CONNECT SCOTT");
  add_emp(d, "USERS", {8});  // SCOTT's schema again: the same name, schema and tablespace
  d.line("EXIT");
  auto file = open_bytes(d.bytes());
  // HR's table is told apart by its schema. The third EMP shares name, schema and tablespace with
  // the first, so only a number is left to separate them.
  EXPECT_EQ(keys(*file), (std::vector<std::u16string>{u"EMP", u"EMP.2", u"HR.EMP"}));
  EXPECT_EQ(walk(*file->get_table(u"EMP", 1)).rows, std::vector<std::string>{"1|USERS"});
  EXPECT_EQ(walk(*file->get_table(u"HR.EMP", 1)).rows, (std::vector<std::string>{"5|USERS", "6|USERS"}));
  auto again = file->get_table(u"EMP.2", 1);
  EXPECT_EQ(walk(*again).rows, std::vector<std::string>{"8|USERS"});
  EXPECT_EQ(index_names(*again), (std::vector<std::u16string>{u"EMP_USERS", u"PK_USERS"}));
  EXPECT_TRUE(reader.m_lst_losses.empty());

  // Without CONNECT lines and in one tablespace: by place.
  dump twice({.version = 7});
  // With neither a schema nor a different tablespace to go by, the second table gets the number
  // straight away.
  add_emp(twice, "USERS", {1});
  add_emp(twice, "USERS", {5, 6});
  twice.line("EXIT");
  file = open_bytes(twice.bytes());
  EXPECT_EQ(keys(*file), (std::vector<std::u16string>{u"EMP", u"EMP.2"}));
  EXPECT_EQ(walk(*file->get_table(u"EMP.2", 1)).rows, (std::vector<std::string>{"5|USERS", "6|USERS"}));
}

TEST(classic_scan, sections_end_at_table_lines_and_the_last_at_the_dump_end) {
  kexo_reader reader;
  dump d({.version = 7});
  d.line("TABLE \"A\"").line("CREATE TABLE \"A\" (\"X\" NUMBER) PCTFREE 10");
  d.line("TABLE \"A\" something");  // not a table-end line
  // Taken before the next line is added, so it is the offset of the first byte of the TABLE "B"
  // line, which is where A's section must end.
  const std::int64_t close_at = static_cast<std::int64_t>(d.bytes().size());
  d.line("TABLE \"B\"");
  d.line(" CREATE TABLE \"C\" (\"X\" NUMBER)");  // not at the line start
  // The length is passed because a plain "\0" literal would make an empty string. The zero byte
  // sits before CREATE on its line, so D, like C, must be missing from the keys.
  d.raw(std::string("\0", 1)).line("CREATE TABLE \"D\" (\"X\" NUMBER)");
  d.line("CREATE TABLE \"B\" (\"X\" NUMBER) PCTFREE 10");
  d.line("CREATE TABLE \"E\" (\"X\" NUMBER) PCTFREE 10 TABLESPACE");  // no tablespace name on the line
  auto file = open_bytes(d.bytes());
  EXPECT_EQ(keys(*file), (std::vector<std::u16string>{u"A", u"B", u"E"}));
  EXPECT_EQ(file->tables()->at(u"A").end, close_at);
  // No TABLE line follows E, so its section runs to the size of the dump.
  EXPECT_EQ(file->tables()->at(u"E").end, static_cast<std::int64_t>(d.bytes().size()));
}

TEST(classic_scan, index_and_alter_lines) {
  kexo_reader reader;
  dump d({.version = 7});
  d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"A\" NUMBER, \"B\" NUMBER) PCTFREE 10");
  d.line("CREATE UNIQUE INDEX \"I1\" ON \"T\" (\"A\" ) PCTFREE 10");
  // Adding the 5 letters of INDEX gives the position right behind the keyword, at the blank before
  // the quoted name. That is where a section is expected to start.
  const std::int64_t i1 = d.offset_of("INDEX \"I1\"") + 5;
  // The lower-case "on" must be accepted: this is the second of the two recorded sections.
  d.line("CREATE INDEX \"I2\" on \"T\" (\"B\" )");
  d.line("CREATE INDEX \"I3\" ON T (\"B\" )");      // unquoted table: not recorded
  d.line("CREATE INDEX \"I4\" ON \"U\" (\"B\" )");  // unknown table
  d.line("ALTER TABLE \"T\" ADD PRIMARY KEY (\"A\") ENABLE");
  // This statement has no line end, so the zero byte is what closes it. The expected end is the
  // dump's size, one past that byte.
  d.raw("ALTER TABLE \"T\" ADD CONSTRAINT \"Z\" UNIQUE (\"B\")").raw(std::string("\0", 1));
  auto file = open_bytes(d.bytes());
  const table_info& t = file->tables()->at(u"T");
  // Fatal, as the lines below index into the vector. Two sections means that I3 and I4 were left
  // out.
  ASSERT_EQ(t.index_sections.size(), 2u);
  EXPECT_EQ(t.index_sections[0].start, i1);
  EXPECT_TRUE(t.index_sections[0].unique);
  EXPECT_FALSE(t.index_sections[1].unique);
  ASSERT_EQ(t.alter_sections.size(), 2u);
  EXPECT_EQ(t.alter_sections[1].end, static_cast<std::int64_t>(d.bytes().size())) << "ended by its zero byte";
}

TEST(classic_scan, search_finds_patterns_across_windows_and_restores_on_miss) {
  std::string bytes(20000, 'x');
  // The pattern covers bytes 8190 to 8194, two in the first window and three in the next, so a
  // search that looked at each window alone would miss it.
  bytes.replace(8190, 5, "ABCDE");  // straddles the first 8192-byte window
  kexo_stream s(std::make_unique<kexo_memory_source>(bytes), 100);
  std::int64_t pos = -7;
  ASSERT_TRUE(seek_to_symbols(s, "ABCDE", pos));
  // The position reported is the one behind the match: 8190 + 5 = 8195. The stream is left there
  // as well.
  EXPECT_EQ(pos, 8195);
  EXPECT_EQ(s.tell(), 8195);
  // The search starts behind the only match and fails, and both the stream and `pos` must keep
  // their values.
  EXPECT_FALSE(seek_to_symbols(s, "ABCDE", pos));
  EXPECT_EQ(s.tell(), 8195);
  EXPECT_EQ(pos, 8195);
  s.seek(0);
  // The match ends at 8195, one past the limit of 8194, so it is refused although it begins before
  // the limit.
  EXPECT_FALSE(seek_to_symbols(s, "ABCDE", pos, 8194)) << "an occurrence past the limit does not count";
  EXPECT_THROW(seek_to_symbols(s, std::string(4097, 'x'), pos), tk_exception);

  auto broken = std::make_unique<kexo_faulty_source>(std::make_unique<kexo_memory_source>(bytes),
                                                     kexo_faulty_source::fault::read_error, 9000);
  kexo_stream b(std::move(broken), 100);
  try {
    // ABCDEF does not occur, as the fifth letter is followed by an x. The search has to read on
    // past the partial match and so runs into the read error.
    seek_to_symbols(b, "ABCDEF", pos);
    ADD_FAILURE();
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.message, "Something went wrong when searching a string in the file");
    EXPECT_EQ(e.level, tk_level::ends_operation);
  }
}

TEST(classic_scan, object_name_stays_on_its_line) {
  // A line end stands between the name and the first parenthesis, so no name is returned and the
  // stream goes back to where it was.
  kexo_stream s(std::make_unique<kexo_memory_source>(std::string(" \"EMP\" \nCREATE TABLE \"X\" (")));
  EXPECT_EQ(read_object_name(s), "");
  EXPECT_EQ(s.tell(), 0);
  kexo_stream t(std::make_unique<kexo_memory_source>(std::string(" \"EMP\"  (\"A\")")));
  EXPECT_EQ(read_object_name(t), "\"EMP\"");
  // The blanks behind the name are skipped too, so the caller finds the parenthesis next. The
  // quotes stay on the name until embellish_name() removes them.
  EXPECT_EQ(t.peek(), '(');
  EXPECT_EQ(embellish_name("\"EMP\"", '"'), "EMP");
  // With nothing between the quotes the text is returned unchanged rather than as an empty name.
  EXPECT_EQ(embellish_name("\"\"", '"'), "\"\"");
  EXPECT_TRUE(is_quoted("\"A\""));
  EXPECT_FALSE(is_quoted("\"A"));
}

TEST(classic_scan, scan_failure_ends_the_read_with_its_message) {
  kexo_reader reader;
  dump d({.version = 7});
  add_dept(d);
  // The filler puts the fault at 20000 well behind the complete DEPT table and before the EXIT
  // line, so the scan fails midway after it has already passed a table.
  std::string bytes = d.bytes() + std::string(30000, 'x') + "\nEXIT\n";
  auto broken = std::make_unique<kexo_faulty_source>(std::make_unique<kexo_memory_source>(bytes),
                                                     kexo_faulty_source::fault::read_error, 20000);
  EXPECT_THROW(reader.open(std::move(broken)), tk_exception);
  // A failed open must leave the progress at -1 and not at the point the scan had reached.
  EXPECT_EQ(reader.get_progress(), -1);
}

}  // namespace
