// What the engine stores for each Oracle type and literal, read back through
// SQLite's own API as any SQLite tool would read a converted database:
// NUMBER as INTEGER when it fits, as REAL when its decimal has at most 15
// significant digits, else the exact decimal as TEXT; BINARY_FLOAT and
// BINARY_DOUBLE as REAL (NaN as the TEXT 'NaN'); dates as text; RAW, BLOB
// and SDO_GEOMETRY as BLOB.
#include "engine/tests/oci_client.h"

#include "engine/eng_datetime.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ctime>

namespace engine_test {
namespace {

struct storage_case {
  const char* type;
  const char* literal;
  const char* storage;  // typeof() in SQLite, or "" when the insert fails
  const char* value;    // quote() in SQLite, or the ORA number of the failure
};

const storage_case storage_cases[] = {
    {"NUMBER", "42", "integer", "42"},
    {"NUMBER", "-1.2500000000000000e+01", "real", "-12.5"},
    {"NUMBER", "12345678901234567890123456789012345678", "text", "'12345678901234567890123456789012345678'"},
    {"NUMBER", "-0.00000000000000000000000000000000000001", "real", "-1.0e-38"},
    {"NUMBER", "1234567890.12345", "real", "1234567890.12345"},
    {"NUMBER", "1234567890.123456", "text", "'1234567890.123456'"},
    {"NUMBER", "BINARY_DOUBLE_NAN", "", "1426"},
    {"NUMBER", "1.5d", "real", "1.5"},
    {"NUMBER", "9223372036854775807", "integer", "9223372036854775807"},
    {"NUMBER", "9223372036854775808", "text", "'9223372036854775808'"},
    {"NUMBER", "1e125", "real", "1.0e+125"},
    {"NUMBER", "1e126", "", "1426"},
    {"NUMBER", "1e-130", "real", "1.0e-130"},
    {"NUMBER", "-9.99e-131", "integer", "0"},
    {"NUMBER", "9.9999999999999999999999999999999999999e125", "text",
     "'9999999999999999999999999999999999999900000000000000000000000000000000000000000000000000000000000000000000000000"
     "00000000000000'"},
    {"NUMBER", "-9.9999999999999999999999999999999999999999e125", "", "1426"},
    {"NUMBER", "0.123456789012345678901234567890123456785", "text", "'0.123456789012345678901234567890123456785'"},
    {"NUMBER", "0.12345678901234567890123456789012345678905", "text", "'0.1234567890123456789012345678901234567891'"},
    {"NUMBER", "'42'", "integer", "42"},
    {"NUMBER", "-(-(7))", "integer", "7"},
    {"NUMBER", "'4x'", "", "1722"},
    {"NUMBER(38,0)", "99999999999999999999999999999999999999", "text", "'99999999999999999999999999999999999999'"},
    {"NUMBER(38,0)", "999999999999999999999999999999999999999", "", "1438"},
    {"NUMBER(5,-2)", "12351", "integer", "12400"},
    {"NUMBER(5,-2)", "-12350", "integer", "-12400"},
    {"NUMBER(5,-2)", "9999949", "integer", "9999900"},
    {"NUMBER(5,-2)", "9999950", "", "1438"},
    {"NUMBER(7,2)", "12345.678", "real", "12345.68"},
    {"NUMBER(7,2)", "0.005", "real", "0.01"},
    {"NUMBER(7,2)", "-0.004", "integer", "0"},
    {"NUMBER(7,2)", "123456", "", "1438"},
    {"NUMBER(3,5)", "0.00123", "real", "0.00123"},
    {"NUMBER(3,5)", "0.0123", "", "1438"},
    {"FLOAT", "1.5", "real", "1.5"},
    {"FLOAT", "0.12345678901234567890123456789012345678", "text", "'0.12345678901234567890123456789012345678'"},
    {"BINARY_DOUBLE", "1.5E+300d", "real", "1.5e+300"},
    {"BINARY_DOUBLE", "-1.7976931348623157E+308d", "real", "-1.79769313486231562234e+308"},
    {"BINARY_DOUBLE", "BINARY_DOUBLE_NAN", "text", "'NaN'"},
    {"BINARY_DOUBLE", "-BINARY_DOUBLE_INFINITY", "real", "-Inf"},
    {"BINARY_FLOAT", "BINARY_FLOAT_INFINITY", "real", "Inf"},
    {"BINARY_FLOAT", "1.5E+300d", "", "1426"},
    {"BINARY_DOUBLE", "2.5e-3", "real", "0.0025"},
    {"VARCHAR2(5)", "'h\xC3\xA9llo'", "", "12899"},
    {"VARCHAR2(5 CHAR)", "'h\xC3\xA9llo'", "text", "'h\xC3\xA9llo'"},
    {"VARCHAR2(2 CHAR)", "'\xF0\x9F\x98\x80\xF0\x9F\x98\x80'", "text", "'\xF0\x9F\x98\x80\xF0\x9F\x98\x80'"},
    {"VARCHAR2(2 CHAR)", "'\xF0\x9F\x98\x80\xF0\x9F\x98\x80x'", "", "12899"},
    // Characters counted across more than eight bytes.
    {"VARCHAR2(10 CHAR)", "'\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9'", "text",
     "'\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9'"},
    {"VARCHAR2(10 CHAR)", "'\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9x'", "",
     "12899"},
    {"VARCHAR2(7 CHAR)",
     "'ab\xF0\x9F\x98\x80\xE2\x82\xAC"
     "cd\xC3\xA9'",
     "text",
     "'ab\xF0\x9F\x98\x80\xE2\x82\xAC"
     "cd\xC3\xA9'"},
    {"VARCHAR2(6 CHAR)",
     "'ab\xF0\x9F\x98\x80\xE2\x82\xAC"
     "cd\xC3\xA9'",
     "", "12899"},
    {"VARCHAR2(10)", "'it''s' || NULL || 1.5", "text", "'it''s1.5'"},
    {"TIMESTAMP(6) WITH TIME ZONE",
     "TO_TIMESTAMP_TZ('2007-10-03 13:54:22.123456 -06:00', 'YYYY-MM-DD HH24:MI:SS.FF9 TZH:TZM')", "text",
     "'2007-10-03 13:54:22.123456 -06:00'"},
    {"TIMESTAMP(6) WITH TIME ZONE", "TO_TIMESTAMP_TZ('2007-10-03 13:54:22 +15:00', 'YYYY-MM-DD HH24:MI:SS TZH:TZM')",
     "", "1857"},
    {"TIMESTAMP(9) WITH LOCAL TIME ZONE", "TO_TIMESTAMP('2000-01-01 00:00:00.000000001', 'YYYY-MM-DD HH24:MI:SS.FF9')",
     "text", "'2000-01-01 00:00:00.000000001'"},
    {"INTERVAL DAY(2) TO SECOND(6)", "TO_DSINTERVAL('+01 02:03:04.500000')", "text", "'+01 02:03:04.500000'"},
    {"INTERVAL YEAR(2) TO MONTH", "TO_YMINTERVAL('-01-02')", "text", "'-01-02'"},
    {"SDO_GEOMETRY", "HEXTORAW('00ff')", "blob", "X'00FF'"},
    {"XMLTYPE", "XMLTYPE(TO_CLOB('<a>') || TO_CLOB('</a>'))", "text", "'<a></a>'"},
    {"NVARCHAR2(5)", "'h\xC3\xA9llo'", "text", "'h\xC3\xA9llo'"},
    {"NVARCHAR2(2)", "'\xF0\x9F\x98\x80'", "text", "'\xF0\x9F\x98\x80'"},
    {"NVARCHAR2(2)", "'\xF0\x9F\x98\x80x'", "", "12899"},
    {"NVARCHAR2(10)", "1.2500000000000000e+01", "text", "'12.5'"},
    {"VARCHAR2(10)", "0.5", "text", "'.5'"},
    {"CHAR(4)", "'ab'", "text", "'ab  '"},
    {"VARCHAR2(10)", "''", "null", "NULL"},
    {"VARCHAR2(10)", "NULL", "null", "NULL"},
    {"DATE", "to_date('2020-01-02 03:04:05', 'YYYY-MM-DD HH24:MI:SS')", "text", "'2020-01-02 03:04:05'"},
    {"DATE", "to_date('1999-12-31', 'YYYY-MM-DD')", "text", "'1999-12-31 00:00:00'"},
    {"DATE", "to_date('31/12/1999 23.59', 'DD-MM-YYYY HH24:MI')", "text", "'1999-12-31 23:59:00'"},
    {"DATE", "to_date('17-DEC-80', 'DD-MON-RR')", "text", "'1980-12-17 00:00:00'"},
    {"DATE", "'2020-01-02 03:04:05'", "text", "'2020-01-02 03:04:05'"},
    {"DATE", "to_date('2020-02-30', 'YYYY-MM-DD')", "", "1847"},
    {"DATE", "to_date('2020-01-02 24:00:00', 'YYYY-MM-DD HH24:MI:SS')", "", "1850"},
    {"DATE", "to_date('2020-01-0x', 'YYYY-MM-DD')", "", "1830"},
    {"DATE", "to_date('2020-01-02', 'YYYY-MM-DD QQ')", "", "1821"},
    {"DATE", "to_date('2020/01/02 10 XM', 'YYYY/MM/DD HH AM')", "", "1861"},
    {"DATE", "to_date('2020/01/02 10 PM', 'YYYY/MM/DD HH AM')", "text", "'2020-01-02 22:00:00'"},
    {"DATE", "to_date('abcd', 'YYYY')", "", "1858"},
    {"DATE", "12", "", "932"},
    {"TIMESTAMP", "to_timestamp('2020-01-02 03:04:05.123456789', 'YYYY-MM-DD HH24:MI:SS.FF')", "text",
     "'2020-01-02 03:04:05.123456'"},
    {"TIMESTAMP(3)", "to_timestamp('2020-01-02 03:04:05.25', 'YYYY-MM-DD HH24:MI:SS.FF3')", "text",
     "'2020-01-02 03:04:05.250'"},
    {"TIMESTAMP(0)", "to_date('2020-01-02 03:04:05', 'YYYY-MM-DD HH24:MI:SS')", "text", "'2020-01-02 03:04:05'"},
    {"RAW(4)", "'1A2B'", "blob", "X'1A2B'"},
    {"RAW(4)", "HEXTORAW('00ff')", "blob", "X'00FF'"},
    {"RAW(4)", "'ZZ'", "", "1465"},
    {"RAW(4)", "'1A2B3C4D5E'", "", "12899"},
    {"LONG RAW", "'CAFE'", "blob", "X'CAFE'"},
    {"BLOB", "EMPTY_BLOB()", "blob", "X''"},
    {"CLOB", "EMPTY_CLOB()", "text", "''"},
    {"CLOB", "'some text'", "text", "'some text'"},
    {"NCLOB", "EMPTY_BLOB()", "", "932"},
    {"LONG", "'abc'", "text", "'abc'"},
};

std::string read_back(const std::string& path, const std::string& table) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::string sql = "SELECT typeof(\"C\") || '|' || quote(\"C\") FROM \"" + table + "\"";
  sqlite3_stmt* stmt = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
    out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

TEST(storage, each_type_and_literal_is_stored_as_sqlite_tools_read_it) {
  std::string path = new_database_path("storage");
  std::vector<std::string> expected;
  {
    oci_client c;
    ASSERT_EQ(c.connect(path), OCI_SUCCESS) << c.error_text();
    int n = 0;
    for (const storage_case& k : storage_cases) {
      SCOPED_TRACE(std::string(k.type) + " <- " + k.literal);
      std::string table = "T" + std::to_string(n++);
      ASSERT_EQ(c.exec("CREATE TABLE \"" + table + "\" (\"C\" " + k.type + ")"), OCI_SUCCESS) << c.error_text();
      auto rowid = c.insert("INSERT /*+ APPEND */ INTO \"" + table + "\" (\"C\") VALUES(" + k.literal +
                            ") RETURNING ROWID INTO :1");
      if (*k.storage == '\0') {
        EXPECT_FALSE(rowid);
        EXPECT_EQ(std::to_string(c.error_code()), k.value) << c.error_text();
      } else {
        EXPECT_TRUE(rowid) << c.error_text();
      }
    }
  }
  int n = 0;
  for (const storage_case& k : storage_cases) {
    SCOPED_TRACE(std::string(k.type) + " <- " + k.literal);
    std::string got = read_back(path, "T" + std::to_string(n++));
    if (*k.storage == '\0') EXPECT_EQ(got, "");
    else EXPECT_EQ(got, std::string(k.storage) + "|" + k.value);
  }
}

// The stored text of dates and timestamps: four-digit years with their
// leading zeros, the fraction cut to the column's digits.
TEST(storage, date_and_timestamp_text) {
  struct Case {
    date_time when;
    int fraction;  // -1: format_date
    const char* text;
  } cases[] = {
      {{2020, 1, 2, 3, 4, 5, 0}, -1, "2020-01-02 03:04:05"},
      {{1, 12, 31, 23, 59, 59, 0}, -1, "0001-12-31 23:59:59"},
      {{9999, 10, 9, 0, 0, 0, 0}, -1, "9999-10-09 00:00:00"},
      {{1999, 12, 31, 23, 59, 59, 123456789}, 0, "1999-12-31 23:59:59"},
      {{1999, 12, 31, 23, 59, 59, 123456789}, 3, "1999-12-31 23:59:59.123"},
      {{1999, 12, 31, 23, 59, 59, 123456789}, 9, "1999-12-31 23:59:59.123456789"},
      {{2000, 1, 1, 0, 0, 0, 1}, 6, "2000-01-01 00:00:00.000000"},
      {{2000, 1, 1, 0, 0, 0, 1}, 9, "2000-01-01 00:00:00.000000001"},
  };
  for (const auto& c : cases) {
    const std::string text =
        c.fraction < 0 ? engine::format_date(c.when) : engine::format_timestamp(c.when, c.fraction);
    EXPECT_EQ(text, c.text);
  }
}

TEST(storage, a_time_alone_falls_on_the_first_day_of_this_month) {
  std::string path = new_database_path("timeonly");
  {
    oci_client c;
    ASSERT_EQ(c.connect(path), OCI_SUCCESS);
    c.exec("CREATE TABLE \"T\" (\"C\" DATE)");
    ASSERT_TRUE(
        c.insert("INSERT /*+ APPEND */ INTO \"T\" (\"C\") VALUES(to_date('03:04:05', 'HH24-MI-SS')) "
                 "RETURNING ROWID INTO :1"))
        << c.error_text();
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char expected[64];
  std::snprintf(expected, sizeof expected, "text|'%04d-%02d-01 03:04:05'", local.tm_year + 1900, local.tm_mon + 1);
  EXPECT_EQ(read_back(path, "T"), expected);
}

}  // namespace
}  // namespace engine_test
