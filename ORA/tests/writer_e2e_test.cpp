// End to end on the embedded engine: tables of every type the dump reader
// produces, rows with NULLs, quotes, national text, dates, 38-digit numbers
// and LOBs of 0, 1 and 100 000 bytes, read back through ora_table and
// through SQLite's own API; merges into existing tables; bad records.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

#include "ORA/ora_excep.h"
#include "ORA/ora_qres.h"
#include "ORA/tests/writer_fixture.h"
#include "TK/tk_utils.h"

namespace {

using namespace writer_test;

// Text of exactly `units` UTF-16 units. The piece has 14 units, so for 100000 it is added 7143
// times, giving 100002, and the last two are cut. Its characters take one, two or three bytes in
// UTF-8, so a mix-up of characters and bytes changes the length. None is a surrogate pair, so the
// cut cannot split a character.
std::u16string long_text(std::size_t units) {
  const std::u16string piece = u"abc \u00e9\u00df \u041c\u0438\u0440 \u4e16\u754c ";
  std::u16string text;
  while (text.size() < units) text += piece;
  text.resize(units);
  return text;
}

// The cast keeps the value modulo 256, and because 7 is odd, 256 bytes in a row are all different.
// A large result therefore holds zero bytes too, the first at index 219, where a reader that stops
// at a terminator would fall short. A single byte is 3.
std::vector<std::uint8_t> bytes_of(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

// The order matters: all_type_rows lists its fields in the same one, and the round trip test
// reaches S and L by their positions, 4 and 10. A new column belongs at the end, with a value in
// every row.
void all_types(udb_schema& schema) {
  schema.push_back(column(u"ID", VT_I4, 0, true));
  schema.push_back(column(u"N38", VT_DECIMAL, 0, false, decimal_traits(38, 0)));
  schema.push_back(column(u"DEC", VT_DECIMAL, 0, false, decimal_traits(12, 2)));
  schema.push_back(column(u"R", VT_R8));
  schema.push_back(column(u"S", VT_BSTR, 50));
  schema.push_back(column(u"V", VT_BSTR, 40, false, {}, ole_variant(), u"VARCHAR2(40)"));
  schema.push_back(column(u"CH", VT_BSTR, 3, false, {}, ole_variant(), u"CHAR(3)"));
  schema.push_back(column(u"D", VT_DATE));
  schema.push_back(column(u"TS", VT_DATE, 0, false, timestamp_traits()));
  schema.push_back(column(u"RW", VT_BLOB, 16));
  schema.push_back(column(u"L", VT_BSTR, 0, false, long_traits()));
  schema.push_back(column(u"C", VT_BSTR, 0));
  schema.push_back(column(u"B", VT_BLOB, 0));
}

using row_values = std::vector<std::pair<std::u16string, ole_variant>>;

// The row with ID n is element n - 1, which is how the round trip test finds what was sent. Row 1
// fills every column; its 38 digits are made from text, since a double keeps only about 17. Row 2
// is NULL apart from its key and three empty values, in V, C and B. Row 3 has the odd ones: an
// integer and a double for DECIMAL columns, a character outside the BMP, and LOBs of one character
// and one byte.
std::vector<row_values> all_type_rows() {
  const ole_variant null = ole_variant::make_null();
  return {
      {{u"ID", ole_variant(1)},
       {u"N38", ole_variant::from_wstring(u"12345678901234567890123456789012345678", VT_DECIMAL)},
       {u"DEC", ole_variant::from_wstring(u"1234567890.25", VT_DECIMAL)},
       {u"R", ole_variant(-2.5e-3)},
       {u"S", ole_variant(u"O'Brien \u00ab\u03a9\u03bc\u03ad\u03b3\u03b1\u00bb \u65e5\u672c")},
       {u"V", ole_variant(u"it''s plain")},
       {u"CH", ole_variant(u"abc")},
       {u"D", ole_variant(when(2021, 3, 4, 5, 6, 7))},
       {u"TS", ole_variant(when(1999, 12, 31))},
       {u"RW", ole_variant(bytes_of(16))},
       {u"L", ole_variant(u"long 'text'")},
       {u"C", ole_variant(long_text(100000))},
       {u"B", ole_variant(bytes_of(100000))}},
      {{u"ID", ole_variant(2)},
       {u"N38", null},
       {u"DEC", null},
       {u"R", null},
       {u"S", null},
       {u"V", ole_variant(u"")},
       {u"CH", null},
       {u"D", null},
       {u"TS", null},
       {u"RW", null},
       {u"L", null},
       {u"C", ole_variant(u"")},
       {u"B", ole_variant(std::vector<std::uint8_t>{})}},
      {{u"ID", ole_variant(3)},
       {u"N38", ole_variant(-1)},
       {u"DEC", ole_variant(0.5)},
       {u"R", ole_variant(1e125)},
       {u"S", ole_variant(u"\U0001F600")},
       {u"V", null},
       {u"CH", null},
       {u"D", null},
       {u"TS", null},
       {u"RW", null},
       {u"L", null},
       {u"C", ole_variant(u"\u00e9")},
       {u"B", ole_variant(bytes_of(1))}},
  };
}

// Oracle stores an empty string as NULL, so a value sent as "" may come back as either. Empty byte
// arrays count as nothing as well, which means an empty LOB and a NULL one look alike to this
// check.
bool is_nothing(const ole_variant& v) {
  return v.is_empty() || v.is_null() || (v.vt() == VT_BSTR && v.get_bstr().empty()) ||
         (v.vt() == VT_ARRAY_UI1 && v.get_byte_array().empty());
}

void expect_same(const ole_variant& got, const ole_variant& sent, const std::u16string& name) {
  SCOPED_TRACE(tk_ucs2_to_utf8(name));
  if (is_nothing(sent)) {
    EXPECT_TRUE(is_nothing(got)) << got.to_string();
  } else if (sent.vt() == VT_ARRAY_UI1) {
    EXPECT_EQ(got.get_byte_array(), sent.get_byte_array());
  } else if (sent.vt() == VT_R8 || sent.vt() == VT_I4) {
    EXPECT_DOUBLE_EQ(got.to_double(), sent.to_double());
  } else {
    EXPECT_EQ(got.to_wstring(), sent.to_wstring());
  }
}

class writer_end_to_end_test : public WriterEngineTest {};

// The rows are checked twice: through a second recordset on the same connection, then in the
// database file once the session is closed. The first check could pass on data the session has not
// yet written out; the second could not.
TEST_F(writer_end_to_end_test, every_type_round_trips) {
  udb_schema schema(0);
  all_types(schema);
  udb_indexes indexes;
  indexes.push_back(udb_index(u"PK_E2E", true, true, {u"ID"}));
  auto table = db().create_table(u"E2E", schema, indexes);
  const auto rows = all_type_rows();
  for (const auto& values : rows) ASSERT_NO_THROW(table->append_record(*record(values)));
  EXPECT_EQ(table->record_count, 3);

  auto back = db().get_table(u"E2E", 2);
  EXPECT_EQ(back->record_count, 3);
  ASSERT_EQ(back->schema.size(), schema.size());
  EXPECT_EQ(back->schema[10]->native_type, u"LONG");
  // 50 characters: NVARCHAR2(100), room for 50 beyond the BMP; the describe
  // gives its bytes, two a unit.
  EXPECT_EQ(back->schema[4]->size, 100);
  EXPECT_EQ(back->schema[4]->native_type, u"NVARCHAR2");
  // Keyed by ID, since the rows are read without relying on their order. Three different keys,
  // with a record count of 3, mean that each row came back.
  std::map<int, int> seen;
  while (!back->is_eof()) {
    // The loop steps on before it uses the record, so what get_item() hands out has to stay valid
    // past one next().
    const udb_record& got = *back->get_item();
    back->next();
    const int id = static_cast<int>(got[0]->to_double());
    // Must stop the test on a strange ID, which would index outside `rows` below.
    ASSERT_TRUE(id >= 1 && id <= 3);
    ++seen[id];
    const row_values& sent = rows[id - 1];
    for (std::size_t i = 0; i < sent.size(); ++i) {
      if (sent[i].first == u"CH" && !is_nothing(sent[i].second)) continue;  // blank-padded
      expect_same(*got[i], sent[i].second, sent[i].first);
    }
  }
  EXPECT_EQ(seen.size(), 3u);

  // The file as SQLite sees it, after the session ends: the LOBs of the
  // last row are there too. The tables run on the engine, so they go first.
  table.reset();
  back.reset();
  disconnect();
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT \"ID\", \"C\", \"B\", \"S\", \"N38\" FROM \"E2E\" ORDER BY \"ID\"", -1,
                               &stmt, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(raw);
  std::vector<std::string> clobs, blobs, texts, numbers;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    // Copies the cell at once, because SQLite's pointer is good only until the next step. The
    // length is asked for after the text, so that it counts the UTF-8 bytes. NULL becomes an empty
    // string.
    auto text_at = [&](int i) {
      const auto* p = sqlite3_column_text(stmt, i);
      return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(stmt, i)) : std::string();
    };
    clobs.push_back(text_at(1));
    // SQLite returns a null pointer for a blob of zero length, and a std::string must not be built
    // from one.
    const auto* blob = static_cast<const char*>(sqlite3_column_blob(stmt, 2));
    blobs.push_back(blob ? std::string(blob, sqlite3_column_bytes(stmt, 2)) : std::string());
    texts.push_back(text_at(3));
    numbers.push_back(text_at(4));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(raw);
  ASSERT_EQ(clobs.size(), 3u);
  EXPECT_EQ(clobs[0], tk_ucs2_to_utf8(long_text(100000)));
  EXPECT_EQ(clobs[1], "");
  EXPECT_EQ(clobs[2], "\xc3\xa9");
  const auto big = bytes_of(100000);
  EXPECT_EQ(blobs[0], std::string(big.begin(), big.end()));
  EXPECT_EQ(blobs[1], "");
  EXPECT_EQ(blobs[2], std::string(1, '\3'));
  EXPECT_EQ(texts[0], tk_ucs2_to_utf8(rows[0][4].second.get_bstr()));
  // Read as text, so all 38 digits are compared without rounding.
  EXPECT_EQ(numbers[0], "12345678901234567890123456789012345678");
}

// Storing row 2 means lifting NOT NULL from D and V. That change must leave the types alone, which
// the dictionary query confirms, and must not touch ID, which never received a NULL.
TEST_F(writer_end_to_end_test, null_into_not_null_column_keeps_the_column_type) {
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4, 0, true));
  schema.push_back(column(u"D", VT_DATE, 0, true));
  schema.push_back(column(u"V", VT_BSTR, 10, true, {}, ole_variant(), u"VARCHAR2(10)"));
  auto table = db().create_table(u"NN", schema, udb_indexes());
  table->append_record(
      *record({{u"ID", ole_variant(1)}, {u"D", ole_variant(when(2020, 5, 6, 7, 8, 9))}, {u"V", ole_variant(u"v")}}));
  ASSERT_NO_THROW(table->append_record(
      *record({{u"ID", ole_variant(2)}, {u"D", ole_variant::make_null()}, {u"V", ole_variant::make_null()}})));
  ora_query_results types(*engine, 2,
                          u"select COLUMN_NAME, DATA_TYPE from USER_TAB_COLUMNS where "
                          u"table_name = 'NN'");
  std::map<std::u16string, std::u16string> type_of;
  // No next() here: get_item() of the query results moves on by itself, unlike that of a table's
  // recordset.
  while (!types.is_eof()) {
    const udb_record& row = *types.get_item();
    type_of[row[0]->to_wstring()] = row[1]->to_wstring();
  }
  EXPECT_EQ(type_of[u"D"], u"DATE");
  // The dump said VARCHAR2(10), but the column is created as NVARCHAR2.
  EXPECT_EQ(type_of[u"V"], u"NVARCHAR2");
  auto back = db().get_table(u"NN", 2);
  EXPECT_EQ(back->record_count, 2);
  EXPECT_FALSE(back->schema[1]->b_not_null);
  EXPECT_TRUE(back->schema[0]->b_not_null);
}

// When the table exists, the schema that counts is the target's: B, X, A with its own default and
// key, not the A, B of the dump. Values find their columns by name.
TEST_F(writer_end_to_end_test, merge_into_an_existing_table_by_name) {
  db().query(
      u"CREATE TABLE \"M\" (\"B\" NVARCHAR2(10) DEFAULT 'dflt', \"X\" NUMBER(5), \"A\" "
      u"NUMBER(10) NOT NULL, CONSTRAINT \"PK_M\" PRIMARY KEY (\"A\"))");
  // The table was made by a plain query, so the list has to be read again before create_table can
  // know that it exists.
  db().get_tables();
  ASSERT_TRUE(db().is_table_exist(u"M"));
  udb_schema dump(0);
  dump.push_back(column(u"A", VT_I4, 0, true));
  dump.push_back(column(u"B", VT_BSTR, 10));
  auto table = db().create_table(u"M", dump, udb_indexes());
  EXPECT_EQ(table->schema[0]->name, u"B");
  EXPECT_EQ(table->schema[0]->default_value.to_wstring(), u"dflt");
  ASSERT_GE(table->key_index, 0);
  EXPECT_EQ(table->indexes[table->key_index].name, u"PK_M");

  // Two fields for three columns: only theirs are named, X takes its default.
  table->append_record(*record({{u"A", ole_variant(1)}, {u"B", ole_variant(u"one")}}));
  // A bad record fails alone; rows before and after it stay.
  EXPECT_THROW(table->append_record(*record({{u"A", ole_variant(2)}, {u"B", ole_variant(u"far too long text")}})),
               ora_exception);
  // Q matches no column of the table, so the record is refused rather than stored without the
  // value.
  EXPECT_THROW(table->append_record(*record({{u"A", ole_variant(3)}, {u"Q", ole_variant(u"?")}})), tk_exception);
  table->append_record(*record({{u"B", ole_variant(u"four")}, {u"X", ole_variant(4)}, {u"A", ole_variant(4)}}));
  auto back = db().get_table(u"M", 2);
  // Of the four records tried, those with A = 1 and A = 4 are left.
  EXPECT_EQ(back->record_count, 2);
}

// Records whose fields come in another order, under names of the same
// lengths, are matched to the columns anew: each value lands in its column.
TEST_F(writer_end_to_end_test, fields_in_another_order_are_matched_anew) {
  udb_schema schema(0);
  schema.push_back(column(u"A", VT_I4));
  schema.push_back(column(u"B", VT_I4));
  auto table = db().create_table(u"L", schema, udb_indexes());
  table->append_record(*record({{u"A", ole_variant(1)}, {u"B", ole_variant(10)}}));
  table->append_record(*record({{u"B", ole_variant(20)}, {u"A", ole_variant(2)}}));
  // Repeats the order of the record before it, so a matching that was just redone is used again;
  // the next record goes back to the first order.
  table->append_record(*record({{u"B", ole_variant(30)}, {u"A", ole_variant(3)}}));
  table->append_record(*record({{u"A", ole_variant(4)}, {u"B", ole_variant(40)}}));
  auto back = db().get_table(u"L", 2);
  EXPECT_EQ(back->record_count, 4);
  int rows = 0;
  while (!back->is_eof()) {
    const udb_record& got = *back->get_item();
    back->next();
    ++rows;
    // B was always sent as ten times A. Had the second record kept the first one's matching, it
    // would hold A = 20 and B = 2, and 2 is not 200.
    EXPECT_EQ(got[1]->to_double(), 10 * got[0]->to_double()) << "row of A = " << got[0]->to_double();
  }
  EXPECT_EQ(rows, 4);
}

// is_table_exist answers from the list in memory. create_table and delete_tab keep that list up to
// date themselves, while a table made through query() shows up only after get_tables().
TEST_F(writer_end_to_end_test, tables_of_the_list_stay_in_step_with_the_schema) {
  EXPECT_TRUE(db().get_tables().empty());
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4));
  db().create_table(u"Emp", schema, udb_indexes());
  EXPECT_TRUE(db().is_table_exist(u"Emp"));
  EXPECT_FALSE(db().is_table_exist(u"EMP"));  // names match exactly
  db().query(u"CREATE TABLE \"DEPT\" (\"ID\" NUMBER)");
  EXPECT_FALSE(db().is_table_exist(u"DEPT"));  // until the list is read again
  db().get_tables();
  EXPECT_TRUE(db().is_table_exist(u"DEPT"));
  EXPECT_TRUE(db().is_table_exist(u"Emp"));
  EXPECT_TRUE(db().delete_tab(u"Emp"));
  EXPECT_FALSE(db().is_table_exist(u"Emp"));
  db().get_tables();
  EXPECT_FALSE(db().is_table_exist(u"Emp"));
  EXPECT_EQ(db().table_names, std::vector<std::u16string>{u"DEPT"});
}

// FK_C refers to the primary key and FK_CODE to a column without a unique key, which makes
// create_relationships add the constraint P_UI. FK_GONE names a parent that does not exist and
// must not stop the others.
TEST_F(writer_end_to_end_test, foreign_keys_and_views) {
  db().query(
      u"CREATE TABLE \"P\" (\"ID\" NUMBER(10), \"CODE\" NUMBER(10), CONSTRAINT \"PK_P\" "
      u"PRIMARY KEY (\"ID\"))");
  db().query(u"CREATE TABLE \"C\" (\"ID\" NUMBER(10), \"PID\" NUMBER(10), \"PCODE\" NUMBER(10))");
  db().get_tables();
  udb_relationships keys;
  keys.push_back(udb_relationship(u"FK_C", u"", u"C", u"P", {u"PID"}, {u"ID"}, u"on delete cascade "));
  keys.push_back(udb_relationship(u"FK_CODE", u"", u"C", u"P", {u"PCODE"}, {u"CODE"}, u"RESTRICT"));
  keys.push_back(udb_relationship(u"FK_GONE", u"", u"C", u"NOPE", {u"PID"}, {u"ID"}, u""));
  db().create_relationships(keys);
  auto parent = db().get_table(u"P", 1);
  EXPECT_TRUE(parent->indexes.find2(u"P_UI"));
  // Opening the parent reads the foreign keys that reference its primary key.
  ASSERT_EQ(db().relationships.size(), 1u);
  EXPECT_FALSE(db().relationships[0].name.empty());  // named by Oracle: no name is sent
  EXPECT_EQ(db().relationships[0].referencing_table, u"C");
  EXPECT_EQ(db().relationships[0].referencing_columns, std::vector<std::u16string>{u"PID"});
  // Sent in lower case with a trailing space; it comes back in one normal form.
  EXPECT_EQ(db().relationships[0].delete_rule, u"ON DELETE CASCADE");

  // The brackets in V_P have to become quotes, 1V needs another name because it starts with a
  // digit, and NOT_A_VIEW is passed over, as its text starts with a space and not with select.
  db().create_views(
      {{u"V_P", u"select [ID] from P;"}, {u"1V", u"SELECT ID FROM P"}, {u"NOT_A_VIEW", u" select 1 from dual"}});
  ora_query_results views(*engine, 1, u"select VIEW_NAME from SYS.USER_VIEWS");
  std::vector<std::u16string> names;
  while (!views.is_eof()) names.push_back((*views.get_item())[0]->to_wstring());
  // The query has no ORDER BY, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"A1V", u"V_P"}));
  // The new name is kept in names_map, where later lookups of 1V find it.
  EXPECT_EQ(db().names_map.get_tn_mapped_name(u"1V", true), u"A1V");
}

// A dump column named rowid hid SQLite's rowid in the embedded engine: in a
// table with LOBs every row was reported rejected (ORA-22275) while all of
// them were in the table with empty LOBs. Every row and LOB now arrives.
TEST_F(writer_end_to_end_test, a_column_named_rowid_keeps_every_row_and_lob_of_its_table) {
  // SQLite answers to rowid and oid in any letter case, unless a real column has that name and
  // takes it over. The third pair covers mixed case.
  const std::pair<const char*, const char*> cases[] = {{"T1", "rowid"}, {"T2", "oid"}, {"T3", "Rowid"}};
  for (const auto& [table_text, column_text] : cases) {
    const std::u16string table_name = tk_utf8_to_ucs2(table_text), hidden = tk_utf8_to_ucs2(column_text);
    SCOPED_TRACE(column_text);
    udb_schema schema(0);
    schema.push_back(column(u"ID", VT_I4, 0, true));
    schema.push_back(column(hidden, VT_I4));
    schema.push_back(column(u"C", VT_BSTR, 0));
    schema.push_back(column(u"B", VT_BLOB, 0));
    auto table = db().create_table(table_name, schema, {});
    // The sizes grow with the ID, from 1000 units and 10 bytes to 6000 and 60, so a LOB that lands
    // in the wrong row is noticed. The hidden column holds 7, which is no row's ID, so the two
    // cannot be confused.
    for (int id = 1; id <= 6; ++id) {
      ASSERT_NO_THROW(
          table->append_record(*record({{u"ID", ole_variant(id)},
                                        {hidden, ole_variant(7)},
                                        {u"C", ole_variant(long_text(static_cast<std::size_t>(id) * 1000))},
                                        {u"B", ole_variant(bytes_of(static_cast<std::size_t>(id) * 10))}})));
    }
    EXPECT_EQ(table->record_count, 6);
  }
  // Each table object ended with its turn of the loop, so none is still open on the engine when
  // the session closes.
  disconnect();
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  for (const auto& [table, hidden] : cases) {
    SCOPED_TRACE(hidden);
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = std::string("SELECT \"ID\", \"") + hidden + "\", \"C\", \"B\" FROM \"" +
                            std::string(table) + "\" ORDER BY \"ID\"";
    ASSERT_EQ(sqlite3_prepare_v2(raw, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    int id = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      ++id;
      EXPECT_EQ(sqlite3_column_int(stmt, 0), id);
      EXPECT_EQ(sqlite3_column_int(stmt, 1), 7);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2))),
                tk_ucs2_to_utf8(long_text(static_cast<std::size_t>(id) * 1000)));
      const auto bytes = bytes_of(static_cast<std::size_t>(id) * 10);
      EXPECT_EQ(std::string(static_cast<const char*>(sqlite3_column_blob(stmt, 3)),
                            static_cast<std::size_t>(sqlite3_column_bytes(stmt, 3))),
                std::string(bytes.begin(), bytes.end()));
    }
    // Counts the rows read; with the check of each ID above, it shows that 1 to 6 are all there,
    // once each.
    EXPECT_EQ(id, 6);
    sqlite3_finalize(stmt);
  }
  sqlite3_close(raw);
}

// A table of 65,535 columns took minutes before Oracle's limit refused it:
// every name was checked against every earlier one first. The count is now
// checked before any column is named; 1000 columns are still a table.
TEST_F(writer_end_to_end_test, a_table_of_more_than_1000_columns_is_refused_before_its_columns_are_named) {
  // Names run from COL_1 to COL_count, so element 999 is COL_1000.
  auto schema_of = [](int count) {
    auto schema = std::make_unique<udb_schema>(0);
    for (int i = 1; i <= count; ++i) schema->push_back(column(u"COL_" + tk_utf8_to_ucs2(std::to_string(i)), VT_I4));
    return schema;
  };
  const auto widest = schema_of(65535);
  // Caught by hand and not with EXPECT_THROW, because the message has to name the table, its
  // column count and the limit.
  try {
    db().create_table(u"WIDEST", *widest, {});
    ADD_FAILURE() << "created";
  } catch (const tk_exception& e) {
    EXPECT_NE(e.message.find("Table 'WIDEST': it has 65535 columns and Oracle allows at most 1000"), std::string::npos)
        << e.message;
  }
  // A refused table must not be left on the list either.
  EXPECT_FALSE(db().is_table_exist(u"WIDEST"));
  // Exactly at the limit, which is still allowed.
  const auto wide = schema_of(1000);
  auto table = db().create_table(u"WIDE", *wide, {});
  ASSERT_TRUE(table);
  EXPECT_EQ(table->schema.size(), 1000u);
  EXPECT_EQ(table->schema[999]->name, u"COL_1000");
}

}  // namespace
