// End to end: the classic scan reads every dump to its end. A definition
// that does not parse fails that table alone, named with its reason; a
// section whose line starts with a name in the export's own character set
// ends a block as well as any other. Every other table arrives, value for
// value. (A nested table's storage table: e2e_user_types_test.cpp.)
#include "app/agent/tests/e2e_fixture.h"

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct scan_case {
  const char* name;
  std::vector<std::string> options;
  int status;
  std::vector<std::string> said;  // parts of the console's error lines
  std::string summary;            // the summary's table and row lines
  std::string not_arrived;        // the manifest's table that does not arrive (none: "")
};

void PrintTo(const scan_case& c, std::ostream* os) { *os << c.name; }

class agent_scan : public agent_e2e, public ::testing::WithParamInterface<scan_case> {};

TEST_P(agent_scan, every_table_after_the_block_arrives) {
  const scan_case& c = GetParam();
  const std::string source = dump(c.options);
  const std::string db = dir + "/scan.db";
  const auto r = convert(source, db);
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  EXPECT_FALSE(has(r.err, "The dump is read only up to")) << r.err;
  for (const auto& part : c.said) EXPECT_TRUE(has(r.err, part)) << part << "\n" << r.err;
  EXPECT_TRUE(has(r.out, c.summary)) << r.out;
  e2e::manifest expected = manifest_of(source);
  if (!c.not_arrived.empty()) expected = without(expected, c.not_arrived);
  EXPECT_EQ(joined(e2e::compare(db, expected, {}, {.indexes = false})), "");
  if (!c.not_arrived.empty()) {
    EXPECT_EQ(e2e::row_count(db, c.not_arrived), -1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    classic, agent_scan,
    ::testing::Values(scan_case{"definition_that_does_not_parse",
                                {"--preset=sample", "--broken-definition=DEPT"},
                                2,
                                {"DEPT: Cannot parse table description, [TABLE] DEPT: \"DEPTNO\" VARCHAR2()"},
                                "Tables: 3 converted, 1 failed, 0 skipped\nRows: 19 stored, 0 rejected, 4 not read\n",
                                "DEPT"},
                      scan_case{"metric_lines_after_rows",
                                {"--preset=sample", "--metric-lines", "--version=12"},
                                0,
                                {},
                                "Tables: 4 converted, 0 failed, 0 skipped\nRows: 23 stored, 0 rejected\n",
                                ""}),
    [](const ::testing::TestParamInfo<scan_case>& info) { return std::string(info.param.name); });

// METRICST lines that name their tables right behind the word, in Korean
// and in lower case: each ends the block before it, and every table after
// arrives (the preset's odd names are renamed in the target, and said).
TEST_F(agent_e2e, tables_after_metric_lines_naming_them_in_korean_arrive) {
  const std::string source = dump({"--preset=names", "--charset=KO16MSWIN949", "--metric-lines"});
  const std::string db = dir + "/ko.db";
  const auto r = convert(source, db);
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_FALSE(has(r.err, "The dump is read only up to")) << r.err;
  EXPECT_TRUE(has(r.out, "Tables: 9 converted, 0 failed, 0 skipped\nRows: 12 stored, 0 rejected\n")) << r.out;
  EXPECT_EQ(joined(e2e::compare(db, manifest_of(source), {"顧客", "EMP", "T_THIRTY_012345678901234567890"})), "");
  EXPECT_EQ(e2e::query(db, "select EMPNO, ENAME from emp00000"),
            (std::vector<std::vector<std::string>>{{"11", "lower one"}}));
}

}  // namespace

namespace {

// An XMLTYPE value whose length took 128 bytes too many swallows the rows
// behind it; its document ends at a zero byte, so those bytes once vanished
// behind it with exit 0. Now the loss is named and the run ends with 2; the
// value's own document arrives whole.
TEST_F(agent_e2e, an_xmltype_length_that_swallows_rows_is_named) {
  std::string bytes = e2e::read_file(dump({"--preset=types", "--tables=T_XML", "--version=10"}));
  // Row 2 (ID 2 is C1 03): its ID, then DOC's 2-byte length.
  const std::size_t row = bytes.find(std::string("\x02\x00\xC1\x03", 4), bytes.find("INSERT INTO \"T_XML\""));
  ASSERT_NE(row, std::string::npos);
  const std::size_t length_at = row + 4;
  ASSERT_LT(static_cast<unsigned char>(bytes[length_at]), 0x80);
  bytes[length_at] = static_cast<char>(bytes[length_at] | 0x80);
  const std::string source = dir + "/xml.dmp";
  e2e::write_file(source, bytes);
  const std::string db = dir + "/xml.db";
  const auto r = convert(source, db);
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_TRUE(has(r.err, "The XMLTYPE value at byte offset " + std::to_string(length_at + 2))) << r.err;
  EXPECT_TRUE(has(r.err, "the value's length is damaged, and the rows those bytes held are lost")) << r.err;
  EXPECT_FALSE(has(r.out, "everything the dump held arrived")) << r.out;
  const auto docs = e2e::query(db, "select ID, DOC from T_XML where ID <= 2 order by ID");
  ASSERT_EQ(docs.size(), 2u);
  EXPECT_TRUE(docs[1][1].starts_with("<doc>") && docs[1][1].ends_with("</doc>")) << docs[1][1];
}

}  // namespace
