// An INSERT with placeholders, prepared once and executed row after row with
// the values bound in their own types: each value is stored as the literal
// of the same value would store it, NULL indicators give NULL, binding a
// placeholder again replaces its value, and a placeholder left unbound is
// an error that stores nothing.
#include "engine/tests/oci_client.h"
#include "port/ole/date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "port/ole/oracle_number.h"

namespace engine_test {
namespace {

// One value bound to a placeholder: its OCI type and bytes.
struct bound {
  // Text is the default type because a NULL needs none of its own: null_value() is bound as
  // SQLT_CHR even to a NUMBER column.
  ub2 type = SQLT_CHR;
  std::string bytes;  // the buffer as OCI reads it
  // execute() turns this into the indicator -1; bytes then stay empty. An empty text is a separate
  // case, with no bytes but an indicator of 0.
  bool null = false;
};

// Text goes over as UTF-16, so the buffer holds two bytes for each unit: "it's" is 4 units and 8
// bytes. The length is passed explicitly, so a NUL inside the text does not end it.
bound text(const std::string& utf8) {
  std::u16string units = wide(utf8);
  return {SQLT_CHR, std::string(reinterpret_cast<const char*>(units.data()), units.size() * 2)};
}

// Copies the value's own memory, so the C++ type decides the length OCI is told: std::int64_t
// binds 8 bytes and std::int32_t binds 4 under the same SQLT_INT. Choose T deliberately, since a
// bare int literal would take the size of int.
template <class T>
bound scalar(ub2 type, T value) {
  return {type, std::string(reinterpret_cast<const char*>(&value), sizeof value)};
}

bound null_value() { return {SQLT_CHR, {}, true}; }

// A number in Oracle's internal form: SQLT_VNU puts its length first.
bound internal_number(ub2 type, const std::string& text) {
  unsigned char bytes[oracle_number::max_bytes];
  const auto value = oracle_number::parse(text);
  // An EXPECT and not an ASSERT, because gtest's fatal assertions return without a value and so
  // cannot stand in a function that returns one.
  EXPECT_TRUE(value.ok()) << text;
  const std::size_t size = oracle_number::to_bytes(value.value, bytes);
  std::string out(reinterpret_cast<const char*>(bytes), size);
  // The length byte counts the bytes after it and not itself. The number 1 is C1 02 as SQLT_NUM
  // and 02 C1 02 as SQLT_VNU.
  if (type == SQLT_VNU) out.insert(out.begin(), static_cast<char>(size));
  return {type, out};
}

// Gives each test its own database and one statement handle. A test calls prepare() once and
// execute() for each row; the texts and indicators whose addresses OCI is given are members, so
// they live as long as the handle is used.
class binds : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(c.connect(new_database_path("binds")), OCI_SUCCESS) << c.error_text();
    // The handle is allocated from the client's environment, so this has to follow the connect.
    OCIHandleAlloc(c.env(), reinterpret_cast<void**>(&stmt), OCI_HTYPE_STMT, 0, nullptr);
  }
  // gtest runs this before the fixture's members are destroyed, so the statement is freed while
  // the client it came from still exists.
  void TearDown() override { OCIHandleFree(stmt, OCI_HTYPE_STMT); }

  // The statement text is kept in a member because OCI refers to the caller's buffer for as long
  // as the statement is in use; a local string would be gone before execute(). The length is given
  // in bytes, hence twice the number of UTF-16 units.
  sword prepare(const std::string& sql) {
    sql_text = wide(sql);
    return c.check(OCIStmtPrepare(stmt, c.err(), reinterpret_cast<const OraText*>(sql_text.c_str()),
                                  static_cast<ub4>(sql_text.size() * 2), OCI_NTV_SYNTAX, OCI_DEFAULT));
  }
  // Binds `values` to positions 1..n (their buffers must outlive the
  // execution) and executes with commit on success.
  sword execute(std::vector<bound>& values) {
    // Sized before the loop, since OCI is handed the address of each element and reads it at
    // execution. Growing the vector while binding could move the elements already bound.
    indicators.assign(values.size(), 0);
    // From the second row on the size is unchanged, so the handles of the row before are passed in
    // again and each bind replaces the value at its position.
    handles.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      // With -1 OCI takes the value as NULL and disregards the buffer; 0 means the buffer holds
      // the value.
      indicators[i] = values[i].null ? -1 : 0;
      sword s = c.check(OCIBindByPos(stmt, &handles[i], c.err(), static_cast<ub4>(i + 1), values[i].bytes.data(),
                                     static_cast<sb4>(values[i].bytes.size()), values[i].type, &indicators[i], nullptr,
                                     nullptr, 0, nullptr, OCI_DEFAULT));
      // A refused bind ends the row here, so a statement with some placeholders still holding the
      // previous row's values is not executed. The caller sees one status for either step.
      if (s != OCI_SUCCESS) return s;
    }
    // One iteration stores one row. The commit belongs to a successful execution, so a refused row
    // needs no rollback by the test.
    return c.check(OCIStmtExecute(c.svc(), stmt, c.err(), 1, 0, nullptr, nullptr, OCI_COMMIT_ON_SUCCESS));
  }

  // Creates `table` with a key and a column of `type`, stores `literal` in
  // row 1 and `value` bound through `expression` in row 2, and expects both
  // rows to read back alike.
  void expect_bound_as_literal(const std::string& table, const std::string& type, const std::string& literal,
                               const std::string& expression, bound value) {
    // A fatal assertion leaves just this helper, not the test that called it, so a loop over cases
    // goes on with the next one.
    ASSERT_EQ(c.exec("CREATE TABLE " + table + " (\"K\" NUMBER(1), \"V\" " + type + ")"), OCI_SUCCESS)
        << c.error_text();
    ASSERT_TRUE(c.insert("INSERT INTO " + table + " (\"K\", \"V\") VALUES(1, " + literal + ") RETURNING ROWID INTO :1"))
        << c.error_text();
    ASSERT_EQ(prepare("INSERT INTO " + table + " (\"K\", \"V\") VALUES(2, " + expression + ")"), OCI_SUCCESS);
    // The value moves into a vector that lives until the helper returns, which keeps its buffer in
    // place through the execution.
    std::vector<bound> values = {std::move(value)};
    ASSERT_EQ(execute(values), OCI_SUCCESS) << c.error_text();
    // Ordering by the key puts the literal's row at index 0 and the bound one at index 1.
    const std::vector<row> rows = c.query("SELECT \"V\" FROM " + table + " ORDER BY \"K\"");
    ASSERT_EQ(rows.size(), 2u);
    // The rows are compared with each other and not with the literal's spelling, so whatever the
    // column does to a value, such as rounding or padding, has to happen alike on both paths. Two
    // NULLs count as equal.
    EXPECT_EQ(rows[1], rows[0]);
  }

  // Declared first and therefore destroyed last, after the buffers and handles below it.
  oci_client c;
  OCIStmt* stmt = nullptr;
  std::u16string sql_text;
  std::vector<sb2> indicators;
  // One handle for each value of the latest execute(). A placeholder a test binds by itself, such
  // as a RETURNING target, is not in here.
  std::vector<OCIBind*> handles;
};

TEST_F(binds, a_bound_value_is_stored_as_its_literal_is) {
  struct case_ {
    const char* type;
    const char* literal;
    const char* expression;  // of placeholder :1
    bound value;
  };
  // Where the placeholder stands inside a conversion, the text is bound as it is and the engine
  // converts it; a bare :1 leaves the conversion to the column. The text with a NUL is built with
  // an explicit length of 3, as a plain C string would end after the A. The last row binds an
  // empty text with indicator 0 and expects what '' gives.
  const std::vector<case_> cases = {
      {"VARCHAR2(20)", "'it''s'", ":1", text("it's")},
      {"VARCHAR2(20)", "'A' || CHR(0) || 'B'", ":1", text(std::string("A\0B", 3))},
      {"NVARCHAR2(10)", "N'\xE4\xB8\xAD\xE6\x96\x87'", ":1", text("\xE4\xB8\xAD\xE6\x96\x87")},
      {"VARCHAR2(20)", "12.50", "TO_NUMBER(:1)", text("12.50")},
      {"NUMBER(12,2)", "-1234.5", "TO_NUMBER(:1)", text("-1234.5")},
      {"NUMBER", "1.5E+20", "TO_NUMBER(:1)", text("1.5E+20")},
      {"NUMBER", "12345678901234567890123456789012345678", "TO_NUMBER(:1)",
       text("12345678901234567890123456789012345678")},
      {"NUMBER", "-0", "TO_NUMBER(:1)", text("-0")},
      {"NUMBER(19)", "-9223372036854775808", ":1", scalar<std::int64_t>(SQLT_INT, INT64_MIN)},
      {"NUMBER(5)", "42", ":1", scalar<std::int32_t>(SQLT_INT, 42)},
      {"BINARY_DOUBLE", "1.5E+300d", ":1", scalar<double>(SQLT_BDOUBLE, 1.5e300)},
      {"BINARY_DOUBLE", "-BINARY_DOUBLE_INFINITY", ":1", scalar<double>(SQLT_BDOUBLE, -HUGE_VAL)},
      {"BINARY_FLOAT", "0.1f", ":1", scalar<float>(SQLT_BFLOAT, 0.1f)},
      {"DATE", "to_date('2021-03-04 05:06:07', 'YYYY-MM-DD HH24:MI:SS')", "to_date(:1, 'YYYY-MM-DD HH24:MI:SS')",
       text("2021-03-04 05:06:07")},
      {"TIMESTAMP(9)", "TO_TIMESTAMP('1999-12-31 23:59:58.123456789', 'YYYY-MM-DD HH24:MI:SS.FF9')",
       "TO_TIMESTAMP(:1, 'YYYY-MM-DD HH24:MI:SS.FF9')", text("1999-12-31 23:59:58.123456789")},
      {"TIMESTAMP(6) WITH TIME ZONE",
       "TO_TIMESTAMP_TZ('2007-10-03 13:54:22.000000000 -06:00', 'YYYY-MM-DD HH24:MI:SS.FF9 TZH:TZM')",
       "TO_TIMESTAMP_TZ(:1, 'YYYY-MM-DD HH24:MI:SS.FF9 TZH:TZM')", text("2007-10-03 13:54:22.000000000 -06:00")},
      {"INTERVAL YEAR(2) TO MONTH", "TO_YMINTERVAL('+01-02')", "TO_YMINTERVAL(:1)", text("+01-02")},
      {"INTERVAL DAY(2) TO SECOND(6)", "TO_DSINTERVAL('+03 04:05:06.789000')", "TO_DSINTERVAL(:1)",
       text("+03 04:05:06.789000")},
      {"XMLTYPE", "XMLTYPE(TO_CLOB('<a>') || TO_CLOB('</a>'))", "XMLTYPE(:1)", text("<a></a>")},
      {"RAW(4)", "'0A0B'", ":1", text("0A0B")},
      {"RAW(4)", "HEXTORAW('0A0B')", ":1", {SQLT_BIN, "\x0A\x0B"}},
      {"VARCHAR2(5)", "NULL", ":1", null_value()},
      {"NUMBER", "NULL", "TO_NUMBER(:1)", null_value()},
      {"VARCHAR2(5)", "''", ":1", text("")},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const case_& k = cases[i];
    SCOPED_TRACE(std::string(k.type) + " " + k.literal);
    // Each case needs a table name of its own, "T0", "T1" and so on, because the tables of earlier
    // cases stay in the same database.
    expect_bound_as_literal("\"T" + std::to_string(i) + "\"", k.type, k.literal, k.expression, k.value);
  }
}

TEST_F(binds, a_number_bound_in_its_internal_form_is_stored_as_its_literal_is) {
  // The cases take 37 of these nines with substr(1) and add one digit of their own, which makes 38
  // digits again with the decimal point in a different place.
  const std::string nines(38, '9');
  struct case_ {
    const char* type;
    std::string literal;
    ub2 bind_type;
  };
  // Besides the limits of digits and exponent, the table holds values lying halfway between two
  // the column can keep: 12350 in NUMBER(5,-2) is between 12300 and 12400, and -0.005 in
  // NUMBER(7,2) is between -0.01 and 0. A bound number has to be rounded in the same direction as
  // the literal.
  const std::vector<case_> cases = {
      {"NUMBER", "12345678901234567890123456789012345678", SQLT_VNU},
      {"NUMBER", "-0.12345678901234567890123456789012345678", SQLT_VNU},
      {"NUMBER", "-1234567890123456789012345678901234567.8", SQLT_VNU},
      {"NUMBER", "-" + nines.substr(1) + ".9", SQLT_VNU},
      {"NUMBER", "1e-130", SQLT_VNU},
      {"NUMBER", "-9." + nines.substr(1) + "e125", SQLT_VNU},
      {"NUMBER", "9." + nines.substr(1) + "e125", SQLT_NUM},
      {"NUMBER", "0", SQLT_NUM},
      {"NUMBER", "-1.5", SQLT_NUM},
      {"NUMBER(5,-2)", "12350", SQLT_VNU},
      {"NUMBER(5,-2)", "-12350", SQLT_VNU},
      {"NUMBER(7,2)", "-0.005", SQLT_VNU},
      {"FLOAT(10)", "0.123456", SQLT_VNU},
      {"VARCHAR2(10)", "0.5", SQLT_VNU},
      {"BINARY_DOUBLE", "0.1", SQLT_VNU},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const case_& k = cases[i];
    SCOPED_TRACE(std::string(k.type) + " " + k.literal);
    // The same text serves both paths: it is written into the SQL as the literal and encoded by
    // internal_number() for the bind.
    expect_bound_as_literal("\"T" + std::to_string(i) + "\"", k.type, k.literal, ":1",
                            internal_number(k.bind_type, k.literal));
  }
  // A value beyond the column's precision, bytes that are no number, a
  // length byte beyond the buffer: the row is refused.
  c.exec("CREATE TABLE \"BAD\" (\"V\" NUMBER(5,-2))");
  ASSERT_EQ(prepare("INSERT INTO \"BAD\" (\"V\") VALUES(:1)"), OCI_SUCCESS);
  struct refusal {
    bound value;
    sb4 code;
  };
  // NUMBER(5,-2) keeps five digits counted in hundreds, so 9999900 is its largest value. 9999950
  // is 99999.5 hundreds, which rounds up to 100000, a sixth digit, and gives 1438. The last entry
  // announces five bytes where two follow; that is an error of the buffer, 3115, and not of the
  // number, 1722.
  std::vector<refusal> refusals = {
      {internal_number(SQLT_VNU, "9999950"), 1438},
      {{SQLT_NUM, "\xFF\x65"}, 1722},
      {{SQLT_VNU, std::string("\x02\xC1\x00", 3)}, 1722},
      {{SQLT_VNU, "\x05\xC1\x02"}, 3115},
  };
  for (auto& r : refusals) {
    std::vector<bound> values = {r.value};
    // The statement is not prepared again between refusals, so each entry also shows that it can
    // still be executed after the failure before it.
    EXPECT_EQ(execute(values), OCI_ERROR);
    EXPECT_EQ(c.error_code(), r.code);
  }
  EXPECT_EQ(c.query("SELECT COUNT(*) FROM \"BAD\""), (std::vector<row>{{"0"}}));
}

// A NUMBER holds 20 base-100 digits: a value of 39 or 40 digits bound in
// its internal form (as the writer binds a dump's value) or written as a
// literal (as a traced run writes it) is stored and read back digit for
// digit.
TEST_F(binds, numbers_of_39_and_40_digits_were_cut_to_38) {
  c.exec("CREATE TABLE \"W\" (\"ID\" NUMBER(5), \"V\" NUMBER)");
  ASSERT_EQ(prepare("INSERT INTO \"W\" (\"ID\", \"V\") VALUES(:1, :2)"), OCI_SUCCESS);
  // The first text has 4 + 36 = 40 digits and the second 30 + 9 = 39. Paired off from the decimal
  // point they take 2 + 18 and 15 + 5 base-100 digits, so each fills exactly 20.
  const std::vector<std::string> texts = {"1421.651162790697674418604651162790697674",
                                          "-123456789012345678901234567890.123456789"};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const auto value = oracle_number::parse_stored(texts[i]);
    // Without the check on is_wide() a value already cut while parsing could go on to the bind,
    // and the test would no longer be about wide numbers.
    ASSERT_TRUE(value.ok() && value.value.is_wide()) << texts[i];
    unsigned char bytes[oracle_number::max_bytes];
    const std::size_t size = oracle_number::to_bytes(value.value, bytes);
    // The length byte is put in front by hand because internal_number() reads its text with
    // parse(), while these values come from parse_stored().
    std::vector<bound> values = {
        scalar<std::int64_t>(SQLT_INT, static_cast<std::int64_t>(i + 1)),
        {SQLT_VNU, std::string(1, static_cast<char>(size)) + std::string(reinterpret_cast<const char*>(bytes), size)}};
    ASSERT_EQ(execute(values), OCI_SUCCESS) << c.error_text();
  }
  // Row 3 repeats the first text as a literal, so it must read back the same as row 1, which was
  // bound.
  c.exec("INSERT INTO \"W\" (\"ID\", \"V\") VALUES(3, " + texts[0] + ")");
  EXPECT_EQ(c.query("SELECT \"V\" FROM \"W\" ORDER BY \"ID\""), (std::vector<row>{{texts[0]}, {texts[1]}, {texts[0]}}));
}

TEST_F(binds, one_prepared_statement_takes_row_after_row_and_returns_each_rowid) {
  c.exec("CREATE TABLE \"T\" (\"ID\" NUMBER(5) NOT NULL, \"NAME\" VARCHAR2(10), \"C\" CLOB)");
  ASSERT_EQ(prepare("INSERT /*+ APPEND */ INTO \"T\" (\"ID\", \"NAME\", \"C\") VALUES(:1, :2, EMPTY_CLOB())"
                    " RETURNING ROWID INTO :3"),
            OCI_SUCCESS);
  // Room for 32 UTF-16 units; the 18 characters of a rowid and their terminator take 38 bytes.
  char rowid[64] = {};
  ub2 rowid_length = 0;
  OCIBind* rowid_bind = nullptr;
  // Bound once, ahead of the loop. execute() binds positions 1 and 2 alone, so this output buffer
  // stays attached and is overwritten by each row.
  ASSERT_EQ(c.check(OCIBindByPos(stmt, &rowid_bind, c.err(), 3, rowid, sizeof rowid, SQLT_STR, nullptr, &rowid_length,
                                 nullptr, 0, nullptr, OCI_DEFAULT)),
            OCI_SUCCESS);
  std::vector<std::string> rowids;
  for (int id = 1; id <= 3; ++id) {
    std::vector<bound> values = {scalar<std::int64_t>(SQLT_INT, id),
                                 id == 2 ? null_value() : text("n" + std::to_string(id))};
    ASSERT_EQ(execute(values), OCI_SUCCESS) << c.error_text();
    // The length comes back in bytes, 36 for a rowid, and is halved to count UTF-16 units. The
    // text is copied out at once because the next execution reuses the buffer.
    rowids.push_back(narrow(std::u16string(reinterpret_cast<const char16_t*>(rowid), rowid_length / 2)));
    EXPECT_EQ(rowids.back().size(), 18u);
  }
  EXPECT_EQ(handles.size(), 2u);
  const std::vector<row> rows = c.query("SELECT \"ID\", \"NAME\", LENGTH(\"C\") FROM \"T\" ORDER BY \"ID\"");
  ASSERT_EQ(rows.size(), 3u);
  // EMPTY_CLOB() stores a LOB of length 0, which is not NULL; a NULL would have no length.
  EXPECT_EQ(rows[0], (row{"1", "n1", "0"}));
  EXPECT_EQ(rows[1], (row{"2", std::nullopt, "0"}));
  EXPECT_EQ(rows[2], (row{"3", "n3", "0"}));
  EXPECT_NE(rowids[0], rowids[1]);
  // Looking a row up by the rowid returned for it proves that the rowid names that very row, not
  // merely that the rowids differ.
  const std::vector<row> second = c.query("SELECT \"NAME\" FROM \"T\" WHERE ROWID = '" + rowids[2] + "'");
  EXPECT_EQ(second, (std::vector<row>{{"n3"}}));

  // A NULL into a NOT NULL column, a value that does not fit: only that row fails.
  std::vector<bound> bad = {null_value(), text("x")};
  EXPECT_EQ(execute(bad), OCI_ERROR);
  EXPECT_EQ(c.error_code(), 1400);
  // The name has 12 characters and the column takes 10.
  std::vector<bound> long_name = {scalar<std::int64_t>(SQLT_INT, 9), text("far too long")};
  EXPECT_EQ(execute(long_name), OCI_ERROR);
  EXPECT_EQ(c.error_code(), 12899);
  EXPECT_EQ(c.query("SELECT COUNT(*) FROM \"T\""), (std::vector<row>{{"3"}}));
}

// The cells of one row are written over those of the row before: a shorter
// text, a NULL, a row that failed half-way or non-ASCII text after ASCII
// leaves nothing of the earlier value behind (CHAR pads to its bytes).
TEST_F(binds, each_row_stores_only_its_own_values) {
  c.exec(
      "CREATE TABLE \"T\" (\"ID\" NUMBER(5) NOT NULL, \"FIXED\" CHAR(6), \"NAME\" VARCHAR2(30),"
      " \"NAT\" NVARCHAR2(8), \"NUM\" NUMBER)");
  ASSERT_EQ(prepare("INSERT INTO \"T\" (\"ID\", \"FIXED\", \"NAME\", \"NAT\", \"NUM\") VALUES(:1, :2, :3, :4, :5)"),
            OCI_SUCCESS);
  // Each refused row has good values ahead of the one that does not fit. Row 1 fails at NAME, 33
  // characters for 30, after FIXED was accepted; row 6 fails at NAT, 9 characters for 8, after
  // FIXED and NAME. The rows that follow them are shorter in those columns, so anything left over
  // would show.
  const struct {
    int id;
    bound fixed, name, nat, num;
    bool stored;
  } rows[] = {
      {1, text("abcdef"), text("a text longer than a short string"), text("\xE4\xB8\xAD"), text("12"), false},
      {2, text("abcdef"), text("longer than any short string"), text("\xE4\xB8\xAD\xE6\x96\x87"), text("12"), true},
      {3, text("x"), text("y"), text("z"), null_value(), true},
      {4, null_value(), null_value(), null_value(), text("7"), true},
      {5, text("\xC3\xA9"), text("caf\xC3\xA9 au lait, long enough"), text("n"), text("-1.5"), true},
      {6, text("ok"), text("the NAT value does not fit"), text("123456789"), text("1"), false},
      {7, text("e"), text("short"), text("\xC3\xA9"), text("3"), true},
  };
  for (const auto& r : rows) {
    std::vector<bound> values = {scalar<std::int64_t>(SQLT_INT, r.id), r.fixed, r.name, r.nat, r.num};
    EXPECT_EQ(execute(values), r.stored ? OCI_SUCCESS : OCI_ERROR) << r.id << ": " << c.error_text();
  }
  const std::vector<row> stored = c.query("SELECT * FROM \"T\" ORDER BY \"ID\"");
  // Rows 1 and 6 are absent. FIXED is padded to 6 bytes and not 6 characters: the two-byte letter
  // of row 5 gets four spaces, and the one-byte x of row 3 gets five. A NULL in row 4 stays NULL
  // and is not padded.
  const std::vector<row> expected = {
      {"2", "abcdef", "longer than any short string", "\xE4\xB8\xAD\xE6\x96\x87", "12"},
      {"3", "x     ", "y", "z", std::nullopt},
      {"4", std::nullopt, std::nullopt, std::nullopt, "7"},
      {"5", "\xC3\xA9    ", "caf\xC3\xA9 au lait, long enough", "n", "-1.5"},
      {"7", "e     ", "short", "\xC3\xA9", "3"},
  };
  EXPECT_EQ(stored, expected);
}

// A statement run row after row finds its SQLite INSERT again without a
// look-up; once the session's cache has dropped its statements (a run's
// tables each bring their own INSERT), the next row must not reach the one
// it remembered.
TEST_F(binds, a_kept_statement_stores_its_rows_after_the_cache_dropped_its_inserts) {
  ASSERT_EQ(c.exec("CREATE TABLE \"T\" (\"ID\" NUMBER(5), \"NAME\" VARCHAR2(30))"), OCI_SUCCESS) << c.error_text();
  ASSERT_EQ(prepare("INSERT INTO \"T\" (\"ID\", \"NAME\") VALUES(:1, :2)"), OCI_SUCCESS);
  std::vector<bound> first = {scalar<std::int64_t>(SQLT_INT, 1), text("before")};
  ASSERT_EQ(execute(first), OCI_SUCCESS) << c.error_text();
  // These statements run in the same session while stmt stays prepared and untouched, each table
  // bringing an INSERT text of its own.
  for (int i = 0; i < 300; ++i) {
    const std::string table = "\"O" + std::to_string(i) + "\"";
    ASSERT_EQ(c.exec("CREATE TABLE " + table + " (\"V\" NUMBER(5))"), OCI_SUCCESS) << c.error_text();
    ASSERT_TRUE(c.insert("INSERT INTO " + table + " (\"V\") VALUES(" + std::to_string(i) + ") RETURNING ROWID INTO :1"))
        << c.error_text();
  }
  std::vector<bound> second = {scalar<std::int64_t>(SQLT_INT, 2), text("after the cache was emptied")};
  // Executed without another prepare(), which is the point of the test: the statement has to find
  // its own INSERT again.
  ASSERT_EQ(execute(second), OCI_SUCCESS) << c.error_text();
  const std::vector<row> expected = {{"1", "before"}, {"2", "after the cache was emptied"}};
  EXPECT_EQ(c.query("SELECT \"ID\", \"NAME\" FROM \"T\" ORDER BY \"ID\""), expected);
  // The last of the other tables still holds its single row, so the second row of "T" did not end
  // up there.
  EXPECT_EQ(c.query("SELECT count(*) FROM \"O299\""), std::vector<row>{{"1"}});
}

// Seven bytes of Oracle's DATE.
bound oracle_date(int year, int month, int day, int hour, int minute, int second) {
  // Century and year of the century are stored with 100 added, and hour, minute and second with 1
  // added; month and day are stored as they are. 2021-03-04 05:06:07 becomes 120, 121, 3, 4, 6, 7,
  // 8. Nothing is checked here, which lets the refusal test build dates that do not exist.
  const unsigned char b[7] = {static_cast<unsigned char>(year / 100 + 100),
                              static_cast<unsigned char>(year % 100 + 100),
                              static_cast<unsigned char>(month),
                              static_cast<unsigned char>(day),
                              static_cast<unsigned char>(hour + 1),
                              static_cast<unsigned char>(minute + 1),
                              static_cast<unsigned char>(second + 1)};
  return {SQLT_DAT, std::string(reinterpret_cast<const char*>(b), 7)};
}

// Adds ownership of date-time descriptors to the fixture. A bound timestamp carries just a
// pointer, so its descriptor has to outlive every execution that uses it and is freed when the
// test ends.
class typed_date_binds : public binds {
 protected:
  void TearDown() override {
    for (const auto& [d, type] : descriptors) OCIDescriptorFree(d, type);
    // The base version has to be called explicitly, since overriding replaces it; without the call
    // the statement handle would not be freed.
    binds::TearDown();
  }
  // A timestamp descriptor of `t` (with `zone`, "+05:45", a zoned one),
  // bound by its pointer.
  bound timestamp(const date_time& t, const char* zone = nullptr) {
    OCIDateTime* d = nullptr;
    const ub4 type = zone ? OCI_DTYPE_TIMESTAMP_TZ : OCI_DTYPE_TIMESTAMP;
    EXPECT_EQ(OCIDescriptorAlloc(c.env(), reinterpret_cast<void**>(&d), type, 0, nullptr), OCI_SUCCESS);
    // Recorded before the descriptor is filled, so TearDown() frees it even when constructing the
    // value fails.
    descriptors.emplace_back(d, type);
    std::u16string z = zone ? wide(zone) : std::u16string();
    // The zone's length is in bytes, 12 for "+05:45"; without a zone a null pointer and length 0
    // are passed. A day or hour outside the calendar is still expected to succeed here, as such a
    // value is refused when the row is executed.
    EXPECT_EQ(c.check(OCIDateTimeConstruct(c.env(), c.err(), d, static_cast<sb2>(t.year), static_cast<ub1>(t.month),
                                           static_cast<ub1>(t.day), static_cast<ub1>(t.hour),
                                           static_cast<ub1>(t.minute), static_cast<ub1>(t.second), t.nanosecond,
                                           zone ? reinterpret_cast<OraText*>(z.data()) : nullptr, z.size() * 2)),
              OCI_SUCCESS);
    // The bytes of this value are the pointer itself, so copying the bound copies the pointer and
    // not the descriptor.
    return scalar<OCIDateTime*>(zone ? SQLT_TIMESTAMP_TZ : SQLT_TIMESTAMP, d);
  }
  std::vector<std::pair<OCIDateTime*, ub4>> descriptors;
};

// A date bound as its seven bytes and a timestamp bound as a date-time
// descriptor, each in a plain placeholder, store what the literal stores:
// no text between them and no mask.
TEST_F(typed_date_binds, are_stored_as_their_literals_are) {
  struct case_ {
    const char* type;
    const char* literal;
    bound value;
  };
  // The first and last representable moments test both ends of the range. The half second bound to
  // TIMESTAMP(0) has no place in the column, so both paths must dispose of it in the same way.
  const std::vector<case_> cases = {
      {"DATE", "to_date('2021-03-04 05:06:07', 'YYYY-MM-DD HH24:MI:SS')", oracle_date(2021, 3, 4, 5, 6, 7)},
      {"DATE", "to_date('0001-01-01 00:00:00', 'YYYY-MM-DD HH24:MI:SS')", oracle_date(1, 1, 1, 0, 0, 0)},
      {"DATE", "to_date('9999-12-31 23:59:59', 'YYYY-MM-DD HH24:MI:SS')", oracle_date(9999, 12, 31, 23, 59, 59)},
      {"TIMESTAMP(9)", "TO_TIMESTAMP('1999-12-31 23:59:58.123456789', 'YYYY-MM-DD HH24:MI:SS.FF9')",
       timestamp({1999, 12, 31, 23, 59, 58, 123456789})},
      {"TIMESTAMP(9)", "TO_TIMESTAMP('9999-12-31 23:59:59.999999999', 'YYYY-MM-DD HH24:MI:SS.FF9')",
       timestamp({9999, 12, 31, 23, 59, 59, 999999999})},
      {"TIMESTAMP(0)", "TO_TIMESTAMP('2000-02-29 12:30:45.500000000', 'YYYY-MM-DD HH24:MI:SS.FF9')",
       timestamp({2000, 2, 29, 12, 30, 45, 500000000})},
      {"TIMESTAMP(6) WITH TIME ZONE",
       "TO_TIMESTAMP_TZ('2007-10-03 13:54:22.123456000 -06:00', 'YYYY-MM-DD HH24:MI:SS.FF9 TZH:TZM')",
       timestamp({2007, 10, 3, 13, 54, 22, 123456000}, "-06:00")},
      {"TIMESTAMP(6) WITH LOCAL TIME ZONE",
       "TO_TIMESTAMP_TZ('2020-06-01 00:00:00.000000000 +05:45', 'YYYY-MM-DD HH24:MI:SS.FF9 TZH:TZM')",
       timestamp({2020, 6, 1, 0, 0, 0, 0}, "+05:45")},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const case_& k = cases[i];
    SCOPED_TRACE(std::string(k.type) + " " + k.literal);
    expect_bound_as_literal("\"D" + std::to_string(i) + "\"", k.type, k.literal, ":1", k.value);
  }
}

// A DATE bound as seven bytes is fetched as the same seven bytes.
TEST_F(typed_date_binds, a_date_bound_as_seven_bytes_is_fetched_as_them) {
  c.exec("CREATE TABLE \"T\" (\"K\" NUMBER(1), \"D\" DATE)");
  const std::vector<bound> dates = {oracle_date(1, 1, 1, 0, 0, 0), oracle_date(2000, 2, 29, 12, 30, 45),
                                    oracle_date(9999, 12, 31, 23, 59, 59)};
  ASSERT_EQ(prepare("INSERT INTO \"T\" (\"K\", \"D\") VALUES(:1, :2)"), OCI_SUCCESS);
  // The index is the key, 0 to 2, so ordering by it returns the dates in the order of the vector.
  for (std::size_t k = 0; k < dates.size(); ++k) {
    std::vector<bound> values = {scalar<std::int32_t>(SQLT_INT, static_cast<std::int32_t>(k)), dates[k]};
    ASSERT_EQ(execute(values), OCI_SUCCESS) << c.error_text();
  }
  // Preparing again on the same handle replaces the INSERT with the query.
  ASSERT_EQ(prepare("SELECT \"D\" FROM \"T\" ORDER BY \"K\""), OCI_SUCCESS);
  // Zero iterations run the query without fetching, which leaves time to define the output buffer
  // before the first row is asked for.
  ASSERT_EQ(c.check(OCIStmtExecute(c.svc(), stmt, c.err(), 0, 0, nullptr, nullptr, OCI_DEFAULT)), OCI_SUCCESS);
  unsigned char got[7] = {};
  sb2 indicator = 0;
  OCIDefine* define = nullptr;
  ASSERT_EQ(
      c.check(OCIDefineByPos(stmt, &define, c.err(), 1, got, sizeof got, SQLT_DAT, &indicator, nullptr, nullptr, 0)),
      OCI_SUCCESS);
  for (const bound& date : dates) {
    ASSERT_EQ(c.check(OCIStmtFetch(stmt, c.err(), 1, OCI_FETCH_NEXT, OCI_DEFAULT)), OCI_SUCCESS) << c.error_text();
    // Compared before the next fetch, which writes into the same seven bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got), sizeof got), date.bytes);
  }
}

// A value out of range fails its row with the error its text would give.
TEST_F(typed_date_binds, a_value_out_of_range_is_refused_as_its_text_would_be) {
  c.exec("CREATE TABLE \"T\" (\"D\" DATE, \"TS\" TIMESTAMP(9))");
  ASSERT_EQ(prepare("INSERT INTO \"T\" (\"D\", \"TS\") VALUES(:1, :2)"), OCI_SUCCESS);
  // February 29 is refused in 1999 and in 2100, since a century year is a leap year only when 400
  // divides it. The byte strings are given with explicit lengths: one ends in a zero byte that
  // must be kept, and another is six bytes long, which is an error of the buffer, 3115, not of the
  // date.
  const struct {
    bound date;
    bound stamp;
    int error;
  } cases[] = {
      {oracle_date(1999, 2, 29, 0, 0, 0), null_value(), 1847},
      {oracle_date(2000, 13, 1, 0, 0, 0), null_value(), 1843},
      {{SQLT_DAT, std::string("\x77\xB4\x01\x01\x01\x01\x00", 7)}, null_value(), 1852},
      {{SQLT_DAT, std::string("\x63\xFF\x01\x01\x01\x01\x01", 7)}, null_value(), 1841},  // before the year 1
      {{SQLT_DAT, std::string("\x78\x6E\x01\x01\x01\x01", 6)}, null_value(), 3115},
      {null_value(), timestamp({2100, 2, 29, 0, 0, 0, 0}), 1847},
      {null_value(), timestamp({2010, 1, 1, 24, 0, 0, 0}), 1850},
  };
  for (const auto& k : cases) {
    std::vector<bound> values = {k.date, k.stamp};
    EXPECT_EQ(execute(values), OCI_ERROR);
    EXPECT_EQ(c.error_code(), k.error);
  }
  EXPECT_EQ(c.query("SELECT COUNT(*) FROM \"T\""), (std::vector<row>{{"0"}}));
  // A fraction of a second or a zone that cannot be is refused when the descriptor is made.
  OCIDateTime* d = nullptr;
  ASSERT_EQ(OCIDescriptorAlloc(c.env(), reinterpret_cast<void**>(&d), OCI_DTYPE_TIMESTAMP_TZ, 0, nullptr), OCI_SUCCESS);
  descriptors.emplace_back(d, OCI_DTYPE_TIMESTAMP_TZ);
  // A thousand million nanoseconds is a whole second, one more than the largest fraction,
  // 999999999.
  EXPECT_EQ(c.check(OCIDateTimeConstruct(c.env(), c.err(), d, 2010, 1, 1, 0, 0, 0, 1000000000, nullptr, 0)), OCI_ERROR);
  EXPECT_EQ(c.error_code(), 1880);
  // Oracle's zone offsets end at +14:00.
  std::u16string zone = u"+15:00";
  EXPECT_EQ(c.check(OCIDateTimeConstruct(c.env(), c.err(), d, 2010, 1, 1, 0, 0, 0, 0,
                                         reinterpret_cast<OraText*>(zone.data()), zone.size() * 2)),
            OCI_ERROR);
  EXPECT_EQ(c.error_code(), 1857);
}

TEST_F(binds, a_placeholder_left_unbound_or_of_an_unknown_type_stores_nothing) {
  c.exec("CREATE TABLE \"T\" (\"A\" NUMBER, \"B\" VARCHAR2(5))");
  ASSERT_EQ(prepare("INSERT INTO \"T\" (\"A\", \"B\") VALUES(:1, :2)"), OCI_SUCCESS);
  // One value for two placeholders: execute() binds position 1 and leaves :2 without any.
  std::vector<bound> one = {scalar<std::int64_t>(SQLT_INT, 1)};
  EXPECT_EQ(execute(one), OCI_ERROR);
  EXPECT_EQ(c.error_code(), 1008);
  // Prepared afresh so that the case does not depend on the binds of the failed execution before
  // it.
  ASSERT_EQ(prepare("INSERT INTO \"T\" (\"A\", \"B\") VALUES(:1, :2)"), OCI_SUCCESS);
  std::vector<bound> odd = {scalar<std::int64_t>(SQLT_INT, 1), {SQLT_RSET, "xxxx"}};
  // execute() returns the status of whichever step fails, so the test holds whether the type is
  // refused at the bind or at the execution.
  EXPECT_EQ(execute(odd), OCI_ERROR);
  EXPECT_EQ(c.error_code(), 3115);
  ASSERT_EQ(prepare("INSERT INTO \"T\" (\"A\", \"B\") VALUES(TO_NUMBER(:1), :2)"), OCI_SUCCESS);
  // Both placeholders are bound properly here; it is TO_NUMBER that fails on the text, while the
  // row is being executed.
  std::vector<bound> not_a_number = {text("12x"), text("b")};
  EXPECT_EQ(execute(not_a_number), OCI_ERROR);
  EXPECT_EQ(c.error_code(), 1722);
  // A single count covers all three attempts, since each was aimed at the same table.
  EXPECT_EQ(c.query("SELECT COUNT(*) FROM \"T\""), (std::vector<row>{{"0"}}));
}

}  // namespace
}  // namespace engine_test
