// Every value arrives as its type: rows written by the writer into the
// embedded engine, read back through OCI (ora_table) and through SQLite's
// own API as any SQLite tool reads the file. Values are compared, never
// only counted: numbers digit for digit, floating values bit for bit (NaN
// included), text with its NULs, timestamps with nine digits and their
// offset, intervals, XMLTYPE and SDO_GEOMETRY.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>

#include "ORA/ora_excep.h"
#include "ORA/ora_qres.h"
#include "ORA/tests/writer_fixture.h"
#include "TK/tk_errh.h"
#include "TK/tk_front.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "port/ole/oracle_number.h"
#include "port/sys/spill_file.h"
#include "testsupport/test_env.h"

namespace {

using namespace writer_test;
using row_values = std::vector<std::pair<std::u16string, ole_variant>>;

// The tests look at the same stored rows from two sides. round_trip() writes them and reads them
// back through OCI, then sqlite_column() opens the database file itself. The order matters:
// sqlite_column() ends the engine session, so a test finishes its OCI reads and releases its open
// tables before the first such call.
class writer_values_test : public WriterEngineTest {
 protected:
  // Creates the table, appends the rows (ID first, 1, 2, ...) and returns
  // the rows read back through OCI by ID.
  std::map<int, std::unique_ptr<udb_record>> round_trip(const std::u16string& table, udb_schema& schema,
                                                        const std::vector<row_values>& rows) {
    // The target stays open until this method returns, so read_back() opens a second record set on
    // the table and must already see every appended row.
    auto target = db().create_table(table, schema, udb_indexes());
    for (const auto& values : rows) {
      // Names the failing row by its first value, which is why the ID comes first in every row.
      SCOPED_TRACE(values.front().second.to_string());
      // A refused row is recorded as a failure but does not stop the others. It is then absent
      // from the result, which the callers' size checks also catch.
      EXPECT_NO_THROW(target->append_record(*record(values)));
    }
    return read_back(table);
  }

  // Returns copies that outlive the record set. The fields belong to the reader, so each one is
  // rebuilt from its name and value in a record the map owns.
  std::map<int, std::unique_ptr<udb_record>> read_back(const std::u16string& table) {
    std::map<int, std::unique_ptr<udb_record>> by_id;
    auto back = db().get_table(table, 2);
    while (!back->is_eof()) {
      const udb_record& got = *back->get_item();
      back->next();
      auto copy = std::make_unique<udb_record>();
      // The cast passes only the variant part of the field, so the copy carries the value and its
      // type but none of the field's other properties.
      for (const auto& field : got)
        copy->push_back(std::make_unique<udb_field>(field->name, 0, static_cast<const ole_variant&>(*field)));
      // Column 0 is taken as the key, so the ID must be the first column of the schema. Two rows
      // with the same ID would leave one entry, and the size check in the caller would then fail.
      by_id[static_cast<int>(got[0]->to_double())] = std::move(copy);
    }
    return by_id;
  }

  // One column of every row of a query as SQLite gives it: "type:value".
  std::vector<std::string> sqlite_column(const std::string& sql) {
    // The file is opened by a second SQLite connection below, so the engine lets go of it first.
    // Further calls in the same test are fine, but OCI work after this point is not.
    disconnect();
    sqlite3* raw = nullptr;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
    // cannot stand in a function that returns one.
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(raw, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    std::vector<std::string> out;
    // A statement that failed to prepare stays null. The loop is then skipped and an empty vector
    // comes back, which the caller's comparison reports as well.
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
      // The type is read before any value accessor, since SQLite leaves the reported type
      // undefined once an accessor has converted the value.
      const int type = sqlite3_column_type(stmt, 0);
      std::string value;
      // Integers print exactly, while std::to_string gives a double six decimals: 0.1 becomes
      // "real:0.100000". Expected strings for REAL cells must be written in that form.
      if (type == SQLITE_INTEGER) value = "integer:" + std::to_string(sqlite3_column_int64(stmt, 0));
      else if (type == SQLITE_FLOAT) value = "real:" + std::to_string(sqlite3_column_double(stmt, 0));
      else if (type == SQLITE_NULL) value = "null:";
      else {
        // Text and blobs are both taken as raw bytes with an explicit length, so a NUL inside does
        // not end the value. SQLite returns a null pointer for a blob of no bytes, hence the
        // fallback to an empty string.
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, 0));
        value = (type == SQLITE_TEXT ? "text:" : "blob:") +
                std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
      }
      out.push_back(value);
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has an
    // unfinalized statement. Finalizing a null statement does nothing.
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    return out;
  }
};

// Parses the digits straight into a decimal. A C++ floating literal would already have lost
// everything past about 17 digits before the writer saw it.
ole_variant decimal(const char16_t* text) { return ole_variant::from_wstring(text, VT_DECIMAL); }

// A NUMBER(12,2) column answers comparisons and ordering as numbers in any
// SQLite tool, and every value still reads back digit for digit.
TEST_F(writer_values_test, numbers_compare_as_numbers_and_read_back_exactly) {
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4, 0, true));
  schema.push_back(column(u"AMOUNT", VT_DECIMAL, 0, false, decimal_traits(12, 2), ole_variant(), u"NUMBER(12,2)"));
  // NUMBER without precision or scale, so one column can hold 38 whole digits, 38 decimals and
  // short values alike.
  schema.push_back(column(u"WIDE", VT_DECIMAL, 0, false, {}, ole_variant(), u"NUMBER"));
  // A negative scale rounds to the left of the decimal point: five significant digits counted in
  // hundreds, so 9999900 in row 3 is the largest value that fits. The scale is given only in the
  // native type, not in the traits.
  schema.push_back(column(u"HUNDREDS", VT_DECIMAL, 0, false, {}, ole_variant(), u"NUMBER(5,-2)"));
  // WIDE changes form from row to row: 38 digits, 38 decimals, a short decimal, exactly 15 digits,
  // and 0.1 given as a double. AMOUNT mixes lengths and signs so that text order and number order
  // differ.
  const std::vector<row_values> rows = {
      {{u"ID", ole_variant(1)},
       {u"AMOUNT", decimal(u"1500.25")},
       {u"WIDE", decimal(u"99999999999999999999999999999999999999")},
       {u"HUNDREDS", decimal(u"1234500")}},
      {{u"ID", ole_variant(2)},
       {u"AMOUNT", decimal(u"999.99")},
       {u"WIDE", decimal(u"-0.12345678901234567890123456789012345678")},
       {u"HUNDREDS", decimal(u"-100")}},
      {{u"ID", ole_variant(3)},
       {u"AMOUNT", decimal(u"12000")},
       {u"WIDE", decimal(u"0.1")},
       {u"HUNDREDS", decimal(u"9999900")}},
      {{u"ID", ole_variant(4)},
       {u"AMOUNT", decimal(u"-3.5")},
       {u"WIDE", decimal(u"123456789012345")},
       {u"HUNDREDS", ole_variant::make_null()}},
      {{u"ID", ole_variant(5)},
       {u"AMOUNT", decimal(u"1000.01")},
       {u"WIDE", ole_variant(0.1)},
       {u"HUNDREDS", ole_variant::make_null()}},
  };
  const auto back = round_trip(u"MONEY", schema, rows);
  // ASSERT, because the loop below calls back.at(id), which throws for a row that did not arrive.
  ASSERT_EQ(back.size(), rows.size());
  const char16_t* amount[] = {u"1500.25", u"999.99", u"12000", u"-3.5", u"1000.01"};
  for (int id = 1; id <= 5; ++id) {
    SCOPED_TRACE(id);
    const udb_record& got = *back.at(id);
    // Both sides pass through a decimal and back to text, so two spellings of one number compare
    // equal and only a different value fails.
    EXPECT_EQ(ole_variant::from_wstring(got[1]->to_wstring(), VT_DECIMAL).to_wstring(),
              ole_variant::from_wstring(amount[id - 1], VT_DECIMAL).to_wstring());
  }
  // The first at() takes the ID, the second the column position: this is HUNDREDS of the row with
  // ID 1.
  EXPECT_EQ(back.at(1)->at(3)->to_wstring(), u"1234500");
  EXPECT_EQ(back.at(3)->at(3)->to_wstring(), u"9999900");

  // Only numeric comparison gives this order: 1000.01, 1500.25, 12000 are rows 5, 1, 3. Compared
  // as text, "12000" would sort before "1500.25" and the order would be 5, 3, 1.
  EXPECT_EQ(sqlite_column("SELECT ID FROM MONEY WHERE AMOUNT > 1000 ORDER BY AMOUNT"),
            (std::vector<std::string>{"integer:5", "integer:1", "integer:3"}));
  // Wider than 15 digits: exact text; up to 15: a number (0.1 as a double
  // written by its shortest decimal is 0.1, not 0.10000000000000001).
  EXPECT_EQ(sqlite_column("SELECT WIDE FROM MONEY ORDER BY ID"),
            (std::vector<std::string>{"text:99999999999999999999999999999999999999",
                                      "text:-0.12345678901234567890123456789012345678", "real:0.100000",
                                      "integer:123456789012345", "real:0.100000"}));
}

// NUMBER's whole range travels to the engine as its exact value: 38 digits,
// the smallest and largest magnitudes of either sign, and a value the
// column's negative scale rounds half away from zero.
TEST_F(writer_values_test, numbers_at_the_edges_of_their_range_arrive_digit_for_digit) {
  const std::string nines(38, '9');
  // 38 nines with exponent 125. The number has 126 digits before the point, 38 nines and then 126
  // - 38 = 88 zeros, which is how the expected text further down is built.
  const std::u16string largest = u"9." + std::u16string(37, u'9') + u"e125";
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4, 0, true));
  schema.push_back(column(u"WIDE", VT_DECIMAL, 0, false, {}, ole_variant(), u"NUMBER"));
  schema.push_back(column(u"MONEY", VT_DECIMAL, 0, false, decimal_traits(38, 2), ole_variant(), u"NUMBER(38,2)"));
  schema.push_back(column(u"HUNDREDS", VT_DECIMAL, 0, false, {}, ole_variant(), u"NUMBER(5,-2)"));
  // HUNDREDS probes the rounding: 12350 and -12350 sit on the half and go to 12400 and -12400,
  // while 12349.99 lies just below it and goes to 12300. Row 5 sends 12350 as a double and must
  // round the same way. In row 6, WIDE has 37 digits before the point, so its base-100 digits run
  // 08, 01, 59 up to 35, then 70: twenty of them for 38 decimal digits.
  const std::vector<row_values> rows = {
      {{u"ID", ole_variant(1)},
       {u"WIDE", decimal(std::u16string(38, u'9').c_str())},
       {u"MONEY", decimal(u"-123456789012345678901234567890123456.78")},
       {u"HUNDREDS", decimal(u"12350")}},
      {{u"ID", ole_variant(2)},
       {u"WIDE", decimal(u"1e-130")},
       {u"MONEY", decimal(u"0.01")},
       {u"HUNDREDS", decimal(u"-12350")}},
      {{u"ID", ole_variant(3)},
       {u"WIDE", decimal((u"-" + largest).c_str())},
       {u"MONEY", decimal(u"99999999999999999999999999999999999.99")},
       {u"HUNDREDS", decimal(u"12349.99")}},
      {{u"ID", ole_variant(4)},
       {u"WIDE", decimal(u"-1e-130")},
       {u"MONEY", decimal(u"-0.5")},
       {u"HUNDREDS", ole_variant::make_null()}},
      {{u"ID", ole_variant(5)},
       {u"WIDE", decimal(largest.c_str())},
       {u"MONEY", ole_variant(1e-20)},
       {u"HUNDREDS", ole_variant(12350.0)}},
      // 38 digits whose last one lies in the upper half of a base-100 digit.
      {{u"ID", ole_variant(6)},
       {u"WIDE", decimal(u"8015908894599586806512556287012105835.7")},
       {u"MONEY", decimal(u"999999999999999999999999999999999999.9")},
       {u"HUNDREDS", ole_variant::make_null()}},
  };
  const auto back = round_trip(u"EDGES", schema, rows);
  ASSERT_EQ(back.size(), rows.size());
  // What MONEY holds after rounding to two decimals, by ID. Only row 5 changes: 1e-20 is far below
  // one hundredth and is stored as 0.
  const char16_t* money[] = {
      u"-123456789012345678901234567890123456.78", u"0.01", u"99999999999999999999999999999999999.99", u"-0.5", u"0",
      u"999999999999999999999999999999999999.9"};
  for (int id = 1; id <= 6; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(back.at(id)->at(2)->to_wstring(), ole_variant::from_wstring(money[id - 1], VT_DECIMAL).to_wstring());
  }
  // quote() shows how SQLite holds the cell: text comes back inside single quotes, a number
  // without them. So the values of 38 digits are text, while 1e-130 of either sign is stored as a
  // number. The "text:" prefix belongs to the result of quote(), not to the cell.
  EXPECT_EQ(
      sqlite_column("SELECT quote(WIDE) FROM EDGES ORDER BY ID"),
      (std::vector<std::string>{"text:'" + nines + "'", "text:1.0e-130", "text:'-" + nines + std::string(88, '0') + "'",
                                "text:-1.0e-130", "text:'" + nines + std::string(88, '0') + "'",
                                "text:'8015908894599586806512556287012105835.7'"}));
  // No quotes here, so the rounded values are stored as numbers. quote() turns a NULL cell into
  // the word NULL, which is why it does not appear as "null:".
  EXPECT_EQ(
      sqlite_column("SELECT quote(HUNDREDS) FROM EDGES ORDER BY ID"),
      (std::vector<std::string>{"text:12400", "text:-12400", "text:12300", "text:NULL", "text:12400", "text:NULL"}));
}

TEST_F(writer_values_test, binary_floats_keep_every_ieee_value) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The limits of the format: the largest magnitude, the smallest normal and smallest subnormal
  // value, a fraction with no exact binary form, NaN, both infinities and negative zero.
  const std::vector<double> doubles = {1.5e300,
                                       -std::numeric_limits<double>::max(),
                                       std::numeric_limits<double>::min(),
                                       std::numeric_limits<double>::denorm_min(),
                                       0.1,
                                       nan,
                                       inf,
                                       -inf,
                                       -0.0};
  // Read with the same index as the doubles, so both lists must keep the same length. -1e-45f
  // rounds to the subnormal float of smallest magnitude, about -1.4e-45.
  const std::vector<float> floats = {std::numeric_limits<float>::max(),
                                     0.1f,
                                     -1e-45f,
                                     static_cast<float>(nan),
                                     static_cast<float>(-inf),
                                     1.0f,
                                     2.5f,
                                     3.0f,
                                     0.0f};
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4, 0, true));
  schema.push_back(column(u"BD", VT_R8, 0, false, {}, ole_variant(), u"BINARY_DOUBLE"));
  schema.push_back(column(u"BF", VT_R4, 0, false, {}, ole_variant(), u"BINARY_FLOAT"));
  std::vector<row_values> rows;
  for (std::size_t i = 0; i < doubles.size(); ++i)
    rows.push_back({{u"ID", ole_variant(static_cast<int>(i + 1))},
                    {u"BD", ole_variant(doubles[i])},
                    {u"BF", ole_variant(floats[i])}});
  const auto back = round_trip(u"IEEE", schema, rows);
  ASSERT_EQ(back.size(), doubles.size());
  for (std::size_t i = 0; i < doubles.size(); ++i) {
    SCOPED_TRACE(doubles[i]);
    const udb_record& got = *back.at(static_cast<int>(i + 1));
    // The type is part of what must survive: a BINARY_FLOAT has to come back as VT_R4, not widened
    // to a double. ASSERT keeps the typed getters below from running on another type.
    ASSERT_EQ(got[1]->vt(), VT_R8);
    ASSERT_EQ(got[2]->vt(), VT_R4);
    const double d = got[1]->get_r8();
    const float f = got[2]->get_r4();
    // NaN equals nothing, itself included, so it is tested with isnan. Other doubles pass when
    // their bits or their values agree, so a zero of either sign satisfies -0.0.
    if (std::isnan(doubles[i])) EXPECT_TRUE(std::isnan(d));
    else EXPECT_EQ(std::memcmp(&d, &doubles[i], sizeof d) == 0 || d == doubles[i], true) << d;
    if (std::isnan(floats[i])) EXPECT_TRUE(std::isnan(f));
    else EXPECT_EQ(f, floats[i]);
  }
  // ID 6 is the NaN, at index 5 of the list. SQLite turns a NaN bound as a double into NULL, so
  // the value is kept as the text "NaN" to stay distinct from a missing one.
  EXPECT_EQ(sqlite_column("SELECT BD FROM IEEE WHERE ID = 6"), std::vector<std::string>{"text:NaN"});
}

TEST_F(writer_values_test, text_keeps_nuls_and_fits_by_characters) {
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4, 0, true));
  // As a reader gives them: character semantics, and bytes of a multi-byte set.
  schema.push_back(column(u"EMOJI", VT_BSTR, 10, false, {}, ole_variant(), u"VARCHAR2(10 CHAR)"));
  schema.push_back(column(u"GBK", VT_BSTR, 20, false, {}, ole_variant(), u"VARCHAR2(20)"));
  schema.push_back(column(u"BIG", VT_BSTR, 4000, false, {}, ole_variant(), u"VARCHAR2(4000)"));
  // No native type is given, so the column's type has to be worked out from VT_BSTR and the length
  // 5.
  schema.push_back(column(u"DERIVED", VT_BSTR, 5));
  schema.push_back(column(u"C", VT_BSTR, 0, false, {}, ole_variant(), u"CLOB"));
  std::u16string emoji;
  // Ten characters, but each is a surrogate pair: 20 UTF-16 units and 40 bytes in UTF-8. Counted
  // in either of those, the value would not fit the ten characters of the column.
  for (int i = 0; i < 10; ++i) emoji += u"\U0001F600";
  std::u16string chinese;
  // Ten characters of two bytes each in GBK fill the 20 bytes declared. In UTF-8 they take 30
  // bytes, so a length check on UTF-8 bytes would refuse the row.
  for (int i = 0; i < 10; ++i) chinese += u"\u4e2d";
  // The length is passed explicitly because the constructor would otherwise stop at the NUL and
  // keep only "AB". Five characters fill DERIVED exactly.
  const std::u16string nul_text(u"AB\0CD", 5);
  std::u16string lob(100000, u'x');
  // A NUL halfway through a value of 100000 characters: anything that treats the CLOB as a
  // terminated string would lose the second half.
  lob[50000] = u'\0';
  const std::vector<row_values> rows = {
      {{u"ID", ole_variant(1)},
       {u"EMOJI", ole_variant(emoji)},
       {u"GBK", ole_variant(chinese)},
       {u"BIG", ole_variant(std::u16string(4000, u'y'))},
       {u"DERIVED", ole_variant(nul_text)},
       {u"C", ole_variant(lob)}},
      {{u"ID", ole_variant(2)},
       {u"EMOJI", ole_variant(u"it's")},
       {u"GBK", ole_variant(u"")},
       {u"BIG", ole_variant(u"\u00e9")},
       {u"DERIVED", ole_variant(std::u16string(u"\0", 1))},
       {u"C", ole_variant(u"")}},
  };
  auto back = round_trip(u"TEXTS", schema, rows);
  ASSERT_EQ(back.size(), 2u);
  for (int id = 1; id <= 2; ++id) {
    // IDs start at 1 and the vector at 0. The inner loop starts at 1 to skip the ID, and relies on
    // each row listing its values in the order of the schema.
    const row_values& sent = rows[id - 1];
    for (std::size_t c = 1; c < sent.size(); ++c) {
      SCOPED_TRACE(tk_ucs2_to_utf8(sent[c].first) + " of row " + std::to_string(id));
      const ole_variant& got = *back.at(id)->at(c);
      // Oracle does not tell an empty string from NULL, so a value sent empty may come back as
      // empty, null or a string of no characters.
      if (sent[c].second.get_bstr().empty()) EXPECT_TRUE(got.is_empty() || got.is_null() || got.get_bstr().empty());
      else EXPECT_EQ(got.get_bstr(), sent[c].second.get_bstr());
    }
  }
  // One character more than the column holds is refused with the reason.
  auto table = db().get_table(u"TEXTS", 2);
  try {
    // The ten emoji that just fitted plus one letter. The columns left out of the record play no
    // part, so the length of EMOJI is the one reason to refuse it.
    table->append_record(*record({{u"ID", ole_variant(3)}, {u"EMOJI", ole_variant(emoji + u"x")}}));
    ADD_FAILURE() << "an eleventh character was taken";
  } catch (const ora_exception& e) {
    // ORA-12899 is Oracle's error for a value too large for its column. Checking the code keeps an
    // unrelated failure from passing as the expected refusal.
    EXPECT_EQ(e.oracle_error(), 12899);
  }
  table.reset();  // it runs on the engine that sqlite_column ends
  // The lengths count the prefix: five characters of "text:" plus five of AB\0CD make 10, and plus
  // a single NUL make 6. Without them the expected strings would themselves end at the NUL.
  EXPECT_EQ(sqlite_column("SELECT DERIVED FROM TEXTS ORDER BY ID"),
            (std::vector<std::string>{std::string("text:AB\0CD", 10), std::string("text:\0", 6)}));
}

TEST_F(writer_values_test, timestamps_and_intervals_keep_their_type_and_value) {
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4, 0, true));
  schema.push_back(column(u"TS9", VT_DATE, 0, false, timestamp_traits(), ole_variant(), u"TIMESTAMP(9)"));
  schema.push_back(column(u"TS0", VT_DATE, 0, false, timestamp_traits(), ole_variant(), u"TIMESTAMP(0)"));
  schema.push_back(column(u"TZ", VT_DATE, 0, false, timestamp_traits(), ole_variant(), u"TIMESTAMP(6) WITH TIME ZONE"));
  schema.push_back(
      column(u"LTZ", VT_DATE, 0, false, timestamp_traits(), ole_variant(), u"TIMESTAMP(6) WITH LOCAL TIME ZONE"));
  // Intervals have no variant type of their own here: they travel as text in Oracle's notation,
  // sign included, and only the native type makes the column an interval.
  schema.push_back(column(u"YM", VT_BSTR, 0, false, {}, ole_variant(), u"INTERVAL YEAR(2) TO MONTH"));
  schema.push_back(column(u"DS", VT_BSTR, 0, false, {}, ole_variant(), u"INTERVAL DAY(2) TO SECOND(6)"));
  schema.push_back(column(u"D", VT_DATE));
  // The second argument of make_timestamp is the fraction in nanoseconds, the third the UTC offset
  // in minutes. The years 9999 and 100 are the two ends of the OLE date range, and fractions of
  // 999999999 and 1 show a loss at either end of the nine digits.
  const std::vector<row_values> rows = {
      {{u"ID", ole_variant(1)},
       {u"TS9", ole_variant::make_timestamp(when(9999, 12, 31, 23, 59, 59), 999999999)},
       {u"TS0", ole_variant::make_timestamp(when(1970, 1, 1), 0)},
       {u"TZ", ole_variant::make_timestamp(when(2007, 10, 3, 13, 54, 22), 123456000, -360)},
       {u"LTZ", ole_variant::make_timestamp(when(2000, 2, 29, 12, 30, 45), 500000000)},
       {u"YM", ole_variant(u"+01-02")},
       {u"DS", ole_variant(u"-03 04:05:06.789000")},
       {u"D", ole_variant(when(9999, 12, 31, 23, 59, 59))}},
      {{u"ID", ole_variant(2)},
       {u"TS9", ole_variant::make_timestamp(when(100, 1, 1), 1)},
       {u"TS0", ole_variant::make_null()},
       {u"TZ", ole_variant::make_timestamp(when(2020, 6, 1, 0, 0, 0), 0, 345)},
       {u"LTZ", ole_variant::make_null()},
       {u"YM", ole_variant::make_null()},
       {u"DS", ole_variant(u"+00 00:00:00.000001")},
       {u"D", ole_variant(when(100, 1, 1))}},
  };
  const auto back = round_trip(u"TIMES", schema, rows);
  ASSERT_EQ(back.size(), 2u);
  const udb_record& first = *back.at(1);
  EXPECT_EQ(first[1]->get_nanoseconds(), 999999999u);
  EXPECT_EQ(first[1]->get_systemtime().wYear, 9999);
  EXPECT_EQ(first[3]->get_nanoseconds(), 123456000u);
  EXPECT_EQ(first[3]->get_zone_minutes(), std::optional<int>(-360));
  // The hour stays in the value's own offset. Converted to UTC, 13:54 at -06:00 would read as
  // 19:54.
  EXPECT_EQ(first[3]->get_systemtime().wHour, 13);
  EXPECT_EQ(first[4]->get_nanoseconds(), 500000000u);
  EXPECT_EQ(first[5]->to_wstring(), u"+01-02");
  EXPECT_EQ(first[6]->to_wstring(), u"-03 04:05:06.789000");
  EXPECT_EQ(first[7]->get_systemtime().wSecond, 59);
  const udb_record& second = *back.at(2);
  EXPECT_EQ(second[1]->get_nanoseconds(), 1u);
  EXPECT_EQ(second[1]->get_systemtime().wYear, 100);
  EXPECT_EQ(second[3]->get_zone_minutes(), std::optional<int>(345));
  EXPECT_EQ(second[6]->to_wstring(), u"+00 00:00:00.000001");

  std::map<std::u16string, std::u16string> type_of;
  {
    // The inner block releases this query before sqlite_column() ends the engine it runs on.
    ora_query_results types(*engine, 2,
                            u"select COLUMN_NAME, DATA_TYPE from USER_TAB_COLUMNS where "
                            u"table_name = 'TIMES'");
    while (!types.is_eof()) {
      // get_item() alone moves this query on to its next row, unlike the table readers in
      // read_back(), which also need next().
      const udb_record& row = *types.get_item();
      type_of[row[0]->to_wstring()] = row[1]->to_wstring();
    }
  }
  // operator[] gives an empty string for a column the query did not return, so a missing column
  // fails the comparison instead of throwing.
  EXPECT_EQ(type_of[u"TS9"], u"TIMESTAMP(9)");
  EXPECT_EQ(type_of[u"TZ"], u"TIMESTAMP(6) WITH TIME ZONE");
  EXPECT_EQ(type_of[u"LTZ"], u"TIMESTAMP(6) WITH LOCAL TIME ZONE");
  EXPECT_EQ(type_of[u"DS"], u"INTERVAL DAY(2) TO SECOND(6)");
  // The text holds the local time with the six digits of the column, then the offset: -360 minutes
  // is -06:00, and 345 = 5 * 60 + 45 is +05:45.
  EXPECT_EQ(
      sqlite_column("SELECT TZ FROM TIMES ORDER BY ID"),
      (std::vector<std::string>{"text:2007-10-03 13:54:22.123456 -06:00", "text:2020-06-01 00:00:00.000000 +05:45"}));
}

// Rows appended one after another are bound to the statement prepared once
// for the table, a timestamp as a date-time descriptor (a traced run would
// write literals instead): a TIMESTAMP(9) keeps every digit of its fraction
// on that path, at both ends of its range.
TEST_F(writer_values_test, a_bound_timestamp_keeps_all_nine_digits) {
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4, 0, true));
  schema.push_back(column(u"TS", VT_DATE, 0, false, timestamp_traits(), ole_variant(), u"TIMESTAMP(9)"));
  // The last number of each date_time is the fraction in nanoseconds, so 1 must be stored as
  // .000000001 and 100 as .000000100. A lost leading zero would turn them into much larger
  // fractions.
  const struct {
    date_time when;
    const char* stored;
  } cases[] = {
      {{2010, 6, 15, 12, 30, 45, 123456789}, "text:2010-06-15 12:30:45.123456789"},
      {{1999, 12, 31, 23, 59, 59, 1}, "text:1999-12-31 23:59:59.000000001"},
      {{9999, 12, 31, 23, 59, 59, 999999999}, "text:9999-12-31 23:59:59.999999999"},
      {{1, 1, 1, 0, 0, 0, 100}, "text:0001-01-01 00:00:00.000000100"},
  };
  std::vector<row_values> rows;
  std::vector<std::string> stored;
  for (const auto& c : cases) {
    // The ID is taken from the size before the row is added, so the IDs run from 1 in the order of
    // the cases, and both checks below rely on that.
    rows.push_back(
        {{u"ID", ole_variant(static_cast<int>(rows.size()) + 1)}, {u"TS", ole_variant::make_timestamp(c.when)}});
    stored.push_back(c.stored);
  }
  const auto back = round_trip(u"NINE", schema, rows);
  ASSERT_EQ(back.size(), std::size(cases));
  // Read back through OCI, the whole date_time must be equal, nanoseconds included. The SQLite
  // query after it then checks the digits in the file.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(back.at(static_cast<int>(i) + 1)->at(1)->get_date_time(), cases[i].when) << cases[i].stored;
  EXPECT_EQ(sqlite_column("SELECT TS FROM NINE ORDER BY ID"), stored);
}

// A date the reader lets through (29 February of any year) or a UTC offset
// beyond what Oracle accepts fails its own row with the reason, on the bound
// path as with a literal; the rows around it arrive.
TEST_F(writer_values_test, a_bound_date_out_of_range_fails_its_row_with_the_reason) {
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4, 0, true));
  schema.push_back(column(u"D", VT_DATE));
  schema.push_back(column(u"TZ", VT_DATE, 0, false, timestamp_traits(), ole_variant(), u"TIMESTAMP(6) WITH TIME ZONE"));
  auto table = db().create_table(u"EDGES", schema, udb_indexes());
  const ole_variant null = ole_variant::make_null();
  // 14 * 60 minutes is +14:00, the highest offset Oracle accepts. The refused case below uses -13
  // * 60, an hour past the lowest, -12:00.
  const ole_variant good_zone = ole_variant::make_timestamp(date_time{2010, 1, 1, 0, 0, 0, 0}, 14 * 60);
  // Each refused row has just one bad value and NULL in the other column, so the code can only
  // come from that value. ORA-01847 stands for a day outside its month, as 1999 has no 29
  // February, and ORA-01857 for an invalid time zone.
  const struct {
    ole_variant date;
    ole_variant zoned;
    int error;  // 0: stored
  } cases[] = {
      {ole_variant(when(2000, 2, 29)), good_zone, 0},
      {ole_variant(when(1999, 2, 29)), null, 1847},
      {null, ole_variant::make_timestamp(date_time{2010, 1, 1, 0, 0, 0, 0}, -13 * 60), 1857},
      {ole_variant(when(1999, 3, 1)), null, 0},
  };
  int id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // Built outside the try block, so only an error raised by the append itself is compared with
    // the expected code.
    const auto row = record({{u"ID", ole_variant(++id)}, {u"D", c.date}, {u"TZ", c.zoned}});
    try {
      table->append_record(*row);
      // Reached only when the row was taken, which is right just for the cases marked 0. In the
      // handler the reverse holds: a good row that fails compares its code with 0.
      EXPECT_EQ(c.error, 0);
    } catch (const ora_exception& e) {
      EXPECT_EQ(e.oracle_error(), c.error);
    }
  }
  // The table runs on the engine that sqlite_column() ends, so it is released first.
  table.reset();
  // Refused rows use up an ID as well, so the two rows left are those with IDs 1 and 4. Good rows
  // before and after the failures show that a refused row does not spoil the prepared statement
  // for the next.
  EXPECT_EQ(sqlite_column("SELECT D FROM EDGES ORDER BY ID"),
            (std::vector<std::string>{"text:2000-02-29 00:00:00", "text:1999-03-01 00:00:00"}));
}

TEST_F(writer_values_test, xml_and_geometry_arrive_whole) {
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4, 0, true));
  schema.push_back(column(u"DOC", VT_BSTR, 0, false, {}, ole_variant(), u"XMLTYPE"));
  schema.push_back(column(u"GEOM", VT_BLOB, 0, false, {}, ole_variant(), u"SDO_GEOMETRY"));
  // Grown past 100000 UTF-16 units from a piece holding an apostrophe, a character of three UTF-8
  // bytes and a surrogate pair, so wrong quoting or a cut inside a character shows in the
  // comparison.
  std::u16string doc = u"<doc>";
  while (doc.size() < 100000) doc += u"<i>O'Brien \u4e2d\U0001F600</i>";
  doc += u"</doc>";
  // Starts with a zero byte and ends with 0x27, the apostrophe, so neither string handling nor
  // quoting may touch the value.
  const std::vector<std::uint8_t> geometry = {0x00, 0xff, 0x10, 0x00, 0x27};
  const std::vector<row_values> rows = {
      {{u"ID", ole_variant(1)}, {u"DOC", ole_variant(doc)}, {u"GEOM", ole_variant(geometry)}},
      {{u"ID", ole_variant(2)}, {u"DOC", ole_variant::make_null()}, {u"GEOM", ole_variant::make_null()}},
  };
  const auto back = round_trip(u"SHAPES", schema, rows);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back.at(1)->at(1)->to_wstring(), doc);
  // Again an explicit length, five for "blob:" and five bytes, since the value holds zero bytes.
  EXPECT_EQ(sqlite_column("SELECT GEOM FROM SHAPES ORDER BY ID"),
            (std::vector<std::string>{std::string("blob:\x00\xff\x10\x00\x27", 10), "null:"}));
}

// A LONG RAW value longer than the variant's message text arrives whole:
// every byte, the last ones included.
TEST_F(writer_values_test, a_long_raw_value_past_ten_million_bytes_arrives_whole) {
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4, 0, true));
  schema.push_back(column(u"B", VT_BLOB, 0, false, {}, ole_variant(), u"LONG RAW"));
  std::vector<std::uint8_t> bytes(10'000'003);
  // The bytes run 3, 10, 17 and so on, wrapping at 256: index 36 gives 255 and index 37 gives 6.
  // As 7 is odd, all 256 byte values occur.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  const std::vector<row_values> rows = {{{u"ID", ole_variant(1)}, {u"B", ole_variant(bytes)}}};
  // The result is not used: the call creates the table, appends the row and reads it once through
  // OCI, while the bytes are compared through SQLite below.
  round_trip(u"BIG_RAW", schema, rows);
  const std::vector<std::string> back = sqlite_column("SELECT B FROM BIG_RAW");
  ASSERT_EQ(back.size(), 1u);
  // Compared whole, without printing ten million bytes when they differ.
  EXPECT_EQ(back[0].size(), 5 + bytes.size());
  EXPECT_TRUE(back[0] == "blob:" + std::string(bytes.begin(), bytes.end()));
}

// A LONG RAW value the reader left in a temporary file is bound in pieces
// and stored whole; rows alternate between such values, values in memory
// and NULL, so that each kind of bind follows each other, and the column
// after the LONG RAW keeps its own values.
TEST_F(writer_values_test, long_raw_values_from_temporary_files_arrive_whole_between_other_rows) {
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4, 0, true));
  schema.push_back(column(u"B", VT_BLOB, 0, false, {}, ole_variant(), u"LONG RAW"));
  schema.push_back(column(u"T", VT_BSTR, 10));
  // Returns a variant that refers to a temporary file, together with the same bytes in memory to
  // compare with. The variant shares ownership of the file, so copies of it in several rows read
  // one file.
  auto spilled = [](std::size_t size, int seed) {
    std::string bytes(size, '\0');
    // i * seed alone repeats every 256 bytes, so pieces stored in the wrong order could go
    // unnoticed. Adding i / 4099 shifts the pattern by one after each 4099 bytes.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * seed + i / 4099);
    auto file = std::make_shared<port::spill_file>();
    file->append(bytes.data(), bytes.size());
    ole_variant value;
    value.set_spilled(VT_ARRAY_UI1, file);
    return std::make_pair(value, bytes);
  };
  // The large value appears in rows 1 and 5, so its file must be readable from the start a second
  // time. The small one shows that a value of ten bytes in a file takes the same path.
  const auto [large, large_bytes] = spilled(2'500'000, 13);
  const auto [small, small_bytes] = spilled(10, 5);
  const std::vector<std::uint8_t> in_memory = {0xCA, 0x00, 0xFE};
  const std::vector<row_values> rows = {
      {{u"ID", ole_variant(1)}, {u"B", large}, {u"T", ole_variant(u"one")}},
      {{u"ID", ole_variant(2)}, {u"B", ole_variant(in_memory)}, {u"T", ole_variant(u"two")}},
      {{u"ID", ole_variant(3)}, {u"B", small}, {u"T", ole_variant(u"three")}},
      {{u"ID", ole_variant(4)}, {u"B", ole_variant::make_null()}, {u"T", ole_variant(u"four")}},
      {{u"ID", ole_variant(5)}, {u"B", large}, {u"T", ole_variant(u"five")}},
  };
  round_trip(u"RAWS", schema, rows);
  const std::vector<std::string> back = sqlite_column("SELECT B FROM RAWS ORDER BY ID");
  const std::vector<std::string> expected = {"blob:" + large_bytes, std::string("blob:\xCA\x00\xFE", 8),
                                             "blob:" + small_bytes, "null:", "blob:" + large_bytes};
  ASSERT_EQ(back.size(), expected.size());
  for (std::size_t i = 0; i < back.size(); ++i) {
    // The sizes are compared on their own first, so a cut value shows how much is missing. The
    // contents go through EXPECT_TRUE, which does not print millions of bytes when they differ.
    EXPECT_EQ(back[i].size(), expected[i].size()) << "row " << i + 1;
    EXPECT_TRUE(back[i] == expected[i]) << "row " << i + 1;
  }
  EXPECT_EQ(sqlite_column("SELECT T FROM RAWS ORDER BY ID"),
            (std::vector<std::string>{"text:one", "text:two", "text:three", "text:four", "text:five"}));
}

}  // namespace

namespace {

using namespace writer_test;

class writer_loss_test : public WriterEngineTest {};

// A column whose values the writer cannot read or write is named once when
// its table is opened, never emptied in silence.
TEST_F(writer_loss_test, a_column_the_writer_cannot_fill_is_reported) {
  // Neither object is passed to the target: they receive the reports just by existing, so both
  // must be declared before the table is opened.
  error_handler handler{ora_error_texts_count, ora_error_texts};
  recording_front_end front;
  // Created by plain SQL, because the test needs a table the target already holds with a column
  // type the writer does not fill.
  db().query(u"CREATE TABLE \"ODD\" (\"ID\" NUMBER(10), \"PAYLOAD\" ANYDATA)");
  db().get_tables();
  auto table = db().get_table(u"ODD", 2);
  // Only ID is left in the schema: the unreadable column is dropped from it, and the single report
  // is what tells the user.
  ASSERT_EQ(table->schema.size(), 1u);
  ASSERT_EQ(front.reports.size(), 1u);
  EXPECT_NE(front.reports[0].find("ODD"), std::string::npos) << front.reports[0];
  EXPECT_NE(front.reports[0].find("\"PAYLOAD\" of type ANYDATA"), std::string::npos) << front.reports[0];
}

}  // namespace

namespace {

// Every stored cell of a table as SQLite holds it: "type:quoted value".
std::vector<std::string> stored_cells(const std::string& path, const std::string& table) {
  sqlite3* raw = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  // Sorts by the first column, the ID, so that the cells of two tables with the same rows line up
  // one by one.
  const std::string sql = "SELECT * FROM \"" + table + "\" ORDER BY 1";
  EXPECT_EQ(sqlite3_prepare_v2(raw, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
  std::vector<std::string> out;
  while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
      // Unlike sqlite_column(), this function leaves the engine alone, so the caller disconnects
      // before the call. A null pointer stands for NULL or a value of no bytes, and both give an
      // empty string after the type number.
      const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, c));
      out.push_back(std::to_string(sqlite3_column_type(stmt, c)) + ":" +
                    std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
    }
  sqlite3_finalize(stmt);
  sqlite3_close(raw);
  return out;
}

}  // namespace

// The engine takes each row's values bound to a statement prepared once; a
// traced run writes them into the statement text instead. Both store the
// same cells, NULLs and changes of a column's form between rows included.
TEST_F(writer_values_test, bound_values_are_stored_as_their_literals_are) {
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4, 0, true));
  schema.push_back(column(u"NAME", VT_BSTR, 20));
  schema.push_back(column(u"NNAME", VT_BSTR, 10, false, {}, ole_variant(), u"NVARCHAR2(10)"));
  schema.push_back(column(u"AMOUNT", VT_DECIMAL, 0, false, decimal_traits(12, 2), ole_variant(), u"NUMBER(12,2)"));
  schema.push_back(column(u"RATIO", VT_R8, 0, false, {}, ole_variant(), u"NUMBER"));
  schema.push_back(column(u"BD", VT_R8, 0, false, {}, ole_variant(), u"BINARY_DOUBLE"));
  schema.push_back(column(u"BF", VT_R4, 0, false, {}, ole_variant(), u"BINARY_FLOAT"));
  schema.push_back(column(u"D", VT_DATE));
  schema.push_back(column(u"TS", VT_DATE, 0, false, timestamp_traits(), ole_variant(), u"TIMESTAMP(9)"));
  schema.push_back(column(u"TZ", VT_DATE, 0, false, timestamp_traits(), ole_variant(), u"TIMESTAMP(6) WITH TIME ZONE"));
  schema.push_back(column(u"YM", VT_BSTR, 0, false, {}, ole_variant(), u"INTERVAL YEAR(2) TO MONTH"));
  schema.push_back(column(u"TAG", VT_ARRAY_UI1, 8, false, {}, ole_variant(), u"RAW(8)"));
  schema.push_back(column(u"C", VT_BSTR, 0, false, {}, ole_variant(), u"CLOB"));
  schema.push_back(column(u"TEXT_NUM", VT_BSTR, 20));
  schema.push_back(column(u"DOC", VT_BSTR, 0, false, {}, ole_variant(), u"XMLTYPE"));
  schema.push_back(column(u"GEOM", VT_BLOB, 0, false, {}, ole_variant(), u"SDO_GEOMETRY"));
  const ole_variant null = ole_variant::make_null();
  // Each column changes form between rows, because one prepared statement serves all three.
  // TEXT_NUM gets a decimal, an integer and a string; BF a float, a NULL and a double; TZ a value
  // with an offset, one without and a NULL. Empty strings and empty byte arrays stand next to
  // NULLs to show that both paths treat them alike.
  const std::vector<row_values> rows = {
      {{u"ID", ole_variant(1)},
       {u"NAME", ole_variant(u"it's")},
       {u"NNAME", ole_variant(u"\u4e2d\u6587")},
       {u"AMOUNT", decimal(u"1500.25")},
       {u"RATIO", ole_variant(0.1)},
       {u"BD", ole_variant(1.5e300)},
       {u"BF", ole_variant(0.1f)},
       {u"D", ole_variant(when(2021, 3, 4, 5, 6, 7))},
       {u"TS", ole_variant::make_timestamp(when(1999, 12, 31, 23, 59, 58), 123456789)},
       {u"TZ", ole_variant::make_timestamp(when(2007, 10, 3, 13, 54, 22), 123456000, -360)},
       {u"YM", ole_variant(u"+01-02")},
       {u"TAG", ole_variant(std::vector<std::uint8_t>{0x0A, 0xFF})},
       {u"C", ole_variant(u"lob text")},
       {u"TEXT_NUM", decimal(u"0.5")},
       {u"DOC", ole_variant(u"<a>'</a>")},
       {u"GEOM", ole_variant(std::vector<std::uint8_t>{1, 2, 3})}},
      {{u"ID", ole_variant(2)},
       {u"NAME", null},
       {u"NNAME", ole_variant(u"")},
       {u"AMOUNT", null},
       {u"RATIO", null},
       {u"BD", ole_variant(-std::numeric_limits<double>::infinity())},
       {u"BF", null},
       {u"D", null},
       {u"TS", null},
       {u"TZ", ole_variant::make_timestamp(when(2020, 6, 1), 0)},
       {u"YM", null},
       {u"TAG", null},
       {u"C", null},
       {u"TEXT_NUM", ole_variant(42)},
       {u"DOC", null},
       {u"GEOM", null}},
      {{u"ID", ole_variant(3)},
       {u"NAME", ole_variant(std::u16string(u"A\0B", 3))},
       {u"NNAME", null},
       {u"AMOUNT", decimal(u"-3.5")},
       {u"RATIO", ole_variant(-0.0)},
       {u"BD", ole_variant(std::numeric_limits<double>::quiet_NaN())},
       {u"BF", ole_variant(1e30)},
       {u"D", ole_variant(when(100, 1, 1))},
       {u"TS", ole_variant::make_timestamp(when(100, 1, 1), 1)},
       {u"TZ", null},
       {u"YM", ole_variant(u"-00-11")},
       {u"TAG", ole_variant(std::vector<std::uint8_t>{})},
       {u"C", ole_variant(u"")},
       {u"TEXT_NUM", ole_variant(u"x")},
       {u"DOC", ole_variant(u"<b/>")},
       {u"GEOM", ole_variant(std::vector<std::uint8_t>{})}},
  };
  const std::string log = test_env::make_temp_dir("bound") + "/trace.log";
  for (const char16_t* table : {u"TRACED", u"BOUND"}) {
    std::unique_ptr<tk_logger> logger;
    // A live logger is all that switches the writer to literals. It is declared before the target,
    // so it outlives it, and it is gone at the end of the pass, which leaves the BOUND table
    // without tracing.
    if (std::u16string(table) == u"TRACED") logger = std::make_unique<tk_logger>(log.c_str(), true, 3, false);
    auto target = db().create_table(table, schema, udb_indexes());
    for (const auto& values : rows) {
      SCOPED_TRACE(values.front().second.to_string());
      // Caught by hand so that the message names the table, and with it the path that failed, and
      // the remaining rows still go in.
      try {
        target->append_record(*record(values));
      } catch (const tk_exception& e) {
        ADD_FAILURE() << tk_ucs2_to_utf8(table) << ": " << e.what();
      }
    }
  }
  // The log can be read here because the logger was destroyed with the first pass of the loop.
  std::ifstream written(log);
  const std::string trace((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  // Shows that the first pass really took the literal path. Without this check both tables could
  // be filled by binding and the comparison would prove nothing.
  EXPECT_NE(trace.find("TO_TIMESTAMP('1999-12-31 23:59:58.123456789'"), std::string::npos)
      << "the traced run writes its values into the text";
  disconnect();
  const std::vector<std::string> traced = stored_cells(path, "TRACED");
  // Three rows of sixteen columns make 48 cells. The count keeps two empty results from passing as
  // equal.
  EXPECT_EQ(traced.size(), rows.size() * schema.size());
  EXPECT_EQ(stored_cells(path, "BOUND"), traced);
}

// Regression: a NUMBER of 39 or 40 digits (a value computed in Oracle) kept
// them bound but lost two written as a literal, as a traced run writes it.
TEST_F(writer_values_test, numbers_of_40_digits_arrive_whole_bound_and_traced) {
  // The first has 4 + 36 = 40 digits, the second 30 + 9 = 39, both beyond the 38 that a NUMBER
  // column can declare.
  const char* texts[] = {"1421.651162790697674418604651162790697674", "-123456789012345678901234567890.123456789"};
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4, 0, true));
  schema.push_back(column(u"V", VT_DECIMAL, 0, false, {}, ole_variant(), u"NUMBER"));
  std::vector<row_values> rows;
  for (const char* text : texts) {
    // Parsed here rather than by decimal(), so that the test can make sure the number is held in
    // the wide form before sending it. A value that fell back to the ordinary form would not
    // exercise this case.
    const auto wide = oracle_number::parse(text);
    ASSERT_TRUE(wide.ok() && wide.value.is_wide()) << text;
    ole_variant value;
    value.set_decimal(wide.value);
    rows.push_back({{u"ID", ole_variant(static_cast<int>(rows.size()) + 1)}, {u"V", value}});
  }
  const std::string log = test_env::make_temp_dir("wide") + "/trace.log";
  for (const char16_t* table : {u"TRACED", u"BOUND"}) {
    SCOPED_TRACE(tk_ucs2_to_utf8(table));
    std::unique_ptr<tk_logger> logger;
    // As in the test above, the logger exists only for the TRACED table and makes the writer put
    // the values into the statement text.
    if (std::u16string(table) == u"TRACED") logger = std::make_unique<tk_logger>(log.c_str(), true, 3, false);
    auto target = db().create_table(table, schema, udb_indexes());
    for (const auto& values : rows) EXPECT_NO_THROW(target->append_record(*record(values)));
  }
  std::ifstream written(log);
  const std::string trace((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  // Finding all 40 digits unbroken in the log shows both that the literal path was taken and that
  // the literal itself is complete.
  EXPECT_NE(trace.find(texts[0]), std::string::npos) << "the traced run writes its values into the text";
  // The stored text is compared digit for digit, and both tables must hold the same two values.
  // Each call disconnects again, which is harmless as no OCI work follows.
  for (const char* table : {"TRACED", "BOUND"})
    EXPECT_EQ(sqlite_column(std::string("SELECT V FROM ") + table + " ORDER BY ID"),
              (std::vector<std::string>{std::string("text:") + texts[0], std::string("text:") + texts[1]}));
}

namespace {

using namespace writer_test;

class writer_long_text_test : public WriterEngineTest {};

// A table the target already holds, with a LONG and an NVARCHAR2(2000)
// column, takes values longer than one literal in a run that writes its
// values into the statement text (as it does into Oracle): each arrives
// whole, bound by name.
TEST_F(writer_long_text_test, long_values_into_an_existing_table_arrive_whole_when_written_as_text) {
  db().query(u"CREATE TABLE \"OLD\" (\"ID\" NUMBER(10), \"L\" LONG, \"N\" NVARCHAR2(2000))");
  db().get_tables();
  // Each piece is ten UTF-16 units, so the text ends at 9000 units, or 9900 bytes in UTF-8. The
  // apostrophe in every piece would break a literal that is not quoted properly.
  std::u16string long_text;
  while (long_text.size() < 9000) long_text += u"O'Brien \u00e9 ";
  // Fills the 2000 characters of the column. At three UTF-8 bytes each that is 6000 bytes, beyond
  // the 4000 that an Oracle text literal may hold.
  const std::u16string national(2000, u'\u4e2d');
  {
    const std::string log = test_env::make_temp_dir("long_text") + "/trace.log";
    // Tracing lasts for this block only. The target is declared later and so is released first,
    // and both are gone before the disconnect below.
    tk_logger logger(log.c_str(), true, 3, false);
    auto target = db().get_table(u"OLD", 2);
    EXPECT_NO_THROW(target->append_record(
        *record({{u"ID", ole_variant(1)}, {u"L", ole_variant(long_text)}, {u"N", ole_variant(national)}})));
  }
  disconnect();
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT L, N FROM OLD", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  // The text is fetched before its length, so that sqlite3_column_bytes counts the UTF-8 form just
  // returned. The explicit length keeps the comparison from stopping early.
  auto text_of = [&](int c) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
    return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)));
  };
  // EXPECT_TRUE on the comparison, so that a mismatch does not print the whole text.
  EXPECT_TRUE(text_of(0) == tk_ucs2_to_utf8(long_text));
  EXPECT_TRUE(text_of(1) == tk_ucs2_to_utf8(national));
  sqlite3_finalize(stmt);
  sqlite3_close(raw);
}

}  // namespace
