// Rows over the recording fake: the mended faults (each case here fails on
// the behaviour first written down for the writer), the errors the writer
// tolerates by number, and the record that does not fit its table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ORA/ora_create.h"
#include "ORA/ora_excep.h"
#include "ORA/tests/writer_fixture.h"
#include "TK/tk_utils.h"
#include "port/sys/spill_file.h"

namespace {

using namespace writer_test;
using port::fake_oci;

class writer_row_test : public WriterFakeTest {
 protected:
  // Makes the scripted table known to the database object, loads it and then clears the recording,
  // so that a test sees only the statements of its own appends. script_table has to come first,
  // because get_table reads the table's description from the fake.
  std::unique_ptr<udb_recordset> open(const std::u16string& name) {
    db().table_names.push_back(name);
    auto table = db().get_table(name, 2);
    clear();
    return table;
  }
  // Position of the first recorded call of `function` after `from`, or -1.
  static int call_index(const std::string& function, int from = 0) {
    // The call at `from` itself is included, so looking for the next call of the same function
    // needs the index found plus one.
    const auto& calls = fake_oci::calls();
    for (int i = from; i < static_cast<int>(calls.size()); ++i)
      if (calls[i].function == function) return i;
    return -1;
  }
  static std::vector<std::string> inserts() {
    std::vector<std::string> texts;
    for (const auto& s : fake_oci::executed())
      if (s.rfind("INSERT", 0) == 0) texts.push_back(s);
    return texts;
  }
};

// ID is the primary key, D and N are merely NOT NULL. An append that brings NULL to D or N lifts
// the constraint with an ALTER TABLE ahead of its INSERT, but only for a column outside the key.
TEST_F(writer_row_test, null_into_not_null_column_drops_only_the_constraint) {
  script_table("T",
               {{"ID", SQLT_NUM, 22, 10, 0, false, "NUMBER"},
                {"D", SQLT_DAT, 7, 0, 0, false, "DATE"},
                {"N", SQLT_CHR, 40, 0, 0, false, "NVARCHAR2"}},
               "PK_T", {"ID"});
  auto table = open(u"T");
  // A table this run made from the dump: its constraint may be lifted.
  dynamic_cast<ora_table&>(*table).created_by_run = true;
  // The empty string for N counts as NULL, as Oracle stores it, so this one row needs two ALTER
  // statements, and the INSERT is the third.
  auto row = record({{u"ID", ole_variant(1)}, {u"D", ole_variant::make_null()}, {u"N", ole_variant(u"")}});
  table->append_record(*row);
  const auto statements = executed();
  ASSERT_EQ(statements.size(), 3u);
  EXPECT_EQ(statements[0], "ALTER TABLE \"T\" MODIFY \"D\" NULL");
  EXPECT_EQ(statements[1], "ALTER TABLE \"T\" MODIFY \"N\" NULL");
  EXPECT_EQ(fake_oci::calls_of("OCIStmtExecute")[0].mode, OCI_COMMIT_ON_SUCCESS);
  // The schema in memory follows the ALTER. Without that, the next row with a NULL in D would send
  // the same ALTER again.
  EXPECT_FALSE(table->schema[1]->b_not_null);

  clear();
  // D and N are nullable by now and ID is a key column, so no ALTER is sent: the row goes out with
  // three NULLs, and refusing the one in ID is left to the server.
  auto key_null =
      record({{u"ID", ole_variant::make_null()}, {u"D", ole_variant::make_null()}, {u"N", ole_variant::make_null()}});
  table->append_record(*key_null);
  ASSERT_EQ(executed().size(), 1u);  // the key column keeps NOT NULL
  EXPECT_EQ(executed()[0],
            "INSERT /*+ APPEND */ INTO \"T\" (\"ID\", \"D\", \"N\") VALUES(NULL, NULL, NULL) "
            "RETURNING ROWID INTO :1");
}

// An append with LOBs takes several steps: the INSERT stores empty LOBs and returns the ROWID, a
// SELECT FOR UPDATE by that ROWID locks the row and fetches the locators, OCILobWrite fills them,
// and one commit ends the row.
TEST_F(writer_row_test, lob_values_are_written_as_their_bytes_and_committed) {
  script_table("T", {{"ID", SQLT_NUM, 22, 10, 0, true, "NUMBER"},
                     {"C", SQLT_CLOB, 4000, 0, 0, true, "CLOB"},
                     {"E", SQLT_CLOB, 4000, 0, 0, true, "CLOB"},
                     {"B", SQLT_BLOB, 4000, 0, 0, true, "BLOB"}});
  auto table = open(u"T");
  fake_oci::next_rowids({"AAAR1"});
  fake_oci::on_query("SELECT \"C\", \"E\", \"B\" FROM \"T\" WHERE ROWID='AAAR1' FOR UPDATE",
                     {{{"C", SQLT_CLOB}, {"E", SQLT_CLOB}, {"B", SQLT_BLOB}}, {{"", "", ""}}});
  const std::u16string text = u"Gr\u00fc\u00dfe \u041c\u0438\u0440 \u4e16\u754c";
  auto row = record({{u"ID", ole_variant(1)},
                     {u"C", ole_variant(text)},
                     {u"E", ole_variant(u"")},
                     {u"B", ole_variant(std::vector<std::uint8_t>{0, 1, 255})}});
  table->append_record(*row);
  const auto statements = executed();
  ASSERT_EQ(statements.size(), 2u);
  EXPECT_EQ(statements[0],
            "INSERT /*+ APPEND */ INTO \"T\" (\"ID\", \"C\", \"E\", \"B\") VALUES(1, "
            "EMPTY_CLOB(), EMPTY_CLOB(), EMPTY_BLOB()) RETURNING ROWID INTO :1");
  EXPECT_EQ(statements[1], "SELECT \"C\", \"E\", \"B\" FROM \"T\" WHERE ROWID='AAAR1' FOR UPDATE");
  const auto writes = fake_oci::calls_of("OCILobWrite");
  ASSERT_EQ(writes.size(), 2u);  // the empty text writes nothing
  // The character set id tells the two writes apart: text held in memory is sent as UTF-16, while
  // a BLOB carries no character set, hence 0.
  EXPECT_EQ(writes[0].kind, OCI_UTF16ID);
  EXPECT_EQ(writes[0].text, tk_ucs2_to_utf8(text));
  EXPECT_EQ(writes[0].count, 1u);
  EXPECT_EQ(writes[1].kind, 0u);
  // The length is given because the value begins with a zero byte; without it the std::string
  // would be empty.
  EXPECT_EQ(writes[1].text, std::string("\0\1\xff", 3));
  // The row's LOB writes are committed before the next row comes.
  const int last_write = call_index("OCILobWrite", call_index("OCILobWrite") + 1);
  const int commit = call_index("OCITransCommit", last_write);
  EXPECT_GT(commit, last_write);
  EXPECT_EQ(fake_oci::calls_of("OCITransCommit").size(), 1u);
}

// A value kept in a temporary file goes in OCI's polling write: the total
// with the first piece, pieces of at most 1 MB, CLOB text as AL32UTF8 cut at
// whole characters, and the value whole at the end.
TEST_F(writer_row_test, spilled_lob_values_go_in_pieces_with_their_total_first) {
  script_table("T", {{"ID", SQLT_NUM, 22, 10, 0, true, "NUMBER"},
                     {"C", SQLT_CLOB, 4000, 0, 0, true, "CLOB"},
                     {"B", SQLT_BLOB, 4000, 0, 0, true, "BLOB"}});
  auto table = open(u"T");
  fake_oci::next_rowids({"AAAR1"});
  fake_oci::on_query("SELECT \"C\", \"B\" FROM \"T\" WHERE ROWID='AAAR1' FOR UPDATE",
                     {{{"C", SQLT_CLOB}, {"B", SQLT_BLOB}}, {{"", ""}}});
  // 3-byte characters: 1 MB is not a whole number of them.
  std::string text;
  while (text.size() < 2'200'000) text += "\xE2\x82\xAC";
  // The text above came to 2,200,002 bytes, as 733,334 characters of 3 bytes. 1 MB is 1,048,576
  // bytes, one more than a multiple of 3, so a text piece can hold 1,048,575 at most.
  std::string bytes(2'100'000, '\0');
  // The i / 1000 term keeps the pieces from looking alike. With i * 7 alone the pattern repeats
  // after 256 bytes and each 1 MB piece would start the same; with it byte 0 is 0 and byte
  // 1,048,576 is 24, so pieces repeated or swapped show in the comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 1000);
  auto text_file = std::make_shared<port::spill_file>();
  text_file->append(text.data(), text.size());
  auto bytes_file = std::make_shared<port::spill_file>();
  bytes_file->append(bytes.data(), bytes.size());
  auto row = record({{u"ID", ole_variant(1)}, {u"C", ole_variant()}, {u"B", ole_variant()}});
  (*row)[1]->set_spilled(VT_BSTR, text_file);
  (*row)[2]->set_spilled(VT_ARRAY_UI1, bytes_file);
  table->append_record(*row);
  const auto writes = fake_oci::calls_of("OCILobWrite");
  // Each value needs three pieces: two of 1 MB hold 2,097,152 bytes, less than either the
  // 2,200,002 of the text or the 2,100,000 of the bytes. Writes 0 to 2 belong to C and 3 to 5 to
  // B.
  ASSERT_EQ(writes.size(), 6u);
  const ub1 pieces[] = {OCI_FIRST_PIECE, OCI_NEXT_PIECE, OCI_LAST_PIECE};
  std::string sent_text, sent_bytes;
  for (std::size_t i = 0; i < 6; ++i) {
    const bool clob = i < 3;
    EXPECT_EQ(writes[i].piece, pieces[i % 3]) << i;
    EXPECT_EQ(writes[i].kind, clob ? OCI_AL32UTF8ID : 0u) << i;
    EXPECT_LE(writes[i].text.size(), std::size_t{1} << 20) << i;
    (clob ? sent_text : sent_bytes) += writes[i].text;
    if (clob) {
      EXPECT_EQ(writes[i].text.size() % 3, 0u) << "a character split at piece " << i;
    }
  }
  // The total is counted in bytes, 2,200,002 for the text and not its 733,334 characters.
  EXPECT_EQ(writes[0].amount, text.size());
  EXPECT_EQ(writes[3].amount, bytes.size());
  EXPECT_TRUE(sent_text == text);
  EXPECT_TRUE(sent_bytes == bytes);
  EXPECT_EQ(fake_oci::calls_of("OCITransCommit").size(), 1u);
}

TEST_F(writer_row_test, null_lobs_stay_null_and_get_no_lob_write) {
  // A NULL CLOB or BLOB goes in as NULL, not as an empty LOB, and is left
  // out of the locator select; the empty CLOB beside them keeps its empty
  // LOB, and the BLOB with bytes its write.
  script_table("T", {{"C", SQLT_CLOB, 4000, 0, 0, true, "CLOB"},
                     {"E", SQLT_CLOB, 4000, 0, 0, true, "CLOB"},
                     {"N", SQLT_BLOB, 4000, 0, 0, true, "BLOB"},
                     {"B", SQLT_BLOB, 4000, 0, 0, true, "BLOB"}});
  auto table = open(u"T");
  fake_oci::next_rowids({"AAAR1"});
  fake_oci::on_query("SELECT \"E\", \"B\" FROM \"T\" WHERE ROWID='AAAR1' FOR UPDATE",
                     {{{"E", SQLT_CLOB}, {"B", SQLT_BLOB}}, {{"", ""}}});
  auto row = record({{u"C", ole_variant::make_null()},
                     {u"E", ole_variant(u"")},
                     {u"N", ole_variant::make_null()},
                     {u"B", ole_variant(std::vector<std::uint8_t>{7})}});
  table->append_record(*row);
  const auto statements = executed();
  ASSERT_EQ(statements.size(), 2u);
  EXPECT_EQ(statements[0],
            "INSERT /*+ APPEND */ INTO \"T\" (\"C\", \"E\", \"N\", \"B\") VALUES(NULL, "
            "EMPTY_CLOB(), NULL, EMPTY_BLOB()) RETURNING ROWID INTO :1");
  EXPECT_EQ(statements[1], "SELECT \"E\", \"B\" FROM \"T\" WHERE ROWID='AAAR1' FOR UPDATE");
  const auto writes = fake_oci::calls_of("OCILobWrite");
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].text, std::string("\7", 1));

  // A row whose LOBs are all NULL selects no locator at all; a value the
  // dump reader left empty (no value at all) is NULL the same.
  clear();
  table->append_record(*record({{u"C", ole_variant::make_null()},
                                {u"E", ole_variant()},
                                {u"N", ole_variant::make_null()},
                                {u"B", ole_variant()}}));
  // The INSERT still names all four columns and still asks for the ROWID, though no later
  // statement uses it.
  EXPECT_EQ(executed(), std::vector<std::string>{"INSERT /*+ APPEND */ INTO \"T\" (\"C\", \"E\", \"N\", \"B\") "
                                                 "VALUES(NULL, NULL, NULL, NULL) RETURNING ROWID INTO :1"});
  EXPECT_TRUE(fake_oci::calls_of("OCILobWrite").empty());
}

TEST_F(writer_row_test, long_raw_is_bound_as_its_bytes_not_a_literal_or_an_empty_blob) {
  // LONG RAW is described as bytes of no size, like a BLOB, but it is no
  // LOB: Oracle refuses EMPTY_BLOB() for it and it has no locator. Nor can
  // a literal carry it: Oracle takes 4000 characters of one at most.
  script_table("T", {{"ID", SQLT_NUM, 22, 10, 0, true, "NUMBER"}, {"L", SQLT_LBI, 0, 0, 0, true, "LONG RAW"}});
  auto table = open(u"T");
  ASSERT_EQ(table->schema.size(), 2u);
  EXPECT_EQ(table->schema[1]->native_type, u"LONG RAW");
  EXPECT_FALSE(ora_table::is_lob_column(*table->schema[1]));
  // As hexadecimal digits this value would be 300,000 characters, 75 times what a literal may
  // hold.
  const std::string wide_value(150'000, '\xAB');
  table->append_record(*record({{u"ID", ole_variant(1)}, {u"L", ole_variant(std::vector<std::uint8_t>{0xCA, 0xFE})}}));
  table->append_record(*record({{u"ID", ole_variant(2)}, {u"L", ole_variant::make_null()}}));
  table->append_record(*record(
      {{u"ID", ole_variant(3)}, {u"L", ole_variant(std::vector<std::uint8_t>(wide_value.begin(), wide_value.end()))}}));
  // The name :L1 is used afresh for each row and stands apart from :1, which returns the ROWID.
  // The row with NULL has the word in its text and no bind for the value.
  EXPECT_EQ(executed(), (std::vector<std::string>{"INSERT /*+ APPEND */ INTO \"T\" (\"ID\", \"L\") VALUES(1, :L1) "
                                                  "RETURNING ROWID INTO :1",
                                                  "INSERT /*+ APPEND */ INTO \"T\" (\"ID\", \"L\") VALUES(2, NULL) "
                                                  "RETURNING ROWID INTO :1",
                                                  "INSERT /*+ APPEND */ INTO \"T\" (\"ID\", \"L\") VALUES(3, :L1) "
                                                  "RETURNING ROWID INTO :1"}));
  const auto binds = fake_oci::calls_of("OCIBindByName");
  std::vector<std::pair<std::string, std::string>> raw_binds;
  for (const auto& b : binds)
    if (b.kind == SQLT_LBI) raw_binds.emplace_back(b.text, b.bytes);
  ASSERT_EQ(raw_binds.size(), 2u);
  EXPECT_EQ(raw_binds[0], (std::pair<std::string, std::string>{":L1", "\xCA\xFE"}));
  EXPECT_EQ(raw_binds[1].first, ":L1");
  EXPECT_TRUE(raw_binds[1].second == wide_value);
  EXPECT_TRUE(fake_oci::calls_of("OCILobWrite").empty());
}

// A LONG RAW value the reader left in a temporary file is given at
// execution, 64 KB at a time: never held whole, never cut.
TEST_F(writer_row_test, a_long_raw_in_a_temporary_file_is_given_in_pieces) {
  script_table("T", {{"ID", SQLT_NUM, 22, 10, 0, true, "NUMBER"}, {"L", SQLT_LBI, 0, 0, 0, true, "LONG RAW"}});
  auto table = open(u"T");
  std::string bytes(200'000, '\0');
  // The i / 977 term makes the start of each 64 KB piece differ: i * 11 alone would repeat every
  // 256 bytes, but now byte 0 is 0 and byte 65,536 is 67.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 11 + i / 977);
  auto file = std::make_shared<port::spill_file>();
  file->append(bytes.data(), bytes.size());
  auto row = record({{u"ID", ole_variant(1)}, {u"L", ole_variant()}});
  (*row)[1]->set_spilled(VT_ARRAY_UI1, file);
  table->append_record(*row);
  EXPECT_EQ(executed(), (std::vector<std::string>{"INSERT /*+ APPEND */ INTO \"T\" (\"ID\", \"L\") VALUES(1, :L1) "
                                                  "RETURNING ROWID INTO :1"}));
  const auto binds = fake_oci::calls_of("OCIBindByName");
  ASSERT_FALSE(binds.empty());
  EXPECT_EQ(binds.front().text, ":L1");
  // OCI_DATA_AT_EXEC binds no data up front; OCI asks for it piece by piece while the INSERT runs,
  // and the fake records each piece handed over as a call of its own.
  EXPECT_EQ(binds.front().mode, OCI_DATA_AT_EXEC);
  const auto pieces = fake_oci::calls_of("in-bind piece");
  // At 65,536 bytes a piece, 200,000 bytes make three full pieces and a last one of 3,392, hence
  // one first, two next and one last piece.
  ASSERT_EQ(pieces.size(), 4u);
  const ub1 kinds[] = {OCI_FIRST_PIECE, OCI_NEXT_PIECE, OCI_NEXT_PIECE, OCI_LAST_PIECE};
  std::string sent;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i].piece, kinds[i]) << i;
    EXPECT_LE(pieces[i].bytes.size(), std::size_t{64} * 1024) << i;
    sent += pieces[i].bytes;
  }
  EXPECT_TRUE(sent == bytes);
}

TEST_F(writer_row_test, every_rowid_is_read_whole) {
  script_table("T", {{"C", SQLT_CLOB, 4000, 0, 0, true, "CLOB"}});
  auto table = open(u"T");
  // The second ROWID is much longer than the first, so a length kept from the first row, or a
  // buffer made for short ROWIDs, would show as a cut literal.
  const std::string longer = "*BAEAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
  fake_oci::next_rowids({"AAAR1", longer});
  for (int i = 0; i < 2; ++i) table->append_record(*record({{u"C", ole_variant(u"x")}}));
  const auto statements = executed();
  // Each row sends an INSERT and a locator SELECT, so index 3 is the SELECT of the second row.
  ASSERT_EQ(statements.size(), 4u);
  EXPECT_EQ(statements[3], "SELECT \"C\" FROM \"T\" WHERE ROWID='" + longer + "' FOR UPDATE");
}

TEST_F(writer_row_test, dictionary_pass_reads_every_row_by_name) {
  // The unsupported column comes first in the dictionary, the LONG column
  // last: all its rows count, whatever their order.
  const std::vector<fake_column> columns = {{"I", SQLT_NTY, 24, 0, 0, true, "SDO_GEOMETRY"},
                                            {"A", SQLT_CHR, 20, 0, 0, true, "NVARCHAR2", "'x' "},
                                            {"L", SQLT_LNG, 0, 0, 0, true, "LONG"}};
  script_table("T", columns);
  fake_oci::on_query("SELECT \"A\",\"L\" FROM \"T\"", {{{"A", SQLT_CHR, 20}, {"L", SQLT_LNG, 0}}, {}});
  auto table = open(u"T");
  ASSERT_EQ(table->schema.size(), 2u);
  // NVARCHAR2 is described in bytes, here 20, and the schema counts characters of two bytes, hence
  // 10. The default arrives as dictionary text, and its quotes and the blank after them are taken
  // off.
  EXPECT_EQ(table->schema[0]->size, 10);
  EXPECT_EQ(table->schema[0]->default_value.to_wstring(), u"x");
  EXPECT_EQ(table->schema[1]->native_type, u"LONG");
  EXPECT_EQ(table->schema[1]->size, 0);
  table->append_record(*record({{u"A", ole_variant(u"a")}, {u"L", ole_variant(u"long")}}));
  EXPECT_EQ(inserts(), std::vector<std::string>{"INSERT /*+ APPEND */ INTO \"T\" (\"A\", \"L\") VALUES(N'a', 'long') "
                                                "RETURNING ROWID INTO :1"});
}

// A quote inside a literal has to be doubled, or the literal would end after the O and the
// statement would not parse. Both the table name and the constraint name go into such literals
// when the table is loaded.
TEST_F(writer_row_test, quotes_in_names_are_doubled_inside_literals) {
  script_table("O'Neil", {{"ID", SQLT_NUM, 22, 10, 0, false, "NUMBER"}}, "O'PK", {"ID"});
  fake_oci::on_query(
      "select count(*) from USER_CONSTRAINTS where R_CONSTRAINT_NAME='O''PK' and "
      "CONSTRAINT_TYPE='R'",
      {{{"N", SQLT_NUM, 22}}, {{"0"}}});
  // open() is not used here because it clears the recording after get_table, and the statements
  // checked below are the ones get_table sends.
  db().table_names.push_back(u"O'Neil");
  clear();
  auto table = db().get_table(u"O'Neil", 2);
  EXPECT_EQ(table->indexes.size(), 1u);
  const auto statements = executed();
  EXPECT_NE(std::find(statements.begin(), statements.end(),
                      "SELECT count(*) FROM user_constraints WHERE table_name='O''Neil' AND "
                      "constraint_type='P'"),
            statements.end());
  EXPECT_NE(std::find(statements.begin(), statements.end(),
                      "select count(*) from USER_CONSTRAINTS where R_CONSTRAINT_NAME='O''PK' and "
                      "CONSTRAINT_TYPE='R'"),
            statements.end());
}

// NUMBER has no NaN, no infinity and nothing beyond 1e126: such a value
// loses only its cell (NULL, or the default of a NOT NULL column), named
// with its column and value; the row's other values arrive.
TEST_F(writer_row_test, a_float_beyond_number_loses_only_its_cell) {
  // Precision 0 with scale -127 is how Oracle describes a NUMBER declared without either. R may be
  // NULL, S is NOT NULL with the default 7, and K is an ordinary integer that shows the rest of
  // the row survives.
  script_table("T", {{"R", SQLT_NUM, 22, 0, -127, true, "NUMBER"},
                     {"S", SQLT_NUM, 22, 0, -127, false, "NUMBER", "7"},
                     {"K", SQLT_NUM, 22, 5, 0, true, "NUMBER"}});
  auto table = open(u"T");
  // A reference to the table's own list, so each check sees what the latest append left there: two
  // entries for a bad row, none for the good row at the end.
  const std::vector<std::string>& losses = static_cast<ora_table&>(*table).cell_losses;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (double value : {1e127, -1.5e200, nan, inf, -inf}) {
    SCOPED_TRACE(value);
    clear();
    ASSERT_NO_THROW(table->append_record(
        *record({{u"R", ole_variant(value)}, {u"S", ole_variant(value)}, {u"K", ole_variant(3)}})));
    EXPECT_EQ(inserts(), std::vector<std::string>{"INSERT /*+ APPEND */ INTO \"T\" (\"R\", \"S\", \"K\") "
                                                  "VALUES(NULL, 7.0000000000000000e+00, 3) RETURNING ROWID INTO :1"});
    ASSERT_EQ(losses.size(), 2u);
    EXPECT_NE(losses[0].find("column \"R\""), std::string::npos) << losses[0];
    EXPECT_NE(losses[0].find("beyond the range of NUMBER; NULL is stored"), std::string::npos);
    EXPECT_NE(losses[1].find("column \"S\""), std::string::npos) << losses[1];
    EXPECT_NE(losses[1].find("the column's default is stored"), std::string::npos);
  }
  clear();
  // 1e126 itself is still accepted, so the bound is inclusive, and -0.1 is written in its short
  // form rather than with all the digits of the double.
  table->append_record(*record({{u"R", ole_variant(1e126)}, {u"S", ole_variant(-0.1)}, {u"K", ole_variant(4)}}));
  EXPECT_EQ(inserts(), std::vector<std::string>{"INSERT /*+ APPEND */ INTO \"T\" (\"R\", \"S\", \"K\") "
                                                "VALUES(1e+126, -0.1, 4) RETURNING ROWID INTO :1"});
  EXPECT_TRUE(losses.empty());
}

// The number of fields decides how strict the match is. With at least as many fields as columns,
// each column needs a field and spare fields are ignored; with fewer, the INSERT names just the
// columns that have one. A record that cannot be matched is refused before a statement is sent.
TEST_F(writer_row_test, fields_match_columns_by_name) {
  script_table("T", {{"A", SQLT_NUM, 22, 5, 0, true, "NUMBER"},
                     {"B2", SQLT_CHR, 20, 0, 0, true, "NVARCHAR2"},
                     {"A2ND", SQLT_NUM, 22, 5, 0, true, "NUMBER"}});
  auto table = open(u"T");
  // Another order, an extra field, a field under its safe name.
  table->append_record(*record(
      {{u"2ND", ole_variant(3)}, {u"EXTRA", ole_variant(9)}, {u"B2", ole_variant(u"b")}, {u"A", ole_variant(1)}}));
  // Fewer fields than columns: only theirs are named.
  table->append_record(*record({{u"b2", ole_variant(u"c")}}));
  // The values follow the order of the columns and not of the fields. 2ND reaches A2ND because a
  // name that begins with a digit gets an A in front, and b2 reaches B2 because case is ignored.
  EXPECT_EQ(inserts(), (std::vector<std::string>{
                           "INSERT /*+ APPEND */ INTO \"T\" (\"A\", \"B2\", \"A2ND\") VALUES(1, N'b', 3) "
                           "RETURNING ROWID INTO :1",
                           "INSERT /*+ APPEND */ INTO \"T\" (\"B2\") VALUES(N'c') RETURNING ROWID INTO :1"}));
  EXPECT_EQ(table->record_count, 2);

  clear();
  auto missing = record({{u"A", ole_variant(1)}, {u"B2", ole_variant(u"b")}, {u"X", ole_variant(0)}});
  try {
    table->append_record(*missing);
    FAIL() << "a record without a field for A2ND was appended";
  } catch (const tk_exception& e) {
    EXPECT_STREQ(e.what(), "The structure of data source does not conform to the destination table.");
    EXPECT_EQ(e.level, tk_level::recoverable);
  }
  // One field is fewer than three columns, which is allowed, but it matches no column and nothing
  // would be left to insert.
  auto unknown = record({{u"NOPE", ole_variant(1)}});
  EXPECT_THROW(table->append_record(*unknown), tk_exception);
  EXPECT_TRUE(executed().empty());
  EXPECT_EQ(table->record_count, 2);
}

// The errors given to UQ and IX1 mean that an equal key or index is already there, so building
// goes on. Error 1658 is a lack of space, so create_table lets it out and the indexes after it are
// not tried.
TEST_F(writer_row_test, only_the_named_oracle_errors_are_tolerated) {
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4));
  schema.push_back(column(u"A", VT_I4));
  udb_indexes indexes;
  indexes.push_back(udb_index(u"UQ", true, false, {u"A"}));
  indexes.push_back(udb_index(u"IX1", false, false, {u"A"}));
  indexes.push_back(udb_index(u"IX2", false, false, {u"ID"}));
  indexes.push_back(udb_index(u"IX3", false, false, {u"ID", u"A"}));
  fake_oci::fail_statement("ALTER TABLE \"T\" ADD CONSTRAINT \"UQ\" UNIQUE (\"A\")", 2261,
                           "ORA-02261: such unique or primary key already exists in the table");
  fake_oci::fail_statement("CREATE INDEX \"IX1\" ON \"T\" (\"A\")", 1408,
                           "ORA-01408: such column list already indexed");
  fake_oci::fail_statement("CREATE INDEX \"IX2\" ON \"T\" (\"ID\")", 1658,
                           "ORA-01658: unable to create INITIAL extent");
  try {
    db().create_table(u"T", schema, indexes);
    FAIL() << "error 1658 was tolerated";
  } catch (const ora_exception& e) {
    EXPECT_EQ(e.oracle_error(), 1658);
  }
  const auto statements = executed();
  // The failed CREATE INDEX being the last statement also shows that no DROP TABLE follows it.
  EXPECT_EQ(statements.back(), "CREATE INDEX \"IX2\" ON \"T\" (\"ID\")");  // IX3 never sent
  EXPECT_FALSE(db().is_table_exist(u"T"));

  // A drop refused as busy reaches the caller with its number.
  db().table_names.push_back(u"B");
  fake_oci::fail_statement("DROP TABLE \"B\" CASCADE CONSTRAINTS", 54,
                           "ORA-00054: resource busy and acquire with NOWAIT specified");
  try {
    db().delete_tab(u"B");
    FAIL();
  } catch (const ora_exception& e) {
    EXPECT_EQ(e.oracle_error(), 54);
  }
  EXPECT_TRUE(db().is_table_exist(u"B"));
}

TEST_F(writer_row_test, sequence_names_skip_taken_ones_and_privileges_stop_them) {
  udb_schema schema(0);
  schema.push_back(std::make_unique<t_ftd>(0, u"ID", VT_I4, true, true, ole_variant(), u""));
  ora_schema_initializer initializer(u"T", schema, udb_indexes());
  // ID has to be nullable here: the trigger fills it in when a row arrives with NULL, and the
  // CREATE TABLE below carries no NOT NULL for it.
  EXPECT_FALSE(initializer.columns[0]->b_not_null);
  const std::string tail = " INCREMENT BY 1 START WITH 1 MAXVALUE 1.0E28 MINVALUE 1 NOCYCLE NOCACHE ORDER";
  // Error 955 says the name is taken, so the number at the end goes up by one and T_1 is tried.
  // The trigger has to name the sequence that was really made, T_1 and not T_0.
  fake_oci::fail_statement("CREATE SEQUENCE \"T_0\"" + tail, 955, "ORA-00955: name is already used");
  initializer.build_schema(db());
  EXPECT_EQ(executed(),
            (std::vector<std::string>{"CREATE TABLE \"T\" (\"ID\" NUMBER(11,0))", "CREATE SEQUENCE \"T_0\"" + tail,
                                      "CREATE SEQUENCE \"T_1\"" + tail,
                                      "CREATE OR REPLACE TRIGGER T__TRIGGER BEFORE INSERT ON T FOR EACH ROW "
                                      "WHEN (new.ID IS NULL) BEGIN select T_1.nextval into :new.ID from "
                                      "dual; END;"}));
  // Missing privileges would stop any other name too, so 1031 ends the search at once. This second
  // call begins at T_0 again, which is why the failure is set on that name.
  fake_oci::fail_statement("CREATE SEQUENCE \"T_0\"" + tail, 1031, "ORA-01031: insufficient privileges");
  try {
    initializer.create_sequence(db());
    FAIL();
  } catch (const tk_exception& e) {
    EXPECT_STREQ(e.what(), "Insufficient privileges to create sequence.\nAuto increment will not be converted.");
    EXPECT_EQ(e.level, tk_level::recoverable);
  }
}

// OK could be created, but ODD has a type with no Oracle counterpart. The types are settled before
// the first statement is sent, so no half-made table is left, and the error names both the table
// and the column.
TEST_F(writer_row_test, a_column_without_an_oracle_type_fails_its_table) {
  udb_schema schema(0);
  schema.push_back(column(u"OK", VT_I4));
  schema.push_back(column(u"ODD", VT_VARIANT));
  try {
    db().create_table(u"T", schema, udb_indexes());
    FAIL();
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.level, tk_level::recoverable);
    const std::string message = e.what();
    EXPECT_NE(message.find("'T'"), std::string::npos) << message;
    EXPECT_NE(message.find("'ODD'"), std::string::npos) << message;
  }
  EXPECT_TRUE(executed().empty());
  EXPECT_FALSE(db().is_table_exist(u"T"));
}

}  // namespace
