// Statement collection: which lines are collected, the chunked forms and
// the "\n/" ending of every statement.
#include <gtest/gtest.h>

#include "KXR/classic/kexo_sql.h"
#include "KXR/kexo_stream.h"
#include "classic_fixture.h"

using namespace classic_fixture;

namespace {

// Builds one chunk as the dump stores it: a two-byte length, low byte first, then the text.
// "SELECT A FROM T" has 15 characters, so its chunk begins with 0F 00. Only the two low bytes of
// the size are written, so the text must stay below 65536 bytes.
std::string chunk(std::string_view text) {
  std::string out;
  out.push_back(static_cast<char>(text.size() & 0xFF));
  out.push_back(static_cast<char>(text.size() >> 8));
  return out.append(text);
}
const std::string fd_ff = "\xFD\xFF";
// The explicit size is needed: built from the literal alone, the string would stop at the first
// zero byte and be empty.
const std::string end_of_chunks("\0\0", 2);

// The flag has to be set before the dump is opened, because the statements are gathered during
// opening; the file that open_bytes returns is dropped unused. The result is a copy, so opening
// another dump later does not change it.
std::vector<std::string> collect(const dump& d, bool on = true) {
  kexo_reader& reader = kexo_reader::instance();
  reader.m_collect_sql = on;
  open_bytes(d.bytes());
  return {reader.m_lst_statements.begin(), reader.m_lst_statements.end()};
}

TEST(classic_sql, lines_that_begin_with_a_verb) {
  kexo_reader reader;
  dump d({.version = 7});
  d.line("DROP SEQUENCE S1")
      .line("GRANT SELECT ON \"EMP\" TO \"PUBLIC\"")
      .line("CREATE OR REPLACE TYPE \"T\" AS OBJECT")
      .line("grant select on x to y")
      .line(" DROP TABLE X")
      .line("ALTER SESSION SET CURRENT_SCHEMA= \"SCOTT\"")
      .line("ALTER TABLE \"NOPE\" ADD PRIMARY KEY (\"A\")")
      .line("DELETE FROM X WHERE 1=0 /")
      .raw("UPDATE X SET A = 1\n\n\n")
      .line("EXIT");
  // Left out are the lower-case grant, the DROP behind a blank, ALTER SESSION, the ALTER TABLE and
  // EXIT. The DELETE already ends in a slash and gets no second one, and the three line feeds
  // after the UPDATE shrink to one before its slash.
  EXPECT_EQ(collect(d), (std::vector<std::string>{"DROP SEQUENCE S1\n/", "GRANT SELECT ON \"EMP\" TO \"PUBLIC\"\n/",
                                                  "CREATE OR REPLACE TYPE \"T\" AS OBJECT\n/",
                                                  "DELETE FROM X WHERE 1=0 /", "UPDATE X SET A = 1\n/"}));
  // The same dump again with collection off: nothing may remain from the run before.
  EXPECT_TRUE(collect(d, false).empty());
}

TEST(classic_sql, view_line_and_its_query_chunk) {
  kexo_reader reader;
  dump d({.version = 7});
  d.line("CREATE VIEW \"V\" (\"A\") AS ").raw(chunk("SELECT A\n\n\nFROM T")).raw("\n").line("EXIT");
  // The line feed after AS is the end of the view's own line. The three inside the query collapse
  // to one.
  EXPECT_EQ(collect(d), std::vector<std::string>{"CREATE VIEW \"V\" (\"A\") AS \nSELECT A\nFROM T\n/"});
}

// Oracle writes a view's query over its own lines, in chunks ended by a
// zero length, behind CREATE [OR REPLACE] [FORCE] VIEW: the statement is read
// whole, and no line of the query (a SELECT after UNION, a CONNECT BY, a
// CREATE TABLE in a literal) is read as a line of the dump.
TEST(classic_sql, a_view_whose_query_spans_lines_and_chunks_is_read_whole) {
  const std::string query =
      "SELECT EMPNO, ENAME\n  FROM EMP\nUNION\nSELECT EMPNO, 'x\nCREATE TABLE \"ZZ\" (\"Q\" NUMBER)\n'\n"
      "  FROM EMP\nCONNECT BY PRIOR EMPNO = MGR";
  struct view_case {
    const char* what;
    std::string head;
    std::string chunks;
  } cases[] = {
      {"FORCE, one chunk", "CREATE FORCE VIEW \"V\" (\"A\",\"B\") AS ", chunk(query) + end_of_chunks},
      {"OR REPLACE FORCE, two chunks", "CREATE OR REPLACE FORCE VIEW \"V\" (\"A\",\"B\") AS ",
       chunk(query.substr(0, 40)) + chunk(query.substr(40)) + end_of_chunks},
      {"plain, one chunk and a line end", "CREATE VIEW \"V\" (\"A\",\"B\") AS ", chunk(query)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kexo_reader reader;
    dump d({.version = 10});
    // In the case without a zero length, the line feed and the G of GRANT follow the query
    // directly. Taken as a length, 0A 47 would be 18186, so the reader has to see there that the
    // chunks are over.
    d.line(c.head).raw(c.chunks).raw("\n").line("GRANT SELECT ON \"V\" TO \"PUBLIC\"").line("EXIT");
    // The cut at 40 falls inside the second SELECT, after "SEL", so the two chunks must be joined
    // with nothing between them for the query to come out unchanged.
    EXPECT_EQ(collect(d),
              (std::vector<std::string>{c.head + "\n" + query + "\n/", "GRANT SELECT ON \"V\" TO \"PUBLIC\"\n/"}));
    EXPECT_TRUE(collect(d, false).empty());
    // Collection is still off from the call above, so this covers a query that is stepped over,
    // not one that is collected.
    EXPECT_TRUE(open_bytes(d.bytes())->get_tables().empty()) << "a line of the query is no table";
  }
}

TEST(classic_sql, chunked_triggers_and_packages) {
  kexo_reader reader;
  dump d({.version = 7});
  d.line("CREATE FORMAT92TRIG ")
      .raw(fd_ff + chunk("TRIGGER \"T1\" BEFORE INSERT ON \"EMP\"\n") + chunk("BEGIN NULL; END;") + end_of_chunks +
           "\n");
  d.raw("\n").line("CREATE FORMAT71 ").raw(fd_ff + chunk("PACKAGE P IS END;/") + end_of_chunks);
  // This trigger has neither the FD FF mark nor a closing zero length. The ALTER TRIGGER line
  // stands right behind its chunk and must neither join the statement nor be collected itself.
  d.raw("\n")
      .line("CREATE FORMAT71TRIG ")
      .raw(chunk("TRIGGER \"T2\" AFTER DELETE ON \"EMP\"\n") + "ALTER TRIGGER \"T2\" ENABLE\n");
  d.line("DROP SEQUENCE S2").line("EXIT");
  // The FORMAT word is gone from each result. The triggers keep CREATE in front of their text,
  // while the package arrives as its chunk alone, with the slash it already had.
  EXPECT_EQ(collect(d), (std::vector<std::string>{
                            "CREATE TRIGGER \"T1\" BEFORE INSERT ON \"EMP\"\nBEGIN NULL; END;\n/",
                            "PACKAGE P IS END;/",
                            "CREATE TRIGGER \"T2\" AFTER DELETE ON \"EMP\"\n/",
                            "DROP SEQUENCE S2\n/",
                        }));
}

TEST(classic_sql, damaged_chunks_leave_the_statement_out_and_reading_goes_on) {
  kexo_reader reader;
  dump d({.version = 7});
  d.line("CREATE FORMAT71 ").raw("XX").raw(chunk("lost")).raw("\n");  // no FD FF
  d.line("DROP SEQUENCE S3");
  // A length with its high bit set, whose bytes run past the end.
  d.line("CREATE FORMAT92TRIG ").raw(fd_ff + "\x10\x80" + "TRIGGER");
  // The bytes 10 80 give 32784, or -32752 if taken as a signed 16-bit number, and only the seven
  // bytes of TRIGGER follow. The DROP between the two damaged statements must still arrive.
  EXPECT_EQ(collect(d), std::vector<std::string>{"DROP SEQUENCE S3\n/"});
}

TEST(classic_sql, chunk_reader_and_endings) {
  std::string bytes = chunk(std::string("AB\0CD", 5)) + chunk("EF") + end_of_chunks;
  kexo_stream s(std::make_unique<kexo_memory_source>(bytes));
  std::string text;
  // The result is the stored length, 5, although only the "AB" before the zero byte is added to
  // the text. All five bytes are consumed, or the next call would not find the length of "EF".
  EXPECT_EQ(read_chunk(s, text), 5);
  EXPECT_EQ(read_chunk(s, text), 2);
  EXPECT_EQ(read_chunk(s, text), 0);
  // Zero means the closing length was read; -1 means that not even a length is left in the stream.
  EXPECT_EQ(read_chunk(s, text), -1);
  EXPECT_EQ(text, "ABEF");

  // The text ends at the zero byte, so the C behind it is dropped.
  EXPECT_EQ(collapse_newlines(std::string("A\n\n\nB\0C", 7)), "A\nB");
  // An empty statement stays empty and does not turn into a lone slash.
  EXPECT_EQ(terminate_statement(""), "");
  EXPECT_EQ(terminate_statement("A/"), "A/");
  EXPECT_EQ(terminate_statement("A\n"), "A\n/");
  EXPECT_EQ(terminate_statement("A"), "A\n/");
}

// Without collection, each statement the scan steps over is counted by its
// kind, in the order the kinds are first met; collected ones are not.
TEST(classic_sql, statements_not_collected_are_counted_by_kind) {
  kexo_reader reader;
  dump d({.version = 7});
  d.line("CREATE SEQUENCE \"S\" START WITH 1")
      .line("CREATE VIEW \"V\" (\"A\") AS ")
      .raw(chunk("SELECT A FROM T"))
      .raw("\n")
      .line("CREATE FORMAT92TRIG ")
      .raw(fd_ff + chunk("TRIGGER \"T1\" BEFORE INSERT ON \"X\"\nBEGIN NULL; END;") + end_of_chunks + "\n")
      .line("CREATE SEQUENCE \"S2\" START WITH 1")
      .line("GRANT SELECT ON \"EMP\" TO \"PUBLIC\"")
      .line("ALTER SESSION SET CURRENT_SCHEMA= \"SCOTT\"")
      .line("EXIT");
  EXPECT_TRUE(collect(d, false).empty());
  using counts = std::vector<std::pair<std::string, int>>;
  // S2 comes after the view and the trigger but adds to the first entry, so sequence stays in
  // front with 2. ALTER SESSION and EXIT are not counted.
  EXPECT_EQ(kexo_reader::instance().m_statements_not_collected,
            (counts{{"sequence", 2}, {"view", 1}, {"trigger", 1}, {"grant", 1}}));
  // Only the effect on the reader matters here: a collecting run must clear the counts left by the
  // run before.
  collect(d, true);
  EXPECT_TRUE(kexo_reader::instance().m_statements_not_collected.empty());
}

// A foreign key of a table the dump describes is read as the table's key
// and, when statements are collected, also collected, so that a run can name
// it; its ENABLE CONSTRAINT line and the table's other keys are not.
TEST(classic_sql, a_foreign_key_line_is_collected_as_well_as_read) {
  kexo_reader reader;
  dump d({.version = 7});
  const std::string fk = "ALTER TABLE \"A\" ADD  CONSTRAINT \"FK\" FOREIGN KEY (\"X\") REFERENCES \"B\" (\"Y\") ENABLE";
  d.line("TABLE \"A\"").line("CREATE TABLE \"A\" (\"X\" NUMBER) PCTFREE 10");
  d.line("ALTER TABLE \"A\" ADD  CONSTRAINT \"PK_A\" PRIMARY KEY (\"X\") ENABLE");
  d.line(fk).line("ALTER TABLE \"A\" ENABLE CONSTRAINT \"FK\"");
  d.line("ALTER TABLE \"A\" ADD FOREIGN KEY (\"X\") REFERENCES \"C\" (\"Z\") ENABLE");
  d.line("DROP SEQUENCE S1").line("EXIT");
  // Each key keeps its text exactly, including the two blanks after ADD, and a key without a
  // constraint name is collected too.
  EXPECT_EQ(collect(d), (std::vector<std::string>{
                            fk + "\n/", "ALTER TABLE \"A\" ADD FOREIGN KEY (\"X\") REFERENCES \"C\" (\"Z\") ENABLE\n/",
                            "DROP SEQUENCE S1\n/"}));
  auto file = open_bytes(d.bytes());
  ASSERT_TRUE(file->get_table(u"A", 1));
  // Both keys are kept, although the dump describes neither B nor C.
  EXPECT_EQ(file->relationships.size(), 2u);
  EXPECT_EQ(kexo_reader::instance().m_statements_not_collected.size(), 0u);
}

TEST(classic_sql, statement_kinds_and_their_counts) {
  const struct {
    const char* statement;
    const char* kind;
  } cases[] = {
      {"CREATE VIEW \"V\" AS SELECT 1 FROM DUAL", "view"},
      {"CREATE OR REPLACE FORCE EDITIONABLE VIEW V AS SELECT 1 FROM DUAL", "view"},
      {"CREATE procedure insert_into_members\n(\n)", "procedure"},
      {"CREATE trigger t before insert on x", "trigger"},
      {"CREATE OR REPLACE PACKAGE BODY \"P\" AS", "package body"},
      {"CREATE PACKAGE \"P\" AS", "package"},
      {"CREATE TYPE BODY \"T\" AS", "type body"},
      {"CREATE UNIQUE INDEX \"I\" ON \"T\" (\"A\")", "index"},
      {"CREATE PUBLIC SYNONYM \"S\" FOR \"T\"", "synonym"},
      {"CREATE MATERIALIZED VIEW \"M\" AS SELECT 1 FROM DUAL", "materialized view"},
      {"CREATE TABLESPACE X", "CREATE statement"},
      {"GRANT SELECT ON \"EMP\" TO \"PUBLIC\"", "grant"},
      {"ALTER TRIGGER \"T\" ENABLE", "ALTER statement"},
      {"DROP SEQUENCE S1", "DROP statement"},
      {"", "other statement"},
  };
  // The longer kinds must win over the shorter ones they contain, as "package body" over
  // "package", and words are matched whole: TABLESPACE is not a table and falls back to "CREATE
  // statement".
  for (const auto& c : cases) EXPECT_EQ(statement_kind(c.statement), c.kind) << c.statement;
  EXPECT_EQ(counted_kind("view", 1), "1 view");
  EXPECT_EQ(counted_kind("view", 3), "3 views");
  // The plural changes the last word only: body becomes bodies, index takes "es", and the others
  // take "s".
  EXPECT_EQ(counted_kind("package body", 2), "2 package bodies");
  EXPECT_EQ(counted_kind("index", 2), "2 indexes");
  EXPECT_EQ(counted_kind("DROP statement", 2), "2 DROP statements");
}

}  // namespace
