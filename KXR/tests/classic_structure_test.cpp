// Classic dumps: what stands in row data stays data, a bad value loses its
// row alone, a broken row ends its table with the count, and every table the
// dump describes is either read or named with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <list>
#include <sstream>

#include "KXR/kexo_msg.h"
#include "KXR/kexo_row_errors.h"
#include "KXR/kexo_search.h"
#include "KXR/kexo_table.h"
#include "KXR/values/kexo_oratype.h"
#include "TK/tk_errh.h"
#include "classic_fixture.h"
#include "pump_fixture.h"
#include "testsupport/error_place_print.h"
#include "testsupport/test_env.h"

using namespace classic_fixture;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Table T (ID NUMBER(2), TXT VARCHAR2(200), DOC LONG) whose second row holds
// `text` in TXT and DOC, then table U with one row.
std::string dump_with_text(int version, const std::string& text) {
  dump d({.version = version});
  d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"ID\" NUMBER(2), \"TXT\" VARCHAR2(200), \"DOC\" LONG)");
  d.line("INSERT INTO \"T\" (\"ID\", \"TXT\", \"DOC\") VALUES (:1, :2, :3)");
  if (version == 7) d.description({{2, 22}, {1, 200}, {8, 0}});
  else d.description8({{2, 22}, {1, 200}, {8, 0}});
  d.row({number(1), std::string("a"), std::string("b")});
  d.row({number(2), text, text});
  d.row({number(3), std::string("c"), std::string("d")});
  d.end_of_rows();
  d.line("TABLE \"U\"").line("CREATE TABLE \"U\" (\"X\" NUMBER(2))");
  d.line("INSERT INTO \"U\" (\"X\") VALUES (:1)");
  if (version == 7) d.description({{2, 22}});
  else d.description8({{2, 22}});
  d.row({number(9)}).end_of_rows();
  return d.line("EXIT").line("EXIT").bytes();
}

TEST(classic_structure, text_in_values_is_never_read_as_structure) {
  const std::string texts[] = {
      "x\nCREATE TABLE \"ZZ\" (\"Q\" NUMBER) PCTFREE 10 TABLESPACE \"USERS\"\n",
      "x\nDROP TABLE \"ZZ\"\n",
      "x\nTABLE \"ZZ\"\n",
      "-- script\nCREATE TABLE \"ZZ\" (\"Q\" NUMBER)\nINSERT INTO \"ZZ\" (\"Q\") VALUES (:1)\nGRANT SELECT ON \"T\" TO "
      "PUBLIC\nALTER TABLE \"T\" ADD PRIMARY KEY (\"ID\")\nCREATE INDEX \"I\" ON \"T\" (\"ID\")\nEXIT\n",
  };
  for (int version : {7, 10}) {
    for (const std::string& text : texts) {
      SCOPED_TRACE("version " + std::to_string(version) + ": " + text);
      kexo_reader reader;
      reader.m_collect_sql = true;
      auto file = open_bytes(dump_with_text(version, text));
      EXPECT_EQ(file->get_tables(), (std::vector<std::u16string>{u"T", u"U"}));
      EXPECT_TRUE(reader.m_lst_statements.empty()) << reader.m_lst_statements.front();
      EXPECT_TRUE(reader.m_lst_losses.empty());
      auto t = file->get_table(u"T", 1);
      ASSERT_TRUE(t);
      EXPECT_TRUE(t->indexes.empty()) << "an ALTER or INDEX line inside a value is data";
      walk_result w = walk(*t);
      EXPECT_EQ(w.errors, std::vector<std::string>{});
      EXPECT_EQ(w.rows, (std::vector<std::string>{"1|a|b", "2|" + text + "|" + text, "3|c|d"}));
      walk_result u = walk(*file->get_table(u"U", 1));
      EXPECT_EQ(u.rows, std::vector<std::string>{"9"});
    }
  }
}

// Table T (ID NUMBER(2), D DATE) with `rows` rows; row `bad` (from 1) holds
// `bad_date` as its date bytes.
std::string dated_rows(int rows, int bad, const std::string& bad_date) {
  dump d({.version = 10});
  d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"ID\" NUMBER(2), \"D\" DATE)");
  d.line("INSERT INTO \"T\" (\"ID\", \"D\") VALUES (:1, :2)").description8({{2, 22}, {12, 7}});
  const std::string date("\x78\x7A\x01\x02\x01\x01\x01", 7);  // 2022-01-02
  for (int i = 1; i <= rows; ++i) d.row({number(i), i == bad ? bad_date : date});
  return d.end_of_rows().line("EXIT").bytes();
}

TEST(classic_structure, a_bad_value_loses_its_row_alone) {
  struct bad_case {
    const char* what;
    std::string date_bytes;  // the bad row's DATE bytes
    const char* reason;
  };
  const bad_case cases[] = {
      {"a DATE of 5 bytes", std::string("\x78\x7A\x01\x02\x01", 5), "A DATE of 5 bytes cannot be read"},
      {"a DATE of 9 bytes", std::string("\x78\x7A\x01\x02\x01\x01\x01\x00\x00", 9), "A DATE of 9 bytes"},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.what);
    kexo_reader reader;
    const std::string bytes = dated_rows(20, 5, c.date_bytes);
    auto file = open_bytes(bytes);
    auto table = file->get_table(u"T", 1);
    ASSERT_TRUE(table);
    walk_result w = walk(*table);
    ASSERT_EQ(w.rows.size(), 19u);
    EXPECT_EQ(w.rows[3].substr(0, 2), "4|");
    EXPECT_EQ(w.rows[4].substr(0, 2), "6|");
    EXPECT_EQ(w.rows[18].substr(0, 3), "20|");
    ASSERT_EQ(w.errors.size(), 1u);
    const std::string& e = w.errors[0];
    EXPECT_TRUE(contains(e, "Table \"T\", record 5")) << e;
    EXPECT_TRUE(contains(e, c.reason)) << e;
    // The bad DATE's bytes follow their length; its row starts with the number 5.
    const std::string length(1, static_cast<char>(c.date_bytes.size()));
    const tk_error_place& at = w.places[0];
    EXPECT_EQ(at.offset, static_cast<std::int64_t>(bytes.find(length + '\0' + c.date_bytes) + 2));
    EXPECT_EQ(at.row_offset, static_cast<std::int64_t>(bytes.find("\x02" + std::string(1, '\0') + number(5))));
    EXPECT_EQ(at.table, u"T");
    EXPECT_EQ(at.column, u"D");
    EXPECT_EQ(static_cast<kexo_table&>(*table).rows_read(), 20);
  }
  // A NUMBER whose digits do not decode.
  kexo_reader reader;
  dump d({.version = 7});
  d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"N\" NUMBER, \"S\" VARCHAR2(5))");
  d.line("INSERT INTO \"T\" (\"N\", \"S\") VALUES (:1, :2)").description({{2, 22}, {1, 5}});
  d.row({number(1), std::string("a")}).row({std::string("\xC1\xFF", 2), std::string("b")});
  d.row({number(3), std::string("c")}).end_of_rows().line("EXIT");
  walk_result w = walk(*open_bytes(d.bytes())->get_table(u"T", 1));
  EXPECT_EQ(w.rows, (std::vector<std::string>{"1|a", "3|c"}));
  ASSERT_EQ(w.errors.size(), 1u);
  EXPECT_TRUE(contains(w.errors[0], "record 2")) << w.errors[0];
  EXPECT_TRUE(contains(w.errors[0], "Invalid NUMBER")) << w.errors[0];
  EXPECT_EQ(w.places[0].offset, d.offset_of("\xC1\xFF"));
  EXPECT_EQ(w.places[0].column, u"N");
  EXPECT_EQ(w.places[0].table, u"T");
}

TEST(classic_structure, a_broken_row_ends_the_table_with_the_count) {
  kexo_reader reader;
  dump d({.version = 10});
  d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"ID\" NUMBER(2), \"S\" VARCHAR2(5))");
  d.line("INSERT INTO \"T\" (\"ID\", \"S\") VALUES (:1, :2)").description8({{2, 22}, {1, 5}});
  for (int i = 1; i <= 4; ++i) d.row({number(i), std::string("v")});
  d.u16(2).raw(number(5)).u16(0x7777).raw("garbage!");  // a length no VARCHAR2(5) has
  d.row({number(6), std::string("w")}).end_of_rows().line("EXIT");
  auto file = open_bytes(d.bytes());
  auto table = file->get_table(u"T", 1);
  table->reset();
  int rows = 0;
  std::string error;
  tk_error_place at;
  while (!table->is_eof()) {
    try {
      table->get_item();
      ++rows;
    } catch (const kexo_row_end& e) {
      error = e.message;
      at = e.place;
      EXPECT_EQ(e.level, tk_level::recoverable);
      EXPECT_TRUE(table->is_eof());
    }
    table->next();  // after the end it does nothing
  }
  EXPECT_EQ(rows, 4);
  EXPECT_TRUE(contains(error, "Table \"T\": 4 rows were read; the rest of the table could not be read")) << error;
  // The length that breaks the row, in the fifth row's second column.
  EXPECT_EQ(at.offset, d.offset_of("\x77\x77"));
  EXPECT_EQ(at.row_offset, d.offset_of("\x77\x77") - 4);
  EXPECT_EQ(at.table, u"T");
  EXPECT_EQ(at.column, u"S");
}

// What a table whose CREATE TABLE line cannot be read says when it is opened.
// Where it says it lies goes to *place.
std::string refusal_of(const std::string& bytes, const std::u16string& name, std::vector<std::u16string>* listed,
                       tk_error_place* place = nullptr) {
  auto file = open_bytes(bytes);
  *listed = file->get_tables();
  try {
    file->get_table(name, 1);
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.level, tk_level::recoverable);
    if (place) *place = e.place;
    return e.message;
  }
  return "(read)";
}

TEST(classic_structure, tables_whose_definition_cannot_be_read_are_named) {
  kexo_reader reader;
  std::vector<std::u16string> listed;
  auto with_table = [](const std::string& create, std::uint16_t charset = 178) {
    dump d({.version = 10, .charset = charset});
    d.line("TABLE \"A\"").line("CREATE TABLE \"A\" (\"X\" NUMBER)");
    return d.raw(create);
  };
  // A zero byte in the name.
  const dump zero = with_table(std::string("CREATE TABLE \"B\0C\" (\"X\" NUMBER)\nEXIT\n", 34));
  tk_error_place place;
  std::string m = refusal_of(zero.bytes(), u"B\\x00C", &listed, &place);
  EXPECT_EQ(listed, (std::vector<std::u16string>{u"A", u"B\\x00C"}));
  EXPECT_TRUE(contains(m, "zero byte")) << m;
  EXPECT_EQ(place.offset, zero.offset_of(std::string_view("CREATE TABLE \"B\0C", 15)));
  EXPECT_EQ(place.table, u"B\\x00C");
  // A name that is not valid text in an AL32UTF8 dump: the table is read
  // under the name as decoded, and named; a second name that decodes alike
  // is read under a key of its own rather than mixed with the first.
  const dump invalid =
      with_table("CREATE TABLE \"B\xFF\" (\"X\" NUMBER)\nCREATE TABLE \"B\xFE\" (\"X\" NUMBER)\nEXIT\n", 873);
  m = refusal_of(invalid.bytes(), u"B\uFFFD", &listed);
  EXPECT_EQ(m, "(read)");
  ASSERT_FALSE(reader.m_lst_losses.empty());
  EXPECT_EQ(reader.m_lst_losses.front(),
            "Table \"B\\xFF\" at byte offset " + std::to_string(invalid.offset_of("CREATE TABLE \"B\xFF")) +
                ": its name is not valid text in the export's character set 873 AL32UTF8; it is read under the name "
                "\"B\xEF\xBF\xBD\"");
  EXPECT_EQ(reader.m_loss_places.front().offset, invalid.offset_of("CREATE TABLE \"B\xFF"));
  EXPECT_EQ(reader.m_loss_places.front().table, u"B\uFFFD");
  // The second is told apart from the first under a key of its own, and read.
  m = refusal_of(invalid.bytes(), u"B\uFFFD.2", &listed);
  EXPECT_EQ(m, "(read)");
  // The dump ends inside the line.
  const std::string cut = with_table("CREATE TABLE \"B\" (\"X\" NUM").bytes();
  m = refusal_of(cut, u"B", &listed);
  EXPECT_TRUE(contains(m, "the dump ends at byte " + std::to_string(cut.size()) + " inside table \"B\"")) << m;
  // A line that never shows its column list.
  m = refusal_of(with_table("CREATE TABLE \"B\" PCTFREE 10\nEXIT\n").bytes(), u"B", &listed);
  EXPECT_TRUE(contains(m, "cannot be found")) << m;
  // The table before stays readable in each case.
  EXPECT_EQ(listed.front(), u"A");
}

TEST(classic_structure, a_dump_cut_between_tables_says_so) {
  kexo_reader reader;
  const std::string whole = dump_with_text(10, "x");
  const std::size_t cut = whole.find("TABLE \"U\"");
  auto file = open_bytes(whole.substr(0, cut));
  EXPECT_EQ(file->get_tables(), std::vector<std::u16string>{u"T"});
  ASSERT_EQ(reader.m_lst_losses.size(), 1u);
  EXPECT_TRUE(contains(reader.m_lst_losses.front(), "ends at byte " + std::to_string(cut)))
      << reader.m_lst_losses.front();
  EXPECT_TRUE(contains(reader.m_lst_losses.front(), "after table \"T\"")) << reader.m_lst_losses.front();
  // Cut inside T's rows: T itself says so, once.
  const std::size_t in_rows = whole.find(std::string("\x01\x00"
                                                     "b",
                                                     3)) +
                              1;
  file = open_bytes(whole.substr(0, in_rows));
  EXPECT_TRUE(reader.m_lst_losses.empty());
  walk_result w = walk(*file->get_table(u"T", 1));
  ASSERT_EQ(w.errors.size(), 1u);
  EXPECT_TRUE(contains(w.errors[0], "the dump ends at byte " + std::to_string(in_rows) + " inside table \"T\""))
      << w.errors[0];
}

TEST(classic_structure, a_column_the_reader_cannot_decode_is_left_out_with_a_message) {
  kexo_reader reader;
  dump d({.version = 10});
  d.line("TABLE \"T\"")
      .line("CREATE TABLE \"T\" (\"ID\" NUMBER(2), \"G\" \"MDSYS\".\"SDO_SOMETHING\", \"S\" VARCHAR2(5))");
  d.line("INSERT INTO \"T\" (\"ID\", \"G\", \"S\") VALUES (:1, :2, :3)").description8({{2, 22}, {23, 4}, {1, 5}});
  d.row({number(1), std::string("\x01\x02\x03\x04", 4), std::string("a")});
  d.row({number(2), std::nullopt, std::string("b")}).end_of_rows().line("EXIT");
  auto file = open_bytes(d.bytes());
  testing::internal::CaptureStderr();
  std::unique_ptr<udb_recordset> table;
  {
    error_handler handler(ora_error_texts_count, ora_error_texts);
    table = file->get_table(u"T", 1);
  }
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(table);
  EXPECT_TRUE(contains(said, "Table \"T\": column \"G\" of type \"MDSYS\".\"SDO_SOMETHING\" is left out")) << said;
  ASSERT_EQ(table->schema.size(), 2u);
  EXPECT_EQ(walk(*table).rows, (std::vector<std::string>{"1|a", "2|b"}));
}

// The dump's last line is an index without its line end: the index is read
// as far as the dump goes. With its column list whole it arrives; cut
// before, it is named as left out. The indexes before it arrive either way.
TEST(classic_structure, an_index_line_without_its_end_is_read_or_named) {
  kexo_reader reader;
  dump d({.version = 10});
  d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"ID\" NUMBER(2), \"S\" VARCHAR2(5))");
  d.line("INSERT INTO \"T\" (\"ID\", \"S\") VALUES (:1, :2)").description8({{2, 22}, {1, 5}});
  d.row({number(1), std::string("a")}).end_of_rows();
  d.line("CREATE INDEX \"I_A\" ON \"T\" (\"ID\" )  PCTFREE 10 LOGGING");
  d.line("CREATE UNIQUE INDEX \"I_S\" ON \"T\" (\"S\", \"ID\" )  PCTFREE 10 LOGGING");
  const std::string& whole = d.bytes();
  const std::size_t last = whole.rfind("CREATE UNIQUE INDEX");
  struct cut_case {
    const char* what;
    std::size_t size;
    std::vector<std::u16string> indexes;
  } cases[] = {
      {"the line ends", whole.size(), {u"I_A", u"I_S"}},
      {"cut before the line end", whole.size() - 1, {u"I_A", u"I_S"}},
      {"cut after the column list", whole.find(")", last) + 1, {u"I_A", u"I_S"}},
      {"cut inside the column list", whole.find("\"ID", last) + 2, {u"I_A"}},
      {"cut after the table's name", whole.find("\"T\"", last) + 3, {u"I_A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto file = open_bytes(whole.substr(0, c.size));
    pump_fixture::report_recorder recorder;
    auto t = file->get_table(u"T", 1);
    ASSERT_TRUE(t);
    std::vector<std::u16string> names;
    for (const auto& index : t->indexes) names.push_back(index.name);
    EXPECT_EQ(names, c.indexes);
    EXPECT_EQ(walk(*t).rows, std::vector<std::string>{"1|a"});
    if (c.indexes.size() == 2) {
      EXPECT_TRUE(recorder.reports.empty()) << recorder.reports.front();
      continue;
    }
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_TRUE(contains(recorder.reports[0],
                         "Table \"T\": index \"I_S\" is left out: the dump ends at byte " + std::to_string(c.size)))
        << recorder.reports[0];
  }
}

// The reason opening a table gives why it cannot be read; empty when it opens.
std::string open_failure(kexo_file& file, const std::u16string& name) {
  try {
    file.get_table(name, 1);
  } catch (const tk_exception& e) {
    return e.message;
  }
  return {};
}

// An INSERT block the scan has no usable definition for (a table with no
// CREATE TABLE line, as a nested table's storage table is written; a
// definition that does not parse; a name with a zero byte) is walked by its
// own column description, and the table after it arrives. A table with no
// definition is read by its INSERT line and description; the others alone
// are named with their reason and their rows counted. Z's block has another
// column count than T's, so T's columns cannot frame it.
TEST(classic_structure, a_block_without_a_usable_definition_is_walked_by_its_description) {
  struct block_case {
    const char* what;
    std::string definition;  // the lines before Z's INSERT line
    std::u16string listed;   // the key Z is listed under
    const char* reason;
  } cases[] = {
      {"no definition", "", u"Z", ""},
      {"a definition that does not parse", "TABLE \"Z\"\nCREATE TABLE \"Z\" (\"ID\" VARCHAR2(), \"S\" VARCHAR2(10))\n",
       u"Z", ""},
      {"a name with a zero byte",
       "TABLE \"Z\"\nCREATE TABLE \"Z" + std::string(1, '\0') + "\" (\"ID\" NUMBER(2), \"S\" VARCHAR2(10))\n",
       u"Z\\x00", "its name holds a zero byte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kexo_reader reader;
    dump d({.version = 10});
    d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"ID\" NUMBER(2))");
    d.line("INSERT INTO \"T\" (\"ID\") VALUES (:1)").description8({{2, 22}});
    d.row({number(1)}).end_of_rows();
    d.raw(c.definition);
    const std::string z_name = c.definition.find('\0') != std::string::npos ? std::string("\"Z\0\"", 4) : "\"Z\"";
    d.raw("INSERT INTO " + z_name + " (\"ID\", \"S\") VALUES (:1, :2)\n").description8({{2, 22}, {1, 10}});
    d.row({number(2), std::string("zz")}).row({number(3), std::nullopt}).end_of_rows();
    d.line("TABLE \"U\"").line("CREATE TABLE \"U\" (\"X\" NUMBER(2))");
    d.line("INSERT INTO \"U\" (\"X\") VALUES (:1)").description8({{2, 22}});
    d.row({number(9)}).end_of_rows().line("EXIT");
    const std::int64_t at = d.offset_of("INSERT INTO " + z_name);
    auto file = open_bytes(d.bytes());
    EXPECT_EQ(file->get_tables(), (std::vector<std::u16string>{u"T", u"U", c.listed}));
    EXPECT_TRUE(reader.m_lst_losses.empty()) << reader.m_lst_losses.front();
    if (c.definition.empty()) {
      EXPECT_EQ(reader.m_rows_not_read, 0);
      auto z = file->get_table(c.listed, 1);
      ASSERT_TRUE(z);
      EXPECT_EQ(walk(*z).rows, (std::vector<std::string>{"2|zz", "3|~"}));
      EXPECT_EQ(z->schema[1]->native_type, u"VARCHAR2(10)");
    } else {
      EXPECT_EQ(reader.m_rows_not_read, 2);
      const std::string failure = open_failure(*file, c.listed);
      EXPECT_FALSE(failure.empty());
      EXPECT_TRUE(contains(failure, c.reason)) << failure;
      if (*c.reason) {
        EXPECT_TRUE(contains(failure, "the 2 rows behind its INSERT line at byte offset " + std::to_string(at)))
            << failure;
      }
    }
    EXPECT_EQ(walk(*file->get_table(u"T", 1)).rows, std::vector<std::string>{"1"});
    EXPECT_EQ(walk(*file->get_table(u"U", 1)).rows, std::vector<std::string>{"9"});
  }
}

// A value holding the lines of a table the target may hold.
const std::string ddl_value =
    "x\nTABLE \"ZZ\"\nCREATE TABLE \"ZZ\" (\"Q\" NUMBER) PCTFREE 10 TABLESPACE \"USERS\"\nDROP TABLE \"ZZ\"\n";

// One byte of T's INSERT line changed: the line no longer parses, but the
// column description of T stands behind it, so its rows are stepped over by
// their framing, counted and named; the scan resumes where they provably
// end, and U is read. No value is ever read as a line.
TEST(classic_structure, rows_behind_a_damaged_insert_line_are_named_and_the_scan_resumes_after_them) {
  const std::string whole = dump_with_text(10, ddl_value);
  const std::size_t insert = whole.find("INSERT INTO \"T\"");
  struct damage_case {
    const char* what;
    std::size_t at;
    char byte;
  } cases[] = {
      {"the blank after INSERT", insert + 6, '\x0F'},
      {"a letter of INSERT", insert + 2, 'X'},
      {"a letter of INTO", insert + 8, '\x01'},
      // T still waits for its rows: the block is T's, not a table of its own.
      {"the table's name", insert + 13, 'X'},
      {"the line end before the INSERT line", insert - 1, ' '},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = whole;
    bytes[c.at] = c.byte;
    kexo_reader reader;
    reader.m_collect_sql = true;
    auto file = open_bytes(bytes);
    EXPECT_EQ(file->get_tables(), (std::vector<std::u16string>{u"T", u"U"}));
    EXPECT_TRUE(reader.m_lst_statements.empty());
    ASSERT_EQ(reader.m_lst_losses.size(), 1u);
    const std::string& loss = reader.m_lst_losses.front();
    EXPECT_TRUE(contains(loss, "Table \"T\": 3 rows at byte offset ")) << loss;
    // The loss is placed in T's block, from the damaged line on.
    const tk_error_place& where = reader.m_loss_places.front();
    EXPECT_EQ(where.table, u"T");
    ASSERT_TRUE(where.offset.has_value());
    EXPECT_GT(*where.offset, static_cast<std::int64_t>(whole.rfind('\n', insert - 2)));
    EXPECT_LT(*where.offset, static_cast<std::int64_t>(whole.find("\nTABLE \"U\"")));
    EXPECT_TRUE(contains(loss, "The table is read after this damage")) << loss;
    EXPECT_TRUE(contains(loss, "read on from byte offset " + std::to_string(whole.find("\nTABLE \"U\"")))) << loss;
    EXPECT_EQ(reader.m_rows_not_read, 3);
    EXPECT_EQ(walk(*file->get_table(u"U", 1)).rows, std::vector<std::string>{"9"});
  }
}

// A broken row: the framing cannot be followed past it, and nothing proves
// where a later section starts, so the scan stops there and says from which
// byte nothing is read. The value behind the break stays unread.
TEST(classic_structure, a_broken_row_stops_the_scan_and_names_the_offset) {
  kexo_reader reader;
  reader.m_collect_sql = true;
  dump d({.version = 10});
  d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"ID\" NUMBER(2), \"S\" VARCHAR2(200))");
  const std::int64_t insert = static_cast<std::int64_t>(d.bytes().size());
  d.line("INSERT INTO \"T\" (\"ID\", \"S\") VALUES (:1, :2)").description8({{2, 22}, {1, 200}});
  d.row({number(1), std::string("a")});
  d.u16(2).raw(number(2)).u16(0x7777).raw("broken");  // two bytes of row 2 damaged
  d.row({number(3), ddl_value}).end_of_rows();
  d.line("TABLE \"U\"").line("CREATE TABLE \"U\" (\"X\" NUMBER(2))");
  d.line("INSERT INTO \"U\" (\"X\") VALUES (:1)").description8({{2, 22}});
  d.row({number(9)}).end_of_rows().line("EXIT");
  auto file = open_bytes(d.bytes());
  EXPECT_EQ(file->get_tables(), std::vector<std::u16string>{u"T"});
  EXPECT_TRUE(reader.m_lst_statements.empty());
  ASSERT_EQ(reader.m_lst_losses.size(), 1u);
  EXPECT_TRUE(contains(reader.m_lst_losses.front(), ": the rows of table \"T\"")) << reader.m_lst_losses.front();
  EXPECT_EQ(reader.m_loss_places.front().offset, insert);
  EXPECT_TRUE(contains(reader.m_lst_losses.front(), "No table after that point is read"));
  walk_result w = walk(*file->get_table(u"T", 1));
  EXPECT_EQ(w.rows, std::vector<std::string>{"1|a"});
  ASSERT_EQ(w.errors.size(), 1u);
  EXPECT_TRUE(contains(w.errors[0], "1 row was read; the rest of the table could not be read")) << w.errors[0];
}

// A name given twice (Oracle never writes one) is made unique and said;
// the values of both columns arrive, each in its own column.
TEST(classic_structure, a_column_named_twice_is_renamed_and_reported) {
  kexo_reader reader;
  dump d({.version = 10});
  d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"ID\" NUMBER(2), \"S\" VARCHAR2(5), \"ID\" VARCHAR2(5))");
  d.line("INSERT INTO \"T\" (\"ID\", \"S\", \"ID\") VALUES (:1, :2, :3)").description8({{2, 22}, {1, 5}, {1, 5}});
  d.row({number(1), std::string("a"), std::string("x")});
  d.row({number(2), std::string("b"), std::nullopt}).end_of_rows().line("EXIT");
  auto file = open_bytes(d.bytes());
  auto [table, reports, said] = open_reporting([&] { return file->get_table(u"T", 1); });
  ASSERT_TRUE(table);
  EXPECT_TRUE(contains(said,
                       "Column \"ID\" is named twice in the description of table \"T\"; the second is read as "
                       "\"ID_\""))
      << said;
  EXPECT_EQ(reports, 1) << "the renamed column counts as a loss";
  std::vector<std::u16string> names;
  for (const auto& f : table->schema) names.push_back(f->name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"ID", u"S", u"ID_"}));
  EXPECT_EQ(walk(*table).rows, (std::vector<std::string>{"1|a|x", "2|b|~"}));
}

std::string read_real(const std::string& name) {
  std::ifstream in(test_env::real_dump_path(name), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct real_table {
  std::u16string name;
  std::size_t rows;
};

void expect_counts(kexo_file& file, const std::vector<real_table>& truths) {
  std::vector<std::u16string> names;
  for (const auto& t : truths) names.push_back(t.name);
  EXPECT_EQ(file.get_tables(), names);
  for (const auto& t : truths) {
    walk_result w = walk(*file.get_table(t.name, 1));
    EXPECT_EQ(w.rows.size(), t.rows);
    EXPECT_EQ(w.errors, std::vector<std::string>{});
  }
}

TEST(classic_structure, real_dumps_read_with_their_truths) {
  kexo_reader reader;
  reader.m_collect_sql = true;
  auto bus = open_bytes(read_real("busticket_exp_v10_we8mswin1252.dmp"));
  EXPECT_TRUE(reader.m_lst_losses.empty());
  // The definitions are in the Windows client's set, the values in the database's.
  EXPECT_EQ(reader.charset().ddl_id(), 178);
  EXPECT_EQ(reader.charset().database_id(), kexo_id_al32utf8);
  expect_counts(*bus, {{u"AA", 28},
                       {u"BUS", 3},
                       {u"BUSDETAILS", 7},
                       {u"DEMO", 11},
                       {u"DESTINATION", 31},
                       {u"PAYMENT", 1},
                       {u"TICKETID", 1},
                       {u"USERDETAILS", 10}});
  auto details = bus->get_table(u"BUSDETAILS", 1);
  ASSERT_EQ(details->schema[2]->name, u"A/C");
  walk_result w = walk(*details);
  EXPECT_EQ(w.rows[0], "B101|YOLO TRAVELS|YES|YES|DELHI|SRINAGAR|7:00AM TO 2:00PM|1500|YES|39");
  EXPECT_EQ(w.rows[2].substr(0, 20), "B107|ASL TRAVELS|NO|");

  auto books = open_bytes(read_real("booksales_exp_v11_zhs16gbk.dmp"));
  EXPECT_TRUE(reader.m_lst_losses.empty());
  EXPECT_EQ(reader.charset().ddl_id(), 852);
  EXPECT_EQ(reader.charset().database_id(), kexo_id_al32utf8);
  expect_counts(*books, {{u"BOOKS", 587},
                         {u"MANAGER", 4},
                         {u"MEMBERS", 41},
                         {u"MEMBERS_GROUP", 5},
                         {u"PUBLISHER", 159},
                         {u"PURCHASE_RECORD", 7},
                         {u"SALES_RECORD", 48}});
  w = walk(*books->get_table(u"BOOKS", 1));
  EXPECT_EQ(w.rows[0].substr(0, w.rows[0].find('|', w.rows[0].find('|', w.rows[0].find('|') + 1) + 1)),
            "978-7-04-040664-1|数据库系统概论|王珊 萨师煊");
  // The view's query follows its line, length first, and holds line feeds:
  // the statement is collected whole.
  const std::list<std::string>& statements = reader.m_lst_statements;
  const auto view = std::find_if(statements.begin(), statements.end(), [](const std::string& s) {
    return s.starts_with("CREATE VIEW \"MEMBER_PURCHASE_RECORD\"");
  });
  ASSERT_NE(view, statements.end());
  EXPECT_TRUE(contains(*view, "\"PHONE_NUMBER\") AS \n(SELECT books.title,\n    author,\n")) << *view;
  EXPECT_TRUE(view->ends_with("AND is_valid = 1\n  )\nWITH CHECK OPTION\n/")) << *view;
}

}  // namespace

namespace {

// A column of a user-defined type: Oracle writes its type's name and its
// own behind its entry of the column description (09 ADDRESS_T 01 A); a
// description without them reads as well. Either way the column is left out
// and named, its values are framed by their length, and the other columns
// of every row arrive.
TEST(classic_structure, a_column_of_a_user_defined_type_is_left_out_with_or_without_its_names) {
  for (const bool named : {true, false}) {
    SCOPED_TRACE(named ? "names in the description" : "no names");
    kexo_reader reader;
    dump d({.version = 7});
    d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"ID\" NUMBER(2), \"A\" \"ADDRESS_T\", \"S\" VARCHAR2(5))");
    d.line("INSERT INTO \"T\" (\"ID\", \"A\", \"S\") VALUES (:1, :2, :3)");
    d.u16(3).u16(2).u16(22).u16(121).u16(40);
    if (named)
      d.raw(
          "\x09"
          "ADDRESS_T"
          "\x01"
          "A");
    d.u16(1).u16(5);
    d.row({number(1),
           std::string("\x02\x00"
                       "ab",
                       4),
           std::string("a")});
    d.row({number(2), std::nullopt, std::string("b")}).end_of_rows().line("EXIT");
    auto file = open_bytes(d.bytes());
    EXPECT_TRUE(reader.m_lst_losses.empty()) << reader.m_lst_losses.front();
    testing::internal::CaptureStderr();
    std::unique_ptr<udb_recordset> table;
    {
      error_handler handler(ora_error_texts_count, ora_error_texts);
      table = file->get_table(u"T", 1);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(table);
    EXPECT_TRUE(contains(said, "Table \"T\": column \"A\" of type \"ADDRESS_T\"")) << said;
    ASSERT_EQ(table->schema.size(), 2u);
    EXPECT_EQ(walk(*table).rows, (std::vector<std::string>{"1|a", "2|b"}));
  }
}

// NESTED TABLE clauses name each column's storage table; a quote inside a
// name is doubled.
TEST(classic_structure, nested_table_clauses_name_their_storage_tables) {
  EXPECT_EQ(
      kexo_nested_storage_clauses("(\"ID\" NUMBER, \"T\" \"L_T\") PCTFREE 10 NESTED TABLE \"T\" STORE AS "
                                  "\"X_NT\"(PCTFREE 10) RETURN AS VALUE NESTED TABLE \"U\"\"2\" STORE AS \"Y\"\n"),
      (std::vector<std::pair<std::string, std::string>>{{"T", "X_NT"}, {"U\"2", "Y"}}));
  EXPECT_TRUE(kexo_nested_storage_clauses("NESTED TABLE \"T\" STORE \"X\"").empty());
}

}  // namespace

// A table whose set-up runs into the end of the dump is refused with the
// dump's end and the table as its place, not only in its message.
TEST(classic_structure, a_table_cut_in_its_column_descriptions_names_the_place) {
  kexo_reader reader;
  const std::string whole = dump_with_text(10, "x");
  // Inside the column descriptions behind the INSERT line.
  const std::size_t cut = whole.find('\n', whole.find("INSERT INTO \"T\"")) + 4;
  auto file = open_bytes(whole.substr(0, cut));
  try {
    file->get_table(u"T", 1);
    ADD_FAILURE() << "table T was read";
  } catch (const tk_exception& e) {
    EXPECT_TRUE(contains(e.message, "the dump ends at byte " + std::to_string(cut) + " inside table \"T\""))
        << e.message;
    EXPECT_EQ(e.place.offset, static_cast<std::int64_t>(cut)) << e.message;
    EXPECT_EQ(e.place.table, u"T") << e.message;
  }
}
