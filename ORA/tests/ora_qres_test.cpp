// ora_query_results and its result columns over the recording OCI fake.
#include "ORA/ora_qres.h"

#include <gtest/gtest.h>

#include "ORA/ora_excep.h"
#include "ORA/tests/ora_fixture.h"
#include "TK/tk_utils.h"

namespace {

using port::fake_oci;
using port::fake_oci_column;

// Runs selects through ora_query_results and compares the schema and rows it produces with the
// answers scripted in the fake. A test registers its query first, because the constructor taking a
// number prepares and executes the statement at once and derives the schema from the described
// columns. Rows are then read with is_eof and get_item, one fetch at a time, and LOB contents are
// pulled in while the row is built. The results borrow the fixture's engine, so they must be gone
// before it is, and their handles and descriptors must be freed by then.
class ora_query_results_test : public ora_fake_test {};

TEST_F(ora_query_results_test, number_columns_refine_their_value_type) {
  // After name and type a column lists its size, precision, scale and whether it allows null, so
  // the last flag is the opposite of b_not_null in the schema.
  fake_oci::on_query("select * from N", {{{"A", SQLT_NUM, 22, 5, 0, true},
                                          {"B", SQLT_NUM, 22, 12, 2, false},
                                          {"C", SQLT_NUM, 22, 0, -127, true},
                                          {"F", SQLT_NUM, 22, 126, -127, true},
                                          {"D", SQLT_IBDOUBLE, 8, 0, 0, true}},
                                         {{"12345", "-1234567890.12", "1.5", "2", "0.25"}}});
  ora_query_results rs(*engine, 0, u"select * from N");
  ASSERT_EQ(rs.schema.size(), 5u);
  // Five digits without a scale make an integer and 12,2 an exact decimal. A scale of -127 is how
  // Oracle describes a NUMBER without precision or a FLOAT, whose 126 counts binary digits, so
  // both are read as doubles.
  const VARTYPE types[] = {VT_I4, VT_DECIMAL, VT_R8, VT_R8, VT_R8};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(rs.schema[i]->vartype, types[i]) << i;
    // Numeric columns report size 0, although the fake describes them with 22 or 8 bytes.
    EXPECT_EQ(rs.schema[i]->size, 0) << i;
  }
  EXPECT_EQ(rs.schema[1]->precision, 12);
  EXPECT_EQ(rs.schema[1]->scale, 2);
  EXPECT_TRUE(rs.schema[1]->b_not_null);
  EXPECT_FALSE(rs.schema[0]->b_not_null);
  ASSERT_FALSE(rs.is_eof());
  udb_record* row = rs.get_item();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ((*row)[0]->get_i4(), 12345);
  // The text must match digit for digit, which shows that the decimal does not pass through a
  // double.
  EXPECT_EQ((*row)[1]->to_string(), "-1234567890.12");
  EXPECT_EQ((*row)[2]->get_r8(), 1.5);
  EXPECT_EQ((*row)[4]->get_r8(), 0.25);
  EXPECT_TRUE(rs.is_eof());
}

TEST_F(ora_query_results_test, text_columns_and_nulls) {
  fake_oci::on_query("select * from S",
                     {{{"V", SQLT_CHR, 30}, {"C", SQLT_AFC, 1}}, {{"na\xC3\xAFve", "Y"}, {std::nullopt, "N"}}});
  ora_query_results rs(*engine, 2, u"select * from S");
  EXPECT_EQ(rs.schema[0]->vartype, VT_BSTR);
  EXPECT_EQ(rs.schema[0]->size, 30);
  EXPECT_EQ(rs.schema[1]->size, 1);
  ASSERT_FALSE(rs.is_eof());
  udb_record* row = rs.get_item();
  // The two UTF-8 bytes C3 AF of the scripted value arrive as the single UTF-16 unit U+00EF.
  EXPECT_EQ((*row)[0]->get_bstr(), u"na\u00efve");
  EXPECT_EQ((*row)[0]->name, u"V");
  ASSERT_FALSE(rs.is_eof());
  row = rs.get_item();
  // A null is an empty variant, not an empty text, and it must replace the value that the row
  // before had in this column.
  EXPECT_TRUE((*row)[0]->is_empty());
  EXPECT_EQ((*row)[1]->get_bstr(), u"N");
  EXPECT_TRUE(rs.is_eof());
}

TEST_F(ora_query_results_test, dates_read_through_timestamp_descriptors) {
  fake_oci::on_query("select * from D", {{{"D", SQLT_DAT}, {"T", SQLT_TIMESTAMP}},
                                         {{"2020-01-02 03:04:05", "1999-12-31 23:59:58.123456789"}}});
  ora_query_results rs(*engine, 0, u"select * from D");
  EXPECT_EQ(rs.schema[0]->vartype, VT_DATE);
  EXPECT_FALSE(rs.schema[0]->is_timestamp);  // a DATE
  EXPECT_TRUE(rs.schema[1]->is_timestamp);
  // DATE columns are fetched as timestamps too, so one way of reading serves both. The
  // is_timestamp flag in the schema is then all that still tells them apart.
  for (const auto& c : fake_oci::calls_of("OCIDefineByPos")) EXPECT_EQ(c.kind, SQLT_TIMESTAMP);
  ASSERT_FALSE(rs.is_eof());
  udb_record* row = rs.get_item();
  const SYSTEMTIME& d = (*row)[0]->get_systemtime();
  EXPECT_EQ(d.wYear, 2020);
  EXPECT_EQ(d.wSecond, 5);
  EXPECT_EQ(d.wMilliseconds, 0);
  // SYSTEMTIME stops at milliseconds, so of the fraction .123456789 just 123 is left.
  EXPECT_EQ((*row)[1]->get_systemtime().wMilliseconds, 123);
}

TEST_F(ora_query_results_test, types_read_as_text) {
  fake_oci::on_query("select * from L", {{{"L", SQLT_LNG}, {"I", SQLT_INTERVAL_DS}, {"R", SQLT_RDD}, {"LR", SQLT_LBI}},
                                         {{"long text", "+01 02:03:04", "AAAR3sAAEAAAACXAAA", "1A2B"}}});
  ora_query_results rs(*engine, 0, u"select * from L");
  // These types come without a size in the description, so the column picks its own buffer: a
  // million for LONG, 64 for an interval and 255 for a row id. Longer values would not fit these
  // figures.
  EXPECT_EQ(rs.columns()[0]->size, 1000000);
  EXPECT_EQ(rs.columns()[1]->size, 64);
  EXPECT_EQ(rs.columns()[2]->size, 255);
  EXPECT_EQ(rs.schema[3]->vartype, VT_BLOB);
  ASSERT_FALSE(rs.is_eof());
  udb_record* row = rs.get_item();
  EXPECT_EQ((*row)[0]->get_bstr(), u"long text");
  EXPECT_EQ((*row)[1]->get_bstr(), u"+01 02:03:04");
  // The LONG RAW value is scripted as the four characters 1A2B and comes out as two bytes, so its
  // hex digits are decoded in pairs.
  EXPECT_EQ((*row)[3]->get_byte_array(), (std::vector<std::uint8_t>{0x1A, 0x2B}));
}

TEST_F(ora_query_results_test, raw_keeps_the_length_fetched) {
  fake_oci::on_query("select R from B", {{{"R", SQLT_BIN, 16}}, {{std::string("\x01\x02\x03", 3)}}});
  ora_query_results rs(*engine, 0, u"select R from B");
  EXPECT_EQ(rs.schema[0]->vartype, VT_BLOB);
  EXPECT_EQ(rs.schema[0]->size, 16);
  udb_record* row = rs.get_item();
  ASSERT_NE(row, nullptr);
  // The schema reports the declared 16 bytes, but the value has the three that were fetched,
  // without padding.
  EXPECT_EQ((*row)[0]->get_byte_array(), (std::vector<std::uint8_t>{1, 2, 3}));
}

// BINARY_FLOAT/DOUBLE and BFILE used to read back as NOT NULL text columns,
// whatever the column allowed.
TEST_F(ora_query_results_test, unsupported_types_keep_their_nullability) {
  fake_oci::on_query("select * from U",
                     {{{"F", SQLT_BFILEE, 530, 0, 0, true}, {"X", 999, 0, 0, 0, false}}, {{"file", "x"}}});
  ora_query_results rs(*engine, 0, u"select * from U");
  EXPECT_EQ(rs.schema[0]->vartype, VT_BSTR);
  // The size is the length of the placeholder text checked below, 18 characters, and not the 530
  // from the description.
  EXPECT_EQ(rs.schema[0]->size, 18);
  EXPECT_FALSE(rs.schema[0]->b_not_null);
  EXPECT_TRUE(rs.schema[1]->b_not_null);
  udb_record* row = rs.get_item();
  // The scripted content is never shown; the placeholder stands in for it so that the other
  // columns can still be read.
  EXPECT_EQ((*row)[0]->get_bstr(), u"<unsupported type>");
}

// Builds a text of exactly the given number of UTF-16 units that mixes one-byte and two-byte
// characters. No unit takes more than two bytes here, so twice as many bytes are enough, and the
// surplus is cut. For 3 units the loop stops at éaaé, six bytes, and the cut leaves éaa. There are
// no surrogate pairs that the cut could split.
std::string utf8_text_of(size_t units) {
  std::string text;
  for (size_t i = 0; text.size() < units * 2; ++i) text += i % 3 ? "a" : "\xC3\xA9";
  return tk_ucs2_to_utf8(tk_utf8_to_ucs2(text).substr(0, units));
}

TEST_F(ora_query_results_test, lobs_are_read_in_pieces_until_empty) {
  const std::string clob = utf8_text_of(100000);
  std::string blob(100000, '\0');
  // The multiplication runs through every byte value, zero included, so a read that treats the
  // data as a terminated string would come out short.
  for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>(i * 7);
  fake_oci::on_query("select C, B from T",
                     {{{"C", SQLT_CLOB}, {"B", SQLT_BLOB}}, {{clob, blob}, {"", ""}, {"\xE2\x82\xAC", "x"}}});
  ora_query_results rs(*engine, 0, u"select C, B from T");
  EXPECT_EQ(rs.schema[0]->vartype, VT_BSTR);
  EXPECT_EQ(rs.schema[1]->vartype, VT_BLOB);
  ASSERT_FALSE(rs.is_eof());
  // Calls are cleared after is_eof has fetched the row, and the offsets below still start at 1:
  // the LOBs are read by get_item.
  fake_oci::clear_calls();
  udb_record* row = rs.get_item();
  EXPECT_EQ((*row)[0]->get_bstr(), tk_utf8_to_ucs2(clob));
  const auto& bytes = (*row)[1]->get_byte_array();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), blob);
  std::vector<ub4> clob_offsets, blob_offsets;
  for (const auto& c : fake_oci::calls_of("OCILobRead"))
    (c.kind == OCI_UTF16ID ? clob_offsets : blob_offsets).push_back(c.count);
  // Offsets are 1-based and count characters for a CLOB and bytes for a BLOB. A piece is 16384
  // characters or 32768 bytes, the same amount of memory. The last piece starts at 98305 and holds
  // 1696, and one more read at 100001 finds nothing, which ends the loop.
  EXPECT_EQ(clob_offsets, (std::vector<ub4>{1, 16385, 32769, 49153, 65537, 81921, 98305, 100001}));
  EXPECT_EQ(blob_offsets, (std::vector<ub4>{1, 32769, 65537, 98305, 100001}));

  ASSERT_FALSE(rs.is_eof());
  row = rs.get_item();
  EXPECT_EQ((*row)[0]->get_bstr(), u"");
  EXPECT_EQ((*row)[1]->get_byte_array().size(), 0u);
  ASSERT_FALSE(rs.is_eof());
  row = rs.get_item();
  // This short value follows a long one and an empty one, so leftovers of an earlier row in the
  // buffer would show up here.
  EXPECT_EQ((*row)[0]->get_bstr(), u"\u20ac");
}

TEST_F(ora_query_results_test, each_select_is_prepared_twice_and_executed_without_fetching) {
  fake_oci::on_query("select A from T", {{{"A", SQLT_CHR, 5}}, {{"1"}, {"2"}}});
  ora_query_results rs(*engine, 1, u"select A from T");
  EXPECT_EQ(fake_oci::calls_of("OCIStmtPrepare").size(), 2u);
  for (const auto& c : fake_oci::calls_of("OCIStmtExecute")) {
    // A count of 0 executes the select without delivering a row, so the output buffers can be set
    // up from the described columns before the first fetch.
    EXPECT_EQ(c.count, 0u);
    EXPECT_EQ(c.mode, OCI_DEFAULT);
  }
  EXPECT_TRUE(fake_oci::calls_of("OCIStmtFetch").empty());
  // get_item without is_eof still gives the next row, then null at the end.
  EXPECT_EQ((*rs.get_item())[0]->get_bstr(), u"1");
  EXPECT_EQ((*rs.get_item())[0]->get_bstr(), u"2");
  EXPECT_EQ(rs.get_item(), nullptr);
  for (const auto& c : fake_oci::calls_of("OCIStmtFetch")) {
    // Rows come singly and forward, and this also holds for the fetch that discovers the end.
    EXPECT_EQ(c.count, 1u);
    EXPECT_EQ(c.kind, OCI_FETCH_NEXT);
  }
}

TEST_F(ora_query_results_test, takes_no_rows) {
  fake_oci::on_query("select A from T", {{{"A", SQLT_CHR, 5}}, {}});
  ora_query_results rs(*engine, 0, u"select A from T");
  udb_record record;
  // Results of a query are read-only. The refused append must leave the object usable, as the
  // is_eof after it shows.
  EXPECT_THROW(rs.append_record(record), tk_mail_assertion);
  EXPECT_TRUE(rs.is_eof());
}

class ora_table_like : public ora_query_results {
 public:
  // This base constructor just takes the name and the query. Nothing is executed until initialize
  // is called, unlike with the constructor that takes a number.
  explicit ora_table_like(ora_engine& engine) : ora_query_results(engine, u"T", u"select A from T") {}
};

TEST_F(ora_query_results_test, initialize_twice_and_reading_before_execution_are_internal_errors) {
  fake_oci::on_query("select A from T", {{{"A", SQLT_CHR, 5}}, {{"1"}}});
  ora_table_like table(*engine);
  // The order matters: reading has to fail before initialize, the first initialize has to succeed,
  // and a second one has to be refused instead of replacing the statement in use.
  EXPECT_THROW(table.is_eof(), tk_mail_assertion);
  table.initialize(0, u"select A from T");
  EXPECT_EQ(table.name, u"T");
  EXPECT_THROW(table.initialize(0, u"select A from T"), tk_mail_assertion);
}

TEST_F(ora_query_results_test, oracle_error_of_the_query_reaches_the_caller) {
  fake_oci::fail_statement("select * from MISSING", 942, "ORA-00942: table or view does not exist");
  EXPECT_THROW(ora_query_results(*engine, 0, u"select * from MISSING"), ora_exception);
  // The destructor does not run for an object whose constructor threw, so the statement handle has
  // to be released by the constructor's own cleanup.
  EXPECT_EQ(fake_oci::live_objects(), 4);
}

TEST_F(ora_query_results_test, everything_it_allocated_is_freed) {
  // A LOB and a timestamp need descriptors besides the statement handle, and one row is read so
  // that they have been used before the scope ends.
  fake_oci::on_query("select * from T",
                     {{{"C", SQLT_CLOB}, {"D", SQLT_TIMESTAMP}, {"N", SQLT_NUM}}, {{"x", "2020-01-01 00:00:00", "1"}}});
  {
    ora_query_results rs(*engine, 0, u"select * from T");
    ASSERT_FALSE(rs.is_eof());
    rs.get_item();
  }
  EXPECT_EQ(fake_oci::live_objects(), 4);
  EXPECT_EQ(fake_oci::stale_calls(), 0);
}

}  // namespace
