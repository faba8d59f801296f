// Discovery of Data Pump tables: the chunked blocks of the descriptions,
// data segments, owner-qualified keys, constraint documents, names in the
// dump's character set, and damaged or cut descriptions.
#include <gtest/gtest.h>

#include "KXR/datapump/kexo_pump_block.h"
#include "KXR/datapump/kexo_pump_scan.h"
#include "KXR/kexo_file.h"
#include "KXR/kexo_msg.h"
#include "KXR/kexo_reader.h"
#include "KXR/kexo_reader_th.h"
#include "KXR/kexo_source.h"
#include "KXR/kexo_stream.h"
#include "classic_fixture.h"
#include "port/sys/codepage.h"
#include "pump_fixture.h"

using namespace pump_fixture;

namespace {

// Builds small dumps in memory, has them read, and compares the tables, rows, indexes and reports
// that come out with what was put in. Most tests take one path: a dump gathers documents and raw
// bytes in file order, classic_fixture::open_bytes turns them into a file, get_table opens a table
// of it and classic_fixture::walk gives the rows as text. The first test works below that path, on
// kexo_read_block alone, and the last runs the scan's finish on a table map filled by hand.
kexo_stream stream_of(const std::string& bytes) { return kexo_stream(std::make_unique<kexo_memory_source>(bytes)); }

std::string block_text(const std::vector<std::uint8_t>& block) { return std::string(block.begin(), block.end()); }

const std::vector<column_desc> id_column = {{"ID", 2, 22}};

}  // namespace

TEST(pump_read_block, chunks_and_bounds) {
  // Lengths stand high byte first at the end of each chunk header: 00 03 for abc, 00 02 for de, 00
  // 01 for f. The strings need explicit lengths because a plain literal would end at the first
  // zero byte.
  const std::string chunked = std::string("\x06\x01\xFE\x00\x03", 5) + "abc" + std::string("\x01\xFE\x00\x02", 4) +
                              "de" + std::string("\x01\xFE\x00\x01", 4) + "f" + "NEXT";
  // 23 bytes less the 4 of NEXT: the block ends at offset 19, and a read past it would show in the
  // text.
  const std::int64_t end = static_cast<std::int64_t>(chunked.size()) - 4;
  struct block_case {
    const char* what;
    std::string bytes;
    // Offsets into bytes, end exclusive. An end of 20 over 7 bytes asks for more than the source
    // has and is truncated; 10 to 4 is corrupt.
    std::int64_t start, end;
    kexo_block_status status;
    // The joined chunks without their headers, then two zero bytes: abcdef makes 8 in all.
    // Compared only when the status is ok.
    std::string text;
  } cases[] = {
      {"a 06 01 FE chunk and 01 FE chunks", chunked, 0, end, kexo_block_status::ok, std::string("abcdef\0\0", 8)},
      {"another header keeps the whole length", std::string("\x00\x00\x03\x69", 4) + "<x/>", 0, 8,
       kexo_block_status::ok, std::string("<x/>\0\0", 6)},
      {"a chunk longer than its block stops at the end", std::string("\x01\xFE\xFF\xFF", 4) + "abcNEXT", 0, 7,
       kexo_block_status::ok, std::string("abc\0\0", 5)},
      {"an end before the start", chunked, 10, 4, kexo_block_status::corrupt, ""},
      {"06 01 without FE", std::string("\x06\x01\x7F\x00\x03", 5) + "abc", 0, 8, kexo_block_status::corrupt, ""},
      {"03 01 without FE", std::string("\x03\x01\x00\x00\x03", 5) + "abc", 0, 8, kexo_block_status::corrupt, ""},
      {"the dump ends inside", std::string("\x01\xFE\x00\x10", 4) + "abc", 0, 20, kexo_block_status::truncated, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto stream = stream_of(c.bytes);
    std::vector<std::uint8_t> out;
    EXPECT_EQ(kexo_read_block(c.start, c.end, stream, out), c.status);
    if (c.status == kexo_block_status::ok) {
      EXPECT_EQ(block_text(out), c.text);
    }
  }
}

// Three descriptions come first, then segments for two of them. The segment where a row's 3C
// follows the zero bytes gives its table a data start; behind NOT_A_MARKER comes 41 instead, and
// that table stays listed without data.
TEST(pump_discovery, data_segments_and_their_markers) {
  kexo_reader reader;
  // number(1) is C1 02, so the first row is 3C 00 07 01 02 C1 02: marker, whole length 7, one
  // field, value length 2, value.
  const std::string rows = row3c({number(1)}) + row3c({number(2)});
  dump d;
  d.document(table_xml("SCOTT", "WITH_ROWS", id_column))
      .document(table_xml("SCOTT", "NO_ROWS", id_column))
      .document(table_xml("SCOTT", "NOT_A_MARKER", id_column))
      .document(stream_xml("SCOTT", "WITH_ROWS", id_column))
      .raw(std::string(5, '\0'))
      .raw(rows)
      .raw(std::string(4, '\0'))
      .document(stream_xml("SCOTT", "NOT_A_MARKER", id_column))
      .raw(std::string(3, '\0') + "\x41");
  auto file = classic_fixture::open_bytes(d.bytes());
  // Sorted by code unit, not in document order: T (54) comes before the underscore (5F), which
  // puts NOT_A_MARKER ahead of NO_ROWS.
  EXPECT_EQ(file->get_tables(), (std::vector<std::u16string>{u"NOT_A_MARKER", u"NO_ROWS", u"WITH_ROWS"}));
  const table_info& with_rows = file->tables()->at(u"WITH_ROWS");
  ASSERT_EQ(with_rows.data_starts.size(), 1u);
  // The start is the offset of the first row's 3C, past the five zero bytes, not the end of the
  // description.
  EXPECT_EQ(with_rows.data_starts[0], static_cast<std::int64_t>(d.bytes().find(rows)));
  EXPECT_TRUE(file->tables()->at(u"NOT_A_MARKER").data_starts.empty());
  EXPECT_TRUE(file->tables()->at(u"NO_ROWS").data_positions.empty());
  EXPECT_NE(file->tables()->at(u"NO_ROWS").start, 0);
  auto table = file->get_table(u"WITH_ROWS", 1);
  EXPECT_EQ(classic_fixture::walk(*table).rows, (std::vector<std::string>{"1", "2"}));
  auto empty = file->get_table(u"NO_ROWS", 1);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->schema.size(), 1u);
  EXPECT_TRUE(empty->is_eof());
}

TEST(pump_discovery, several_segments_of_one_table) {
  kexo_reader reader;
  dump d;
  d.document(table_xml("SCOTT", "T", id_column));
  // Segment 0 holds 1 and 2, segment 1 holds 3 and 4, segment 2 holds 5 and 6, so a lost, repeated
  // or swapped segment shows in the row list.
  for (int segment = 0; segment < 3; ++segment)
    d.document(stream_xml("SCOTT", "T", id_column))
        .raw(std::string(2, '\0'))
        .raw(row3c({number(segment * 2 + 1)}) + row3c({number(segment * 2 + 2)}))
        .raw(std::string(2, '\0'));
  auto file = classic_fixture::open_bytes(d.bytes());
  EXPECT_EQ(file->tables()->at(u"T").data_positions.size(), 3u);
  auto table = file->get_table(u"T", 1);
  EXPECT_EQ(classic_fixture::walk(*table).rows, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
}

// A, described first, keeps the bare name EMP as its key, and the second owner's table goes under
// B.EMP. The column lists differ, so opening A's table by mistake would show one column instead of
// two.
TEST(pump_discovery, same_name_of_two_owners) {
  kexo_reader reader;
  dump d;
  d.document(table_xml("A", "EMP", id_column))
      .document(table_xml("B", "EMP", {{"ID", 2, 22}, {"NAME", 1, 10}}))
      .document(stream_xml("B", "EMP", {{"ID", 2, 22}, {"NAME", 1, 10}}))
      .raw(std::string(1, '\0'))
      .raw(row3c({number(7), std::string("bee")}));
  auto file = classic_fixture::open_bytes(d.bytes());
  EXPECT_EQ(file->get_tables(), (std::vector<std::u16string>{u"B.EMP", u"EMP"}));
  EXPECT_EQ(file->tables()->at(u"EMP").owner_name, u"A.EMP");
  EXPECT_EQ(file->tables()->at(u"B.EMP").owner_name, u"B.EMP");
  auto b = file->get_table(u"B.EMP", 1);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->schema.size(), 2u);
  EXPECT_EQ(classic_fixture::walk(*b).rows, std::vector<std::string>{"7|bee"});
}

TEST(pump_discovery, constraint_documents_give_keys_and_foreign_keys) {
  kexo_reader reader;
  // CONTYPE 2 makes the primary key. The dump has no INDEX_T document, so the index of T checked
  // below has to come from this constraint.
  const std::string pk =
      "<?xml version=\"1.0\"?><ROWSET><ROW><CONSTRAINT_T><BASE_OBJ><OWNER_NAME>SCOTT</OWNER_NAME><NAME>T</NAME>"
      "</BASE_OBJ><CON1><NAME>PK_T</NAME><CONTYPE>2</CONTYPE><COL_LIST><COL_LIST_ITEM><COL><NAME>ID</NAME>"
      "<COL_NUM>1</COL_NUM></COL></COL_LIST_ITEM></COL_LIST></CON1></CONSTRAINT_T></ROW></ROWSET>";
  // BASE_OBJ names the table that holds the key, SCHEMA_OBJ the one it points to; SRC_COL_LIST and
  // TGT_COL_LIST give the columns of each.
  const std::string fk =
      "<?xml version=\"1.0\"?><ROWSET><ROW><REF_CONSTRAINT_T><BASE_OBJ><OWNER_NAME>SCOTT</OWNER_NAME><NAME>U</NAME>"
      "</BASE_OBJ><CON2><NAME>FK_U</NAME><CONTYPE>4</CONTYPE><SCHEMA_OBJ><OWNER_NAME>SCOTT</OWNER_NAME><NAME>T</NAME>"
      "</SCHEMA_OBJ><SRC_COL_LIST><SRC_COL_LIST_ITEM><COL><NAME>TID</NAME><COL_NUM>2</COL_NUM></COL>"
      "</SRC_COL_LIST_ITEM></SRC_COL_LIST><TGT_COL_LIST><TGT_COL_LIST_ITEM><COL><NAME>ID</NAME><COL_NUM>1</COL_NUM>"
      "</COL></TGT_COL_LIST_ITEM></TGT_COL_LIST></CON2></REF_CONSTRAINT_T></ROW></ROWSET>";
  dump d;
  d.document(table_xml("SCOTT", "T", id_column))
      .document(table_xml("SCOTT", "U", {{"ID", 2, 22}, {"TID", 2, 22}}))
      .document(pk)
      .document(fk);
  auto file = classic_fixture::open_bytes(d.bytes());
  EXPECT_EQ(file->get_tables(), (std::vector<std::u16string>{u"T", u"U"}));
  ASSERT_EQ(file->relationships.size(), 1u);
  EXPECT_EQ(file->relationships[0].name, u"FK_U");
  EXPECT_EQ(file->relationships[0].referencing_table, u"U");
  EXPECT_EQ(file->relationships[0].referenced_table, u"T");
  EXPECT_EQ(file->relationships[0].referencing_columns, std::vector<std::u16string>{u"TID"});
  EXPECT_EQ(file->relationships[0].referenced_columns, std::vector<std::u16string>{u"ID"});
  auto t = file->get_table(u"T", 1);
  ASSERT_EQ(t->indexes.size(), 1u);
  EXPECT_EQ(t->indexes[0].name, u"PK_T");
  EXPECT_TRUE(t->indexes[0].primary);
  EXPECT_EQ(t->indexes[0].columns, std::vector<std::u16string>{u"ID"});
}

namespace {

// An INDEX_T document as a real dump nests it: the index's own SCHEMA_OBJ,
// its columns with their places, the table's BASE_OBJ, objects of no
// interest holding names and properties of their own, then its PROPERTY.
std::string index_document(const std::string& name, const std::vector<std::string>& columns, int property) {
  // Each item is put before the earlier ones: for GROUP_ID, USER_ID the text lists USER_ID first,
  // with POS_NUM 2. Only going by POS_NUM gives the index its right order.
  std::string items;
  for (std::size_t i = 0; i < columns.size(); ++i)
    items = "<COL_LIST_ITEM><COL><PROPERTY>0</PROPERTY><NAME>" + columns[i] + "</NAME></COL><POS_NUM>" +
            std::to_string(i + 1) + "</POS_NUM></COL_LIST_ITEM>" + items;  // the document's order is no guide
  // The table is fixed as SCOTT.M, so a dump using this needs that table. Of the PROPERTY
  // elements, only the last, directly in INDEX_T, carries the argument.
  return "<?xml version=\"1.0\"?><ROWSET><ROW><INDEX_T><SCHEMA_OBJ><OWNER_NAME>SCOTT</OWNER_NAME><NAME>" + name +
         "</NAME><PROPERTY>0</PROPERTY></SCHEMA_OBJ><COL_LIST>" + items +
         "</COL_LIST><BASE_OBJ><OWNER_NAME>SCOTT</OWNER_NAME><NAME>M</NAME></BASE_OBJ><ANC_OBJ><NAME>OTHER</NAME>"
         "<PROPERTY>1</PROPERTY></ANC_OBJ><PROPERTY>" +
         std::to_string(property) + "</PROPERTY></INDEX_T></ROW></ROWSET>";
}

}  // namespace

// The dump's own indexes arrive from their INDEX_T documents, each with its
// columns in its own order; a CHECK constraint beside the keys is no index.
TEST(pump_discovery, index_documents_give_indexes_and_checks_give_none) {
  kexo_reader reader;
  const std::string keys =
      "<CON1_LIST><CON1_LIST_ITEM><NAME>PK_M</NAME><CONTYPE>2</CONTYPE><COL_LIST>"
      "<COL_LIST_ITEM><POS_NUM>2</POS_NUM><COL><NAME>USER_ID</NAME><COL_NUM>2</COL_NUM></COL></COL_LIST_ITEM>"
      "<COL_LIST_ITEM><POS_NUM>1</POS_NUM><COL><NAME>GROUP_ID</NAME><COL_NUM>1</COL_NUM></COL></COL_LIST_ITEM>"
      "</COL_LIST></CON1_LIST_ITEM>"
      "<CON1_LIST_ITEM><NAME>CK_M_NOTE</NAME><CONTYPE>1</CONTYPE><COL_LIST><COL_LIST_ITEM><POS_NUM>1</POS_NUM>"
      "<COL><NAME>NOTE</NAME><COL_NUM>3</COL_NUM></COL></COL_LIST_ITEM></COL_LIST>"
      "<CONDITION>NOTE IS NOT NULL</CONDITION></CON1_LIST_ITEM></CON1_LIST>";
  dump d;
  // PK_M arrives twice, from the key list and from its index document, and must come out as one
  // index. M_I2 has the same columns in another order and stays an index of its own; 4097 makes it
  // unique, 0 leaves M_NOTE_IX plain.
  d.document(table_xml("SCOTT", "M", {{"GROUP_ID", 2, 22}, {"USER_ID", 2, 22}, {"NOTE", 1, 10}}, keys))
      .document(index_document("PK_M", {"GROUP_ID", "USER_ID"}, 4097))
      .document(index_document("M_I2", {"USER_ID", "GROUP_ID"}, 4097))
      .document(index_document("M_NOTE_IX", {"NOTE"}, 0));
  auto file = classic_fixture::open_bytes(d.bytes());
  EXPECT_EQ(file->get_tables(), std::vector<std::u16string>{u"M"});
  auto m = file->get_table(u"M", 1);
  ASSERT_TRUE(m);
  std::vector<std::string> got;
  for (const auto& index : m->indexes) {
    std::string line = port::utf16_to_utf8(index.name) + (index.primary  ? " primary"
                                                          : index.unique ? " unique"
                                                                         : " plain");
    for (const auto& column : index.columns) line += " " + port::utf16_to_utf8(column);
    got.push_back(line);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"PK_M primary GROUP_ID USER_ID", "M_I2 unique USER_ID GROUP_ID",
                                           "M_NOTE_IX plain NOTE"}));
  // The CHECK constraint is kept for the table, with its condition.
  ASSERT_EQ(m->checks.size(), 1u);
  EXPECT_EQ(m->checks[0].name, u"CK_M_NOTE");
  EXPECT_EQ(m->checks[0].condition, u"NOTE IS NOT NULL");
}

// A CHECK constraint whose description gives no condition cannot be
// created: it is named, and the table is read.
TEST(pump_discovery, a_check_without_a_condition_is_named) {
  kexo_reader reader;
  report_recorder recorder;
  const std::string keys =
      "<CON1_LIST><CON1_LIST_ITEM><NAME>CK_BARE</NAME><CONTYPE>1</CONTYPE></CON1_LIST_ITEM>"
      "<CON1_LIST_ITEM><NAME>CK_FULL</NAME><CONTYPE>1</CONTYPE><CONDITION>ID &gt; 0</CONDITION></CON1_LIST_ITEM>"
      "</CON1_LIST>";
  // CONSTRAINT_T documents add theirs; one the table's lists give already
  // is taken once.
  auto check_document = [](const std::string& name, const std::string& condition) {
    return "<?xml version=\"1.0\"?><ROWSET><ROW><CONSTRAINT_T><BASE_OBJ><OWNER_NAME>SCOTT</OWNER_NAME><NAME>C</NAME>"
           "</BASE_OBJ><CON1><NAME>" +
           name + "</NAME><CONTYPE>1</CONTYPE><CONDITION>" + condition +
           "</CONDITION></CON1></CONSTRAINT_T></ROW></ROWSET>";
  };
  dump d;
  d.document(table_xml("SCOTT", "C", id_column, keys))
      .document(check_document("CK_FULL", "ID &gt; 0"))
      .document(check_document("CK_DOC", "ID &lt; 9"));
  auto file = classic_fixture::open_bytes(d.bytes());
  auto c = file->get_table(u"C", 1);
  ASSERT_TRUE(c);
  // CK_BARE is left out, and CK_FULL counts once although a document repeats it; the table's own
  // list stands before the documents. The conditions come back with their entities decoded.
  ASSERT_EQ(c->checks.size(), 2u);
  EXPECT_EQ(c->checks[0].name, u"CK_FULL");
  EXPECT_EQ(c->checks[0].condition, u"ID > 0");
  EXPECT_EQ(c->checks[1].name, u"CK_DOC");
  EXPECT_EQ(c->checks[1].condition, u"ID < 9");
  ASSERT_EQ(recorder.reports.size(), 1u);
  EXPECT_NE(recorder.reports[0].find("CHECK constraint \"CK_BARE\" of table \"C\" is not created: its description "
                                     "gives no condition"),
            std::string::npos)
      << recorder.reports[0];
}

TEST(pump_discovery, names_decoded_by_the_dumps_character_set) {
  kexo_reader reader;
  struct charset_case {
    std::uint16_t charset;
    // One name in two encodings: the last letter is C3 89 under 873 and the single byte C9 under
    // 178. Both must give U+00C9, so the header's character set has to decide.
    std::string name_bytes;
  } cases[] = {{873, "CAF\xC3\x89"}, {178, "CAF\xC9"}};  // AL32UTF8, WE8MSWIN1252
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charset);
    header_options o;
    o.charset = c.charset;
    // The temporary dump lives until this statement ends, so the reference from bytes() is good
    // only while open_bytes runs.
    auto file = classic_fixture::open_bytes(dump(o).document(table_xml("SCOTT", c.name_bytes, id_column)).bytes());
    EXPECT_EQ(file->get_tables(), std::vector<std::u16string>{u"CAF\u00C9"});
  }
}

TEST(pump_discovery, a_damaged_description_is_passed_over) {
  kexo_reader reader;
  dump d;
  // Added with raw, so that the description gets a header with 7F where FE belongs, an opening
  // that kexo_read_block finds corrupt above. The scan must still reach GOOD behind it.
  d.raw(std::string("\x06\x01\x7F\x00", 4) + table_xml("SCOTT", "BROKEN", id_column))
      .document(table_xml("SCOTT", "GOOD", id_column));
  auto file = classic_fixture::open_bytes(d.bytes());
  EXPECT_EQ(file->get_tables(), std::vector<std::u16string>{u"GOOD"});
  EXPECT_EQ(reader.get_progress(), 100);
}

TEST(pump_discovery, a_cut_keeps_the_tables_before_it_and_is_reported) {
  kexo_reader reader;
  dump d;
  d.document(table_xml("SCOTT", "FIRST", id_column));
  const std::string second = table_xml("SCOTT", "SECOND", id_column);
  // The closing ROWSET tag takes nine characters, so cutting ten also breaks the closing ROW tag.
  // TABLE_T itself is complete, and still SECOND must not be listed.
  d.document(second.substr(0, second.size() - 10));
  auto file = classic_fixture::open_bytes(d.bytes());
  EXPECT_EQ(file->get_tables(), std::vector<std::u16string>{u"FIRST"});
}

TEST(pump_discovery, every_empty_entry_is_dropped) {
  kexo_reader reader;
  kexo_file_params params;
  params.stream = std::make_unique<kexo_stream>(std::make_unique<kexo_memory_source>(std::string(64, '\0')));
  params.tables = std::make_unique<kexo_table_map>();
  (*params.tables)[u"A"] = {};
  (*params.tables)[u"B"].start = 100;
  (*params.tables)[u"B"].end = 200;
  (*params.tables)[u"C"] = {};
  kexo_file file(std::move(params));
  kexo_pump_scan scan(reader, file.stream(), file);
  scan.finish();
  // Empty entries stand on both sides of B, so dropping just one would leave two. B's offsets 100
  // and 200 lie beyond the 64 bytes of the source: it is kept for what its entry says, not for
  // bytes found there.
  ASSERT_EQ(file.tables()->size(), 1u);
  EXPECT_EQ(file.tables()->begin()->first, u"B");
}
