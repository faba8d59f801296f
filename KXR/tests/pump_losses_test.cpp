// What a Data Pump dump holds arrives, or its loss is reported: every column
// kind the reader decodes, columns it cannot decode or that have no storage,
// a bad value against a broken row, damaged descriptions and cut dumps.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "KXR/datapump/kexo_parser.h"
#include "KXR/datapump/kexo_pump_index_list.h"
#include "KXR/datapump/kexo_xml_platform.h"
#include "KXR/kexo_file.h"
#include "KXR/kexo_reader.h"
#include "KXR/kexo_row_errors.h"
#include "KXR/values/kexo_oratype.h"
#include "classic_fixture.h"
#include "port/sys/codepage.h"
#include "pump_fixture.h"
#include "testsupport/test_env.h"

using namespace pump_fixture;
using namespace std::string_literals;
using classic_fixture::walk;

namespace {

std::string bytes_of(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

// 2010-06-15 12:30:45 UTC in Oracle's seven bytes.
const std::string utc_date = bytes_of({0x78, 0x6E, 6, 15, 13, 31, 46});
// .346906 as nanoseconds.
const std::string fraction = bytes_of({0x14, 0xAD, 0x5D, 0x90});

std::string field(const udb_record& r, std::size_t i) { return r[i] ? classic_fixture::field_text(*r[i]) : "~"; }

}  // namespace

// Every column kind the reader decodes, end to end through the dump and its
// table: values and the type texts the writer creates the columns with. A
// UROWID column (stored, undecodable) and a virtual column (no storage) are
// left out, and the values around them stay in place.
TEST(pump_losses, every_column_kind_end_to_end) {
  kexo_reader reader;
  report_recorder recorder;
  const std::vector<column_desc> columns = {
      {"ID", 2, 22, 2},
      {"BF", 100, 4},
      {"BD", 101, 8},
      {"YM", 182, 5, 2},
      {"DS", 183, 11, 2, 6},
      {"U", 208, 10},
      {"TS", 180, 11, 0, 6},
      {"TZ", 181, 13, 0, 0},
      {"LTZ", 231, 11, 0, 9},
      {"V", 2, 22, 0, 0, 0, 0},
      {"LAST", 1, 10, 0, 0, 873, -1, "2"},
  };
  const std::vector<std::optional<std::string>> row = {
      number(7),
      bytes_of({0x40, 0x7F, 0xFF, 0xFF}),                                      // BINARY_FLOAT -1.0
      bytes_of({0xBF, 0xF8, 0, 0, 0, 0, 0, 0}),                                // BINARY_DOUBLE 1.5
      bytes_of({0x80, 0, 0, 1, 62}),                                           // +01-02
      bytes_of({0x7F, 0xFF, 0xFF, 0xFD, 56, 55, 54, 0x7F, 0xFF, 0xFF, 0xFF}),  // -3 04:05:06.000000001
      std::string("AAAAB"),                                                    // UROWID bytes, left out
      utc_date + fraction,                                                     // TIMESTAMP(6)
      utc_date + std::string(4, '\0') + bytes_of({14, 60}),                    // -06:00
      utc_date + fraction,                                                     // WITH LOCAL TIME ZONE
      std::string("end"),
  };
  dump d;
  d.document(table_xml("S", "KINDS", columns)).document(stream_xml("S", "KINDS", columns)).raw(std::string(1, '\0'));
  d.raw(row3c(row)).raw(row3c(row));
  auto file = classic_fixture::open_bytes(d.bytes());
  file->store_native_type = true;
  auto t = file->get_table(u"KINDS", 1);
  ASSERT_TRUE(t);
  std::vector<std::u16string> names, types;
  for (const auto& c : t->schema) {
    names.push_back(c->name);
    types.push_back(c->native_type);
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"ID", u"BF", u"BD", u"YM", u"DS", u"TS", u"TZ", u"LTZ", u"LAST"}));
  EXPECT_EQ(types, (std::vector<std::u16string>{u"NUMBER(2, 0)", u"BINARY_FLOAT", u"BINARY_DOUBLE",
                                                u"INTERVAL YEAR(2) TO MONTH", u"INTERVAL DAY(2) TO SECOND(6)",
                                                u"TIMESTAMP(6)", u"TIMESTAMP(0) WITH TIME ZONE",
                                                u"TIMESTAMP(9) WITH LOCAL TIME ZONE", u"VARCHAR2(10)"}));
  EXPECT_EQ(t->schema[1]->vartype, VT_R4);
  EXPECT_TRUE(t->schema[8]->b_not_null);  // NOT_NULL 2
  // One report, for the UROWID; the virtual column only reaches the trace.
  ASSERT_EQ(recorder.reports.size(), 1u);
  EXPECT_NE(recorder.reports[0].find("\"U\" (UROWID)"), std::string::npos) << recorder.reports[0];

  t->reset();
  for (int r = 0; r < 2; ++r) {
    ASSERT_FALSE(t->is_eof());
    udb_record& rec = *t->get_item();
    EXPECT_EQ(field(rec, 0), "7");
    EXPECT_EQ(rec[1]->get_r4(), -1.0f);
    EXPECT_EQ(rec[2]->get_r8(), 1.5);
    EXPECT_EQ(field(rec, 3), "+01-02");
    EXPECT_EQ(field(rec, 4), "-03 04:05:06.000000001");
    EXPECT_EQ(rec[5]->get_nanoseconds(), 346906000u);
    EXPECT_EQ(rec[5]->get_systemtime().wHour, 12);
    const ole_variant& tz = *rec[6];
    EXPECT_EQ(tz.get_systemtime().wHour, 6);  // 12:30 UTC is 06:30 at -06:00
    EXPECT_EQ(tz.get_zone_minutes(), -360);
    EXPECT_FALSE(rec[7]->get_zone_minutes().has_value());
    EXPECT_EQ(rec[7]->get_nanoseconds(), 346906000u);
    EXPECT_EQ(field(rec, 8), "end");
    t->next();
  }
  EXPECT_TRUE(t->is_eof());
}

// A zone given as a region cannot become an offset: the UTC time arrives
// with +00:00, and the column's loss is reported once.
TEST(pump_losses, a_time_zone_region_is_reported_once_per_column) {
  kexo_reader reader;
  report_recorder recorder;
  const std::vector<column_desc> columns = {{"ID", 2, 22}, {"TZ", 181, 13}};
  const std::string region = utc_date + std::string(4, '\0') + bytes_of({0x80 | 0x12, 0x5C});
  dump d;
  d.document(table_xml("S", "Z", columns)).document(stream_xml("S", "Z", columns)).raw(std::string(1, '\0'));
  for (int i = 1; i <= 3; ++i) d.raw(row3c({number(i), region}));
  auto file = classic_fixture::open_bytes(d.bytes());
  auto t = file->get_table(u"Z", 1);
  ASSERT_TRUE(t);
  t->reset();
  int rows = 0;
  for (; !t->is_eof(); t->next(), ++rows) {
    const ole_variant& v = *(*t->get_item())[1];
    EXPECT_EQ(v.get_systemtime().wHour, 12);
    EXPECT_EQ(v.get_zone_minutes(), 0);
  }
  EXPECT_EQ(rows, 3);
  ASSERT_EQ(recorder.reports.size(), 1u);
  EXPECT_NE(recorder.reports[0].find("\"TZ\""), std::string::npos) << recorder.reports[0];
}

// Bytes that are not text of the value's set arrive as U+FFFD, and are
// named: the column's first such value with its record, then how many there
// were in all when the table ends. A U+FFFD the dump holds as text is no loss.
TEST(pump_losses, text_that_is_not_valid_in_its_set_is_named_with_record_and_column) {
  kexo_reader reader;
  report_recorder recorder;
  const std::vector<column_desc> columns = {{"ID", 2, 22}, {"V", 1, 20, 0, 0, 873}};
  dump d;
  d.document(table_xml("S", "BAD", columns)).document(stream_xml("S", "BAD", columns)).raw(std::string(1, '\0'));
  d.raw(row3c({number(1), "ok"s}))
      .raw(row3c({number(2), "A\xC3(B"s}))
      .raw(row3c({number(3), "\xEF\xBF\xBD"s}))
      .raw(row3c({number(4), "\xFF"s}));
  auto file = classic_fixture::open_bytes(d.bytes());
  auto t = file->get_table(u"BAD", 1);
  ASSERT_TRUE(t);
  std::vector<std::string> values;
  for (t->reset(); !t->is_eof(); t->next()) values.push_back(field(*t->get_item(), 1));
  EXPECT_EQ(values, (std::vector<std::string>{"ok", "A\xEF\xBF\xBD(B", "\xEF\xBF\xBD", "\xEF\xBF\xBD"}));
  ASSERT_EQ(recorder.reports.size(), 2u);
  EXPECT_NE(recorder.reports[0].find("Table \"BAD\", record 2, column \"V\": the value at byte offset "),
            std::string::npos)
      << recorder.reports[0];
  EXPECT_NE(recorder.reports[0].find("873 AL32UTF8 (the first where \\xC3\\x28\\x42 starts)"), std::string::npos)
      << recorder.reports[0];
  EXPECT_NE(recorder.reports[1].find("Table \"BAD\", column \"V\": 2 values in all"), std::string::npos)
      << recorder.reports[1];
}

// One undecodable value used to end its table (2 of 14 rows converted): a
// Data Pump row's framing holds, so only that record is lost, at any k.
TEST(pump_losses, a_damaged_value_in_row_k_loses_row_k_only) {
  kexo_reader reader;
  const std::vector<column_desc> columns = {{"ID", 2, 22}, {"D", 12, 7}, {"N", 2, 22}};
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    dump d;
    d.document(table_xml("S", "T", columns)).document(stream_xml("S", "T", columns)).raw(std::string(1, '\0'));
    for (int i = 1; i <= 5; ++i) d.raw(row3c({number(i), i == k ? utc_date.substr(0, 3) : utc_date, number(i + 10)}));
    auto file = classic_fixture::open_bytes(d.bytes());
    auto t = file->get_table(u"T", 1);
    ASSERT_TRUE(t);
    auto w = walk(*t);
    ASSERT_EQ(w.rows.size(), 4u);
    ASSERT_EQ(w.errors.size(), 1u);
    EXPECT_NE(w.errors[0].find("Date error"), std::string::npos) << w.errors[0];
    // The short DATE's bytes, behind their length byte 3.
    EXPECT_EQ(w.places[0].offset, static_cast<std::int64_t>(d.bytes().find("\x03"s + utc_date.substr(0, 3)) + 1));
    EXPECT_EQ(w.places[0].column, u"D");
    for (const auto& r : w.rows) EXPECT_NE(r.rfind(std::to_string(k) + "|", 0), 0u) << r;
    EXPECT_EQ(w.rows.back(), k == 5 ? "4|2010-06-15 12:30:45|14" : "5|2010-06-15 12:30:45|15");
  }
}

// A row whose length runs past the dump: the rows behind it cannot be
// found, and the table ends saying how many were read.
TEST(pump_losses, a_broken_row_ends_the_table_with_the_rows_read) {
  kexo_reader reader;
  const std::vector<column_desc> columns = {{"ID", 2, 22}, {"S", 1, 10}};
  dump d;
  d.document(table_xml("S", "T", columns)).document(stream_xml("S", "T", columns)).raw(std::string(1, '\0'));
  d.raw(row3c({number(1), std::string("a")})).raw(row3c({number(2), std::string("b")}));
  d.raw("\x3C\x00\x09\x02"s + number(3) + "\x30" + "cut");
  auto file = classic_fixture::open_bytes(d.bytes());
  auto t = file->get_table(u"T", 1);
  t->reset();
  std::vector<std::string> rows;
  for (; !t->is_eof(); t->next()) {
    try {
      rows.push_back(field(*t->get_item(), 1));
    } catch (const kexo_row_end& e) {
      EXPECT_NE(e.message.find("\"T\": 2 rows were read"), std::string::npos) << e.message;
      EXPECT_NE(e.message.find("the dump ends at byte"), std::string::npos) << e.message;
      EXPECT_EQ(e.place.row_offset, static_cast<std::int64_t>(d.bytes().rfind("\x3C\x00\x09"s)));
      EXPECT_TRUE(e.place.offset >= e.place.row_offset && e.place.offset <= std::int64_t(d.bytes().size()))
          << e.message;
      EXPECT_TRUE(t->is_eof());
      break;
    }
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"a", "b"}));
}

namespace {

// A LOB behind a row as the export writes it: one piece, or pieces of
// `chunk` bytes tagged 03 (more follow), 06 (the row's last LOB) or 02.
std::string lob(const std::string& bytes, bool last, std::size_t chunk) {
  auto be16 = [](std::size_t n) { return bytes_of({static_cast<int>(n >> 8), static_cast<int>(n & 0xFF)}); };
  if (bytes.size() <= chunk) return bytes_of({last ? 4 : 0, 1, 0xFE}) + be16(bytes.size()) + bytes;
  std::string out = bytes_of({1, 1, 0xFE}) + be16(chunk) + bytes.substr(0, chunk);
  for (std::size_t at = chunk; at < bytes.size(); at += chunk) {
    const std::string part = bytes.substr(at, chunk);
    const bool final_piece = at + chunk >= bytes.size();
    out += bytes_of({!final_piece ? 3 : last ? 6 : 2, 1, 0xFE}) + be16(part.size()) + part;
  }
  return out;
}

std::string utf16be(const std::string& ascii) {
  std::string out;
  for (char c : ascii) out += std::string(1, '\0') + c;
  return out;
}

const std::vector<column_desc> lob_columns = {{"ID", 2, 22}, {"C", 112, 4000, 0, 0, 873}, {"B", 113, 4000}};

// A 08 row's head: the marker, one in-line column and the ID with its length byte.
std::string lob_row(int id) { return "\x08\x01"s + static_cast<char>(number(id).size()) + number(id); }

}  // namespace

// LOBs of every size arrive whole, in one piece or in many; a LOB of no
// bytes is an empty value, not NULL.
TEST(pump_losses, lob_values_of_every_size_arrive_whole) {
  kexo_reader reader;
  report_recorder recorder;
  struct size_case {
    std::size_t bytes;
    std::size_t chunk;
  } sizes[] = {{1, 1000}, {999, 1000}, {4000, 1000}, {100000, 0xFFF0}};
  dump d;
  d.document(table_xml("S", "L", lob_columns)).document(stream_xml("S", "L", lob_columns)).raw(std::string(1, '\0'));
  d.raw(lob_row(1) + bytes_of({0, 1, 0}) + bytes_of({4, 1, 0xFE, 0, 0}));
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    std::string text(sizes[i].bytes, 'a');
    for (std::size_t k = 0; k < text.size(); k += 7) text[k] = static_cast<char>('A' + k % 26);
    texts.push_back(text);
    d.raw(lob_row(static_cast<int>(i) + 2) + lob(utf16be(text), false, sizes[i].chunk) +
          lob(text, true, sizes[i].chunk));
  }
  auto file = classic_fixture::open_bytes(d.bytes());
  auto t = file->get_table(u"L", 1);
  ASSERT_TRUE(t);
  auto w = walk(*t);
  EXPECT_TRUE(w.errors.empty()) << w.errors.front();
  ASSERT_EQ(w.rows.size(), texts.size() + 1);
  EXPECT_EQ(w.rows[0], "1||");
  t->reset();
  t->get_item();  // the empty LOBs
  t->next();
  for (std::size_t i = 0; i < texts.size(); ++i, t->next()) {
    SCOPED_TRACE(sizes[i].bytes);
    ASSERT_FALSE(t->is_eof());
    udb_record& rec = *t->get_item();
    EXPECT_EQ(field(rec, 1), texts[i]);
    const unsigned char* data = nullptr;
    const std::size_t n = rec[2]->get_bytes(&data);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), n), texts[i]);
  }
  EXPECT_TRUE(recorder.reports.empty());
}

// A LOB header the reader does not know used to leave its value NULL with
// a trace line and the walk went on from the wrong byte, so the rows behind
// it vanished: now the table ends there, naming the column and the rows read.
TEST(pump_losses, an_unknown_lob_header_ends_the_table_naming_the_column) {
  kexo_reader reader;
  dump d;
  d.document(table_xml("S", "L", lob_columns)).document(stream_xml("S", "L", lob_columns)).raw(std::string(1, '\0'));
  d.raw(lob_row(1) + lob(utf16be("one"), false, 1000) + lob("1", true, 1000));
  d.raw(lob_row(2) + bytes_of({0, 2, 0xFE, 0, 2, 0, 'x'}) + lob("2", true, 1000));
  d.raw(lob_row(3) + lob(utf16be("three"), false, 1000) + lob("3", true, 1000));
  auto file = classic_fixture::open_bytes(d.bytes());
  auto t = file->get_table(u"L", 1);
  ASSERT_TRUE(t);
  auto w = walk(*t);
  EXPECT_EQ(w.rows, (std::vector<std::string>{"1|one|0x31"}));
  ASSERT_EQ(w.errors.size(), 1u);
  EXPECT_NE(w.errors[0].find("\"L\": 1 row was read"), std::string::npos) << w.errors[0];
  EXPECT_EQ(w.places[0].column, u"C");
  EXPECT_EQ(w.places[0].offset, static_cast<std::int64_t>(d.bytes().find(bytes_of({0, 2, 0xFE, 0, 2}))));
  EXPECT_NE(w.errors[0].find("00 02 FE"), std::string::npos) << w.errors[0];
}

// A description whose XML breaks after its name keeps its table listed;
// opening it says why it cannot be read. One broken before its name is
// reported when the dump is opened.
TEST(pump_losses, a_damaged_description_is_named_with_its_reason) {
  kexo_reader reader;
  report_recorder recorder;
  std::string xml = table_xml("S", "BROKEN", {{"ID", 2, 22}});
  xml.replace(xml.find("<COL_LIST>") + 1, 1, "!");
  dump d;
  d.document(xml).document(table_xml("S", "GOOD", {{"ID", 2, 22}}));
  auto file = classic_fixture::open_bytes(d.bytes());
  EXPECT_EQ(file->get_tables(), (std::vector<std::u16string>{u"BROKEN", u"GOOD"}));
  try {
    file->get_table(u"BROKEN", 1);
    ADD_FAILURE() << "read";
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.level, tk_level::recoverable);
    EXPECT_NE(e.message.find("'BROKEN'"), std::string::npos) << e.message;
    EXPECT_NE(e.message.find("damaged"), std::string::npos) << e.message;
  }
  EXPECT_TRUE(file->get_table(u"GOOD", 1));

  std::string early = table_xml("S", "EARLY", {{"ID", 2, 22}});
  early.replace(early.find("<SCHEMA_OBJ>") + 1, 1, "!");
  dump e;
  e.document(early).document(table_xml("S", "GOOD", {{"ID", 2, 22}}));
  recorder.reports.clear();
  auto other = classic_fixture::open_bytes(e.bytes());
  EXPECT_EQ(other->get_tables(), std::vector<std::u16string>{u"GOOD"});
  EXPECT_EQ(recorder.count("cannot be read"), 1u);
}

// A description nested without end (or with endless text) is refused
// early instead of growing the parser's memory with it.
TEST(pump_losses, a_deep_description_is_refused_within_bounds) {
  kexo_reader reader;
  std::string xml =
      "<?xml version=\"1.0\"?><ROWSET><ROW><TABLE_T><SCHEMA_OBJ><OWNER_NAME>S</OWNER_NAME><NAME>DEEP</NAME>"
      "</SCHEMA_OBJ>";
  for (int i = 0; i < 200000; ++i) xml += "<a>";
  xml += "</ROW></ROWSET>";
  dump d;
  d.document(xml);
  auto file = classic_fixture::open_bytes(d.bytes());
  try {
    file->get_table(u"DEEP", 1);
    ADD_FAILURE() << "read";
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.level, tk_level::recoverable);
    EXPECT_NE(e.message.find("deep"), std::string::npos) << e.message;
  }
}

// The lists of a description in either order give the same keys.
TEST(pump_losses, key_lists_before_the_columns) {
  kexo_reader reader;
  const std::string keys =
      "<CON1_LIST><CON1_LIST_ITEM><NAME>PK_T</NAME><CONTYPE>2</CONTYPE><COL_LIST><COL_LIST_ITEM><COL>"
      "<NAME>ID</NAME><COL_NUM>1</COL_NUM></COL></COL_LIST_ITEM></COL_LIST></CON1_LIST_ITEM></CON1_LIST>";
  for (bool first : {false, true}) {
    SCOPED_TRACE(first);
    dump d;
    d.document(table_xml("S", "T", {{"ID", 2, 22}, {"N", 1, 5}}, keys, first));
    auto file = classic_fixture::open_bytes(d.bytes());
    auto t = file->get_table(u"T", 1);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->schema.size(), 2u);
    ASSERT_EQ(t->indexes.size(), 1u);
    EXPECT_TRUE(t->indexes[0].primary);
  }
}

// The real dump cut at each of its table boundaries (every description and
// data block start) says it is cut; it never reads as a smaller dump.
TEST(pump_losses, the_real_dump_cut_at_every_table_boundary_says_so) {
  std::ifstream in(test_env::real_dump_path("scott_datapump_12c.dmp"), std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(whole.size(), 100000u);
  std::vector<std::size_t> cuts = {4096};
  for (std::size_t at = whole.find("\xFF\xFF$$\n"); at != std::string::npos; at = whole.find("\xFF\xFF$$\n", at + 1))
    cuts.push_back(at);
  const std::string utf16_xml("\0<\0?\0x\0m\0l", 10);
  for (const std::string& mark : {std::string("<?xml version"), utf16_xml})
    for (std::size_t at = whole.find(mark); at != std::string::npos; at = whole.find(mark, at + 1))
      cuts.push_back(at - 4);
  ASSERT_GE(cuts.size(), 10u);
  for (std::size_t cut : cuts) {
    SCOPED_TRACE(cut);
    kexo_reader reader;
    report_recorder recorder;
    auto file = classic_fixture::open_bytes(whole.substr(0, cut));
    EXPECT_GE(recorder.count("cut") + recorder.count("ends at byte"), 1u)
        << (recorder.reports.empty() ? "" : recorder.reports[0]);
  }
  kexo_reader reader;
  report_recorder recorder;
  classic_fixture::open_bytes(whole);
  EXPECT_TRUE(recorder.reports.empty()) << recorder.reports[0];
}

// A dump in 4 KB blocks, as Oracle lays it out, cut where a block, a
// description or a data segment starts looks whole up to there; the
// export job's master table, which comes last, proves it is not, whether
// the header names the job or not. Every such cut before the master
// table's rows end is reported; the whole dump reports nothing, and its
// master table is no table of the dump's list.
TEST(pump_losses, a_dump_in_blocks_cut_at_any_boundary_says_so) {
  for (const char* args : {"--preset=sample", "--preset=sample --unnamed-job", "--preset=sample --xml=master",
                           "--preset=lobs --rows=3 --unnamed-job --job=SCOTT.SYS_EXPORT_TABLE_01"}) {
    SCOPED_TRACE(args);
    const std::string whole = generate("--format=datapump --block-size=4096 "s + args);
    ASSERT_GT(whole.size(), 4096u * 4);
    {
      kexo_reader reader;
      report_recorder recorder;
      auto file = classic_fixture::open_bytes(whole);
      ASSERT_TRUE(file);
      EXPECT_TRUE(recorder.reports.empty()) << recorder.reports[0];
      for (const auto& name : file->get_tables()) EXPECT_EQ(name.find(u"SYS_EXPORT_"), std::u16string::npos);
    }
    // Behind the master table's rows lie only zero bytes.
    const std::size_t last = whole.find_last_not_of('\0') + 1;
    std::set<std::size_t> cuts;
    for (std::size_t at = 4096; at < last; at += 4096) cuts.insert(at);
    for (std::size_t at = whole.find("\xFF\xFF$$\n"); at != std::string::npos; at = whole.find("\xFF\xFF$$\n", at + 1))
      cuts.insert(at);
    const std::string utf16_xml("\0<\0?\0x\0m\0l", 10);
    for (const std::string& mark : {std::string("<?xml version"), utf16_xml})
      for (std::size_t at = whole.find(mark); at != std::string::npos; at = whole.find(mark, at + 1)) {
        cuts.insert(at - 4);
        const std::size_t end = whole.find("</ROW></ROWSET>", at);
        if (end != std::string::npos) cuts.insert(end + 15);
      }
    ASSERT_GE(cuts.size(), 8u);
    for (std::size_t cut : cuts) {
      if (cut >= last) continue;
      SCOPED_TRACE(cut);
      kexo_reader reader;
      report_recorder recorder;
      classic_fixture::open_bytes(whole.substr(0, cut));
      EXPECT_GE(recorder.count("cut") + recorder.count("ends at byte"), 1u)
          << (recorder.reports.empty() ? "" : recorder.reports[0]);
    }
  }
}

// The indexes the master table lists against those the tables were set up
// with: with compressed metadata an index's description cannot be read, and
// each such index of a table set up is named with that reason; the indexes
// of tables not set up, and indexes whose description was read, are not.
// The master table is read for its list when no walk of it has run (the
// single-document case has none).
TEST(pump_losses, indexes_the_master_table_lists_without_a_readable_description_are_named) {
  struct {
    const char* args;
    std::vector<std::string> named;
  } cases[] = {
      {"--preset=keys --xml=master --compressed=metadata",
       {"EMP|Index \"I_EMP_JOB_SAL\" of table \"EMP\" is not created: its description in the dump is compressed "
        "(metadata compression), which the reader cannot read",
        "EMP|Index \"I_EMP_MGR\" of table \"EMP\" is not created: its description in the dump is compressed "
        "(metadata compression), which the reader cannot read"}},
      {"--preset=keys --xml=master", {}},
      // The descriptions stand in documents of their own: every index is read.
      {"--preset=keys --xml=single --compressed=metadata", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    kexo_reader reader;
    auto file = classic_fixture::open_bytes(generate("--format=datapump "s + c.args));
    ASSERT_TRUE(file->get_table(u"EMP", 1));
    // The master table walked twice (as a count and a conversion may): each
    // index is still named once.
    for (int walk_number = 0; walk_number < 2; ++walk_number)
      if (auto master = file->get_table(u"SYS_EXPORT_SCHEMA_01", 1)) walk(*master);
    std::vector<std::string> got;
    for (const auto& missing : file->indexes_not_read())
      got.push_back(port::utf16_to_utf8(missing.table) + "|" + missing.message);
    EXPECT_EQ(got, c.named);
  }
}
