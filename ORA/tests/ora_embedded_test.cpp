// ora_engine and ora_query_results on the embedded engine, loaded the way the
// programs load it (the test settings name it), over a fresh database file.
#include <gtest/gtest.h>

#include <filesystem>

#include "ORA/ora_engi.h"
#include "ORA/ora_excep.h"
#include "ORA/ora_qres.h"
#include "ORA/ora_stmt.h"
#include "ORA/ora_tab.h"
#include "ORA/ora_util.h"
#include "TK/tk_utils.h"
#include "port/oci/oci_loader.h"
#include "port/sys/spill_file.h"
#include "testsupport/test_env.h"

namespace {

class ora_embedded_test : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto library = std::filesystem::path(port::program_directory()) / "../lib/tessaly/libtessaly_engine.so";
    // The skip leaves SetUp before the engine is made, but googletest still runs TearDown, which
    // then resets a null pointer.
    if (!std::filesystem::exists(library)) GTEST_SKIP() << "engine library not built";
    port::reset_oci();
    engine = std::make_unique<ora_engine>();
    // Stops the test here when some other OCI library was loaded, so the statements below cannot
    // reach a real server.
    ASSERT_TRUE(port::current_oci_library()->embedded);
    database = tk_utf8_to_ucs2(test_env::make_temp_dir("ora_embedded") + "/target.db");
    engine->connect(ora_engine::make_connect_identifier(u"", u"1521", database), u"SCOTT", u"tiger");
  }
  void TearDown() override {
    // The engine goes first, while the OCI library it was built on is still in place.
    engine.reset();
    port::reset_oci();
  }
  // The default mode leaves a row change uncommitted, so the inserts that must last pass
  // OCI_COMMIT_ON_SUCCESS; Oracle commits a CREATE TABLE by itself.
  void run(const std::u16string& sql, ub4 mode = OCI_DEFAULT) {
    ora_stmt stmt(*engine);
    stmt.prepare(sql);
    stmt.execute(1, mode);
  }
  std::unique_ptr<ora_engine> engine;
  std::u16string database;
};

TEST_F(ora_embedded_test, reports_the_imitated_server_version) { EXPECT_EQ(engine->get_version(), 0xB0200); }

TEST_F(ora_embedded_test, another_user_is_refused) {
  try {
    engine->connect(u"//localhost:1521/" + database, u"OTHER", u"x");
    // Reached only when connect does not throw. FAIL records the failure and returns, so the
    // handler below cannot hide it.
    FAIL();
  } catch (const ora_exception& e) {
    EXPECT_EQ(e.oracle_error(), 1017);
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with the error code.
    EXPECT_EQ(std::string(e.what()).rfind("ORA-01017", 0), 0u) << e.what();
  }
}

TEST_F(ora_embedded_test, a_remote_host_is_refused) {
  try {
    engine->connect(u"//db.example:1521/XE", u"SCOTT", u"tiger");
    FAIL();
  } catch (const ora_exception& e) {
    EXPECT_EQ(e.oracle_error(), 12541);
  }
}

TEST_F(ora_embedded_test, missing_table_is_ora942) {
  try {
    engine->get_records_cnt(u"NOPE", false);
    FAIL();
  } catch (const ora_exception& e) {
    EXPECT_EQ(e.oracle_error(), 942);
  }
}

TEST_F(ora_embedded_test, columns_describe_and_values_read_back) {
  run(u"CREATE TABLE \"T\" (\"I\" NUMBER(5,0), \"D\" NUMBER(12,2), \"N\" NUMBER, "
      u"\"S\" NVARCHAR2(30) , \"C\" CHAR(3), \"DT\" DATE, \"TS\" TIMESTAMP, \"R\" RAW(16))");
  // The values fill their columns: 12345 has the five digits of NUMBER(5,0), -1234567890.12 has
  // twelve with two decimals, and 'abc' is as long as CHAR(3), so no blanks are added to it. The
  // doubled apostrophe is one character once stored.
  run(u"INSERT INTO \"T\" (\"I\", \"D\", \"N\", \"S\", \"C\", \"DT\", \"TS\", \"R\") VALUES(12345, "
      u"-1234567890.12, 12345678901234567890123456789012345678, 'O''Brien \u00e9', 'abc', "
      u"to_date('2020-01-02 03:04:05', 'YYYY-MM-DD HH24:MI:SS'), "
      u"to_timestamp('2020-01-02 03:04:05.250', 'YYYY-MM-DD HH24:MI:SS.FF3'), '1A2B')",
      OCI_COMMIT_ON_SUCCESS);
  // The columns not named here become NULL as well.
  run(u"INSERT INTO \"T\" (\"I\") VALUES(NULL)", OCI_COMMIT_ON_SUCCESS);
  EXPECT_EQ(engine->get_records_cnt(u"T", false), 2);

  ora_query_results rs(*engine, 0, u"SELECT * FROM \"T\"");
  ASSERT_EQ(rs.schema.size(), 8u);
  // A NUMBER's precision and scale choose its type: (5,0) fits an integer, (12,2) needs a decimal,
  // and one without either is read as a double. A double keeps about 17 digits, so the 38 digits
  // of N cannot come back exactly, and its value is not compared below.
  const VARTYPE types[] = {VT_I4, VT_DECIMAL, VT_R8, VT_BSTR, VT_BSTR, VT_DATE, VT_DATE, VT_BLOB};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(rs.schema[i]->vartype, types[i]) << i;
  EXPECT_EQ(rs.schema[1]->precision, 12);
  EXPECT_EQ(rs.schema[1]->scale, 2);
  EXPECT_EQ(rs.schema[7]->size, 16);

  ASSERT_FALSE(rs.is_eof());
  const udb_record& row = *rs.get_item();
  EXPECT_EQ(row[0]->get_i4(), 12345);
  EXPECT_EQ(row[1]->to_string(), "-1234567890.12");
  EXPECT_EQ(row[3]->get_bstr(), u"O'Brien \u00e9");
  EXPECT_EQ(row[4]->get_bstr(), u"abc");
  EXPECT_EQ(row[5]->get_systemtime().wSecond, 5);
  EXPECT_EQ(row[6]->get_systemtime().wMilliseconds, 250);
  EXPECT_EQ(row[7]->get_byte_array(), (std::vector<std::uint8_t>{0x1A, 0x2B}));
  ASSERT_FALSE(rs.is_eof());
  const udb_record& nulls = *rs.get_item();
  for (size_t i = 1; i < nulls.size(); ++i) EXPECT_TRUE(nulls[i]->is_empty()) << i;
  EXPECT_TRUE(rs.is_eof());
}

// A 38-digit NUMBER and the literals this module makes reach the database
// and read back unchanged.
TEST_F(ora_embedded_test, literals_round_trip) {
  run(u"CREATE TABLE \"L\" (\"N\" NUMBER(38,0), \"G\" RAW(16), \"T\" NVARCHAR2(100) )");
  const udb_field number(u"N", 0, ole_variant::from_string("12345678901234567890123456789012345678", VT_DECIMAL));
  // The GUID stands in the middle of other words and goes to a RAW(16) column, so it must be found
  // in the text and sent as its 16 bytes.
  const udb_field guid(u"G", 0, ole_variant(u"record guid {00112233-4455-6677-8899-AABBCCDDEEFF} end"));
  // The same GUID for a text column must stay text, and the apostrophe must survive the quoting.
  const udb_field text(u"T", 0, ole_variant(u"it's a guid {00112233-4455-6677-8899-AABBCCDDEEFF}"));
  const t_ftd raw(16, u"G", VT_BLOB, false, false, ole_variant(), u"");
  const t_ftd nvarchar(100, u"T", VT_BSTR, false, false, ole_variant(), u"");
  run(u"INSERT INTO \"L\" (\"N\", \"G\", \"T\") VALUES(" + to_oracle_str(&number, nullptr) + u", " +
          to_oracle_str(&guid, &raw) + u", " + to_oracle_str(&text, &nvarchar) + u")",
      OCI_COMMIT_ON_SUCCESS);
  ora_query_results rs(*engine, 0, u"SELECT \"N\", \"G\", \"T\" FROM \"L\"");
  ASSERT_FALSE(rs.is_eof());
  const udb_record& row = *rs.get_item();
  EXPECT_EQ(row[0]->to_string(), "12345678901234567890123456789012345678");
  // The first three groups of a GUID are stored low byte first: 00112233 becomes 33 22 11 00, 4455
  // becomes 55 44, 6677 becomes 77 66. The last eight bytes keep the order in which they are
  // written.
  EXPECT_EQ(row[1]->get_byte_array(), (std::vector<std::uint8_t>{0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88,
                                                                 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}));
  EXPECT_EQ(row[2]->get_bstr(), u"it's a guid {00112233-4455-6677-8899-AABBCCDDEEFF}");
}

// Each third character, from the first on, is outside ASCII, so counts of units and of UTF-8 bytes
// differ: text_of(3) has 3 units but 4 bytes.
std::u16string text_of(size_t units) {
  std::u16string text;
  for (size_t i = 0; i < units; ++i) text += i % 3 ? u'a' : u'\u00e9';
  return text;
}

// Writes one CLOB and one BLOB through locators selected FOR UPDATE.
void write_lobs(ora_engine& engine, const std::u16string& key, const std::u16string& clob, const std::string& blob) {
  ora_stmt select(engine);
  // Oracle lets a LOB be written only through a locator whose row is locked, hence FOR UPDATE; the
  // lock lasts until the commit at the end.
  select.prepare(u"SELECT \"C\", \"B\" FROM \"LOBS\" WHERE \"K\"=" + key + u" FOR UPDATE");
  const auto& oci = port::oci();
  OCILobLocator* locators[2] = {};
  sb2 indicator = 0;
  // The locators must be allocated and defined before the execute, which fetches the row straight
  // into them. Define positions count from 1, the array from 0.
  for (int i = 0; i < 2; ++i) {
    oci.OCIDescriptorAlloc(engine.envhp, reinterpret_cast<void**>(&locators[i]), OCI_DTYPE_LOB, 0, nullptr);
    OCIDefine* define = nullptr;
    engine.check_err(oci.OCIDefineByPos(select.handle, &define, engine.errhp, i + 1, &locators[i], -1,
                                        i == 0 ? SQLT_CLOB : SQLT_BLOB, &indicator, nullptr, nullptr, OCI_DEFAULT));
  }
  select.execute(1, OCI_DEFAULT);
  // An empty value needs no write: the row already holds the empty LOB its INSERT made.
  if (!clob.empty()) {
    // For a CLOB the amount counts characters while the buffer length counts bytes: 100000 units
    // go with 200000 bytes. For the BLOB below both are bytes.
    ub4 amount = static_cast<ub4>(clob.size());
    engine.check_err(oci.OCILobWrite(engine.svchp, engine.errhp, locators[0], &amount, 1,
                                     const_cast<char16_t*>(clob.data()), static_cast<ub4>(clob.size() * 2),
                                     OCI_ONE_PIECE, nullptr, nullptr, OCI_UTF16ID, SQLCS_IMPLICIT));
  }
  if (!blob.empty()) {
    ub4 amount = static_cast<ub4>(blob.size());
    engine.check_err(oci.OCILobWrite(engine.svchp, engine.errhp, locators[1], &amount, 1,
                                     const_cast<char*>(blob.data()), static_cast<ub4>(blob.size()), OCI_ONE_PIECE,
                                     nullptr, nullptr, 0, SQLCS_IMPLICIT));
  }
  engine.check_err(oci.OCITransCommit(engine.svchp, engine.errhp, OCI_DEFAULT));
  for (auto* locator : locators) oci.OCIDescriptorFree(locator, OCI_DTYPE_LOB);
}

TEST_F(ora_embedded_test, lobs_of_every_size_read_back) {
  run(u"CREATE TABLE \"LOBS\" (\"K\" NUMBER(5,0), \"C\" CLOB, \"B\" BLOB)");
  int key = 0;
  // Nothing, a single unit, and a value far longer than a VARCHAR2 can be.
  for (size_t size : {size_t{0}, size_t{1}, size_t{100000}}) {
    const std::u16string k = tk_utf8_to_ucs2(std::to_string(++key));
    run(u"INSERT INTO \"LOBS\" (\"K\", \"C\", \"B\") VALUES(" + k + u", EMPTY_CLOB(), EMPTY_BLOB())",
        OCI_COMMIT_ON_SUCCESS);
    std::string blob(size, '\0');
    // The cast keeps the low byte, so i = 20 gives 260 - 256 = 4. As 13 is odd, 256 bytes in a row
    // take all 256 values, zero included.
    for (size_t i = 0; i < size; ++i) blob[i] = static_cast<char>(i * 13);
    write_lobs(*engine, k, text_of(size), blob);

    ora_query_results rs(*engine, 0, u"SELECT \"C\", \"B\" FROM \"LOBS\" WHERE \"K\"=" + k);
    EXPECT_EQ(rs.schema[0]->vartype, VT_BSTR);
    EXPECT_EQ(rs.schema[1]->vartype, VT_BLOB);
    ASSERT_FALSE(rs.is_eof());
    const udb_record& row = *rs.get_item();
    EXPECT_EQ(row[0]->get_bstr(), text_of(size)) << size;
    const auto& bytes = row[1]->get_byte_array();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), blob) << size;
  }
}

// Values kept in temporary files go to their locators in pieces and arrive
// whole: bytes as they are, text (UTF-8 in its file) with characters of
// every width across the pieces' ends.
TEST_F(ora_embedded_test, spilled_values_arrive_whole_through_their_locators) {
  run(u"CREATE TABLE \"LOBS\" (\"K\" NUMBER(5,0), \"C\" CLOB, \"B\" BLOB)");
  ora_get_rowid insert(*engine);
  const std::u16string rowid =
      insert.do_insert(u"INSERT INTO \"LOBS\" (\"K\", \"C\", \"B\") VALUES(1, EMPTY_CLOB(), EMPTY_BLOB()");
  std::string text, blob;
  const char* const characters[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
  // One round of the four characters takes 1 + 2 + 3 + 4 = 10 bytes, so cuts at powers of two can
  // fall inside a character: 131072 leaves a remainder of 2, between the two bytes of the second
  // one.
  for (std::size_t i = 0; text.size() < 1'200'000; ++i) text += characters[i % 4];
  // The i / 256 term makes neighbouring blocks of 256 bytes differ: byte 256 is 1, where i * 13
  // alone would give 0 again.
  for (std::size_t i = 0; i < 1'100'000; ++i) blob += static_cast<char>(i * 13 + i / 256);
  auto text_file = std::make_shared<port::spill_file>();
  text_file->append(text.data(), text.size());
  auto blob_file = std::make_shared<port::spill_file>();
  blob_file->append(blob.data(), blob.size());
  udb_record record;
  record.push_back(std::make_unique<udb_field>(u"C", 0, ole_variant()));
  record.push_back(std::make_unique<udb_field>(u"B", 0, ole_variant()));
  // The fields are made empty and get their type together with the file; the text's file holds
  // UTF-8, although the field's type is VT_BSTR.
  record[0]->set_spilled(VT_BSTR, text_file);
  record[1]->set_spilled(VT_ARRAY_UI1, blob_file);
  {
    // The record has no field for K, so C is field 0 there but column 1 of the table. The block
    // destroys `lobs` before the table is read back.
    ora_lob_insert lobs(*engine, u"LOBS", {{1, 0, VT_BSTR, u"C"}, {2, 1, VT_BLOB, u"B"}});
    lobs.insert(rowid, record);
  }
  ora_query_results rs(*engine, 0, u"SELECT \"C\", \"B\" FROM \"LOBS\"");
  ASSERT_FALSE(rs.is_eof());
  const udb_record& row = *rs.get_item();
  // Compared inside EXPECT_TRUE, so a mismatch does not print more than a megabyte of text.
  EXPECT_TRUE(row[0]->get_bstr() == tk_utf8_to_ucs2(text));
  const auto& bytes = row[1]->get_byte_array();
  EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == blob);
}

}  // namespace
