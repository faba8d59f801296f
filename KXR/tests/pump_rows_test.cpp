// Data Pump rows decoded by kexo_pump_reader_th from hand-written bytes:
// the markers, continuation headers, early ends, F = 255, the LOB stage,
// XMLTYPE and SDO_GEOMETRY values, and the bounds of every read.
#include <gtest/gtest.h>

#include <cstring>

#include <fstream>

#include "KXR/datapump/kexo_pump_reader_th.h"
#include "KXR/kexo_msg.h"
#include "KXR/kexo_source.h"
#include "KXR/kexo_stream.h"
#include "KXR/values/kexo_oratype.h"
#include "TK/tk_log.h"
#include "classic_fixture.h"
#include "pump_fixture.h"
#include "testsupport/error_place_print.h"
#include "testsupport/test_env.h"

using classic_fixture::field_text;
using namespace std::string_literals;

namespace {

struct col {
  const char* name;
  int oratype;
  VARTYPE vt;
  int size = 0;
  std::uint16_t charset = 0;
};

struct decoded {
  std::vector<std::string> values;
  std::int64_t next = -1;
  std::string error;
  tk_error_place place;  // the error's
};

class pump_rows : public ::testing::Test {
 protected:
  void columns(std::initializer_list<col> list) { columns(std::vector<col>(list)); }
  void columns(const std::vector<col>& list) {
    schema.clear();
    for (const auto& c : list) {
      auto f = std::make_unique<t_orcale_ftd>(c.size, c.oratype, std::u16string(c.name, c.name + std::strlen(c.name)),
                                              c.vt, false, false, ole_variant());
      f->charset_id = c.charset;
      schema.push_back(std::move(f));
    }
  }
  // Decodes the row at the start of `bytes`; `data_end` -1 is the end of the bytes.
  decoded read(const std::string& bytes, std::int64_t data_end = -1) {
    kexo_stream stream(std::make_unique<kexo_memory_source>(bytes));
    decoded out;
    udb_record record;
    try {
      decoder.get_record(stream, schema, data_end < 0 ? static_cast<std::int64_t>(bytes.size()) : data_end, &out.next,
                         &record);
      for (const auto& f : record) out.values.push_back(f ? field_text(*f) : "-");
    } catch (const tk_exception& e) {
      out.error = e.message;
      out.place = e.place;
    }
    return out;
  }
  udb_schema schema{1};
  kexo_pump_reader_th decoder;
};

using v = std::vector<std::string>;
const std::string n1 = "\x02\xC1\x02"s;  // NUMBER 1, with its length byte
const std::string n2 = "\x02\xC1\x03"s;

}  // namespace

TEST_F(pump_rows, plain_rows_and_their_early_ends) {
  columns({{"A", ORA_NUMBER, VT_I4}, {"B", ORA_VARCHAR2, VT_BSTR, 400}, {"C", ORA_NUMBER, VT_I4}});
  struct row_case {
    const char* what;
    std::string bytes;
    v values;
    std::int64_t next;
  } cases[] = {
      {"every column", "\x3C\x00\x0B\x03"s + n1 + "\x02hi"s + n2, {"1", "hi", "2"}, 13},
      {"FF is NULL", "\x3C\x00\x09\x03"s + n1 + "\xFF"s + n2, {"1", "~", "2"}, 11},
      {"a field count below the schema leaves the rest empty", "\x3C\x00\x07\x01"s + n1 + n2, {"1", "~", "~"}, 7},
      {"F = 255 reads on", "\x3C\x00\x0B\xFF"s + n1 + "\x02hi"s + n2, {"1", "hi", "2"}, 13},
      {"length 0 ends a row without LOBs", "\x3C\x00\x05\x03"s + n1 + "\x00\x3C"s, {"1", "~", "~"}, 7},
      {"FE and a 2-byte length",
       "\x3C\x01\x36\x03"s + n1 + "\xFE\x01\x2C"s + std::string(300, 'x') + n2,
       {"1", std::string(300, 'x'), "2"},
       313},
      {"marker 18 with a continuation header",
       "\x18\x00\x0B\x01"s + n1 + "\x14\x00\x00\x02"s + "\x02hi"s + n2,
       {"1", "hi", "2"},
       17},
      {"marker 18 meeting the next row", "\x18\x00\x0B\x01"s + n1 + "\x18\x00\x05\x01"s, {"1", "~", "~"}, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    decoded d = read(c.bytes);
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.values, c.values);
    EXPECT_EQ(d.next, c.next);
  }
}

TEST_F(pump_rows, marker_08_continuation) {
  columns({{"A", ORA_NUMBER, VT_I4}, {"B", ORA_NUMBER, VT_I4}, {"L", ORA_BLOB, VT_BLOB}});
  // The count runs out after A: 00 00 ends the row; 00 01 carries one more.
  decoded ended = read("\x08\x01"s + n1 + "\x00\x00"s);
  EXPECT_EQ(ended.values, (v{"1", "~", "~"}));
  EXPECT_EQ(ended.next, 5);
  decoded more = read("\x08\x01"s + n1 + "\x00\x01"s + n2 + "\x04\x01\xFF"s);
  EXPECT_EQ(more.error, "");
  EXPECT_EQ(more.values, (v{"1", "2", "~"}));
  EXPECT_EQ(more.next, 13);
}

TEST_F(pump_rows, lob_headers) {
  columns({{"ID", ORA_NUMBER, VT_I4}, {"L", ORA_BLOB, VT_BLOB}, {"C", ORA_CLOB, VT_BSTR, 0, 873}});
  struct lob_case {
    const char* what;
    std::string lobs;
    v values;
  } cases[] = {
      {"empty, not NULL", "\x00\x01\x00\x04\x01\x00"s, {"1", "", ""}},
      {"NULL", "\x00\x01\xFF\x04\x01\xFF"s, {"1", "~", "~"}},
      {"a length of 0 is an empty value, not NULL", "\x00\x01\xFE\x00\x00\x04\x01\xFE\x00\x00"s, {"1", "", ""}},
      {"FE and a 16-byte value", "\xFE\x00\x10"s + std::string(16, '\x41') + "\x04\x01\xFE\x00\x04\x00h\x00i"s, {}},
      {"a chunked LOB: 03 and 06 tags",
       "\x00\x01\xFF\x01\x01\xFE\x00\x02\x00h\x03\x01\xFE\x00\x02\x00i"s + "\x06\x00\x02\x00!"s,
       {"1", "~", "hi!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = "\x08\x01"s + n1 + c.lobs;
    decoded d = read(bytes);
    EXPECT_EQ(d.error, "");
    if (std::string(c.what).rfind("FE", 0) == 0) {
      ASSERT_EQ(d.values.size(), 3u);
      EXPECT_EQ(d.values[2], "hi");
      EXPECT_EQ(d.next, static_cast<std::int64_t>(bytes.size()));
      continue;
    }
    EXPECT_EQ(d.values, c.values);
    EXPECT_EQ(d.next, static_cast<std::int64_t>(bytes.size()));
  }
}

// A LOB header the reader does not know leaves the value's length unknown:
// the row ends the table, naming the column, instead of leaving the value
// NULL and reading on from the wrong byte.
TEST_F(pump_rows, an_unknown_lob_header_breaks_the_row_and_names_its_column) {
  columns({{"ID", ORA_NUMBER, VT_I4}, {"L", ORA_BLOB, VT_BLOB}, {"C", ORA_CLOB, VT_BSTR, 0, 873}});
  struct header_case {
    const char* what;
    std::string lobs;
    const char16_t* column;
    const char* header;
    std::int64_t at;  // where the header starts
  } cases[] = {
      {"a second byte other than 01", "\x00\x02\xFE\x00\x01Z\x04\x01\xFF"s, u"L", "00 02 FE", 5},
      {"a one-byte length", "\x00\x01\x01Z\x04\x01\xFF"s, u"L", "00 01 01", 5},
      {"a chunked NULL", "\x00\x01\xFF\x01\x01\xFF"s, u"C", "01 01 FF", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    decoded d = read("\x08\x01"s + n1 + c.lobs + "\x3C\x00\x07\x01"s + n2);
    EXPECT_EQ(d.place.column, c.column) << d.error;
    EXPECT_EQ(d.place.offset, c.at) << d.error;
    EXPECT_EQ(d.place.row_offset, 0) << d.error;
    EXPECT_NE(d.error.find(c.header), std::string::npos) << d.error;
    EXPECT_NE(d.error.find("remaining rows cannot be read"), std::string::npos) << d.error;
  }
}

// Where a row's LOB would begin, the next row begins (as in the export
// job's master table of the real dump): the row leaves its LOB columns out,
// and they are NULL like left-out in-line columns.
TEST_F(pump_rows, the_next_row_where_a_lob_would_begin_ends_the_row) {
  columns({{"ID", ORA_NUMBER, VT_I4}, {"L", ORA_BLOB, VT_BLOB}, {"C", ORA_CLOB, VT_BSTR, 0, 873}});
  for (const std::string& row : {"\x0C\x01"s + n1, "\x08\x01"s + n1}) {
    for (const std::string& next : {"\x0C\x52\xFF"s, "\x3C\x00\x07\x01"s + n2, "\x08\x01"s + n2}) {
      SCOPED_TRACE(static_cast<int>(row[0]) * 256 + static_cast<unsigned char>(next[0]));
      decoded d = read(row + next);
      EXPECT_EQ(d.error, "");
      EXPECT_EQ(d.values, (v{"1", "~", "~"}));
      EXPECT_EQ(d.next, static_cast<std::int64_t>(row.size()));
    }
  }
}

TEST_F(pump_rows, a_field_count_above_the_columns_skips_no_fillers) {
  // F counts more than the in-line columns: the filler count must not wrap
  // to some 65 000 passes over the bytes behind the row (each pass that
  // meets no filler is traced at level 3).
  const std::string log = test_env::make_temp_dir("fillers") + "/trace.log";
  {
    tk_logger logger(log.c_str(), true, 3, false);
    columns({{"ID", ORA_NUMBER, VT_I4}, {"C", ORA_CLOB, VT_BSTR, 0, 873}});
    const std::string bytes = "\x08\x05"s + n1 + "\x04\x01\xFE\x00\x02\x00z"s + "\x3C"s;
    decoded d = read(bytes);
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.values, (v{"1", "z"}));
    EXPECT_EQ(d.next, 12);
  }
  std::ifstream in(log);
  int passes = 0;
  for (std::string line; std::getline(in, line);)
    if (line.find("LOB reading possible error") != std::string::npos) ++passes;
  EXPECT_LE(passes, 1);
}

TEST_F(pump_rows, xmltype_and_sdo_geometry) {
  columns({{"ID", ORA_NUMBER, VT_I4}, {"X", ORA_XMLTYPE, VT_BSTR, 0, 873}});
  decoded xml = read("\x09\x01"s + n1 +
                     "\x04\x00<\x00"
                     "a"s +
                     "\x09"s);
  EXPECT_EQ(xml.error, "");
  EXPECT_EQ(xml.values, (v{"1", "<a"}));
  decoded chunked = read("\x09\x01"s + n1 +
                         "\xFE\x00\x02\x00<\x03\xFE\x00\x02\x00"
                         "b\x06\xFE\x00\x02\x00>"s);
  EXPECT_EQ(chunked.values, (v{"1", "<b>"}));
  // A plain row in a table with XMLTYPE, read to its last column.
  decoded plain = read("\x3C\x00\x07\x02"s + n1 + "\xFF"s);
  EXPECT_NE(plain.error.find(kexo_text(KXM_DATE_ERROR)), std::string::npos) << plain.error;

  columns({{"ID", ORA_NUMBER, VT_I4}, {"G", ORA_OBJECT, VT_BLOB}});
  decoded null_geometry = read("\x0C\x02"s + n1 + "\xFF"s + "\x3C"s);
  EXPECT_EQ(null_geometry.values, (v{"1", "~"}));
  EXPECT_EQ(null_geometry.next, 6);
  decoded geometry = read("\x0C\x02"s + n1 + "\x01\x01\x00\x01\xFE\x00\x02\xAB\xCD"s);
  EXPECT_EQ(geometry.error, "");
  ASSERT_EQ(geometry.values.size(), 2u);
  EXPECT_EQ(geometry.next, 14);
  decoded bad = read("\x0C\x02"s + n1 + "\x01\x01\x00\x07\x07"s);
  EXPECT_NE(bad.error.find("Unexpected data at position"), std::string::npos) << bad.error;
}

TEST_F(pump_rows, reads_stop_at_the_data_end_and_the_dump_end) {
  columns({{"A", ORA_NUMBER, VT_I4}, {"B", ORA_VARCHAR2, VT_BSTR, 400}});
  // The second value's length reaches past the data end (the next
  // description): the row fails instead of reading into it.
  const std::string row = "\x3C\x00\x0B\x02"s + n1 + "\x20"s + "<?xml version=\"1.0\"?><ROWSET><RO";
  decoded d = read(row, 8);
  EXPECT_NE(d.error.find(kexo_text(KXM_EOF_REACHED)), std::string::npos) << d.error;

  columns({{"ID", ORA_NUMBER, VT_I4}, {"L", ORA_BLOB, VT_BLOB}, {"X", ORA_XMLTYPE, VT_BSTR, 0, 873}});
  struct cut_case {
    const char* what;
    std::string bytes;
  } cuts[] = {
      {"a chunked LOB cut after its first chunk", "\x08\x01"s + n1 + "\x01\x01\xFE\x00\x01Z"s},
      {"a chunked LOB cut inside a tag", "\x08\x01"s + n1 + "\x01\x01\xFE\x00\x01Z\x03\x01"s},
      {"an XMLTYPE cut inside its length", "\x09\x01"s + n1 + "\x00\x01\xFF\xFE\x00"s},
  };
  columns({{"ID", ORA_NUMBER, VT_I4}, {"L", ORA_BLOB, VT_BLOB}});
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(cuts[i].what);
    EXPECT_NE(read(cuts[i].bytes).error.find(kexo_text(KXM_EOF_REACHED)), std::string::npos);
  }
  columns({{"ID", ORA_NUMBER, VT_I4}, {"X", ORA_XMLTYPE, VT_BSTR, 0, 873}});
  EXPECT_NE(read("\x09\x01"s + n1 + "\xFE\x00"s).error.find(kexo_text(KXM_EOF_REACHED)), std::string::npos);
}

TEST_F(pump_rows, the_end_of_a_segment) {
  columns({{"A", ORA_NUMBER, VT_I4}});
  for (int b : {0x08, 0x09, 0x0C, 0x18, 0x1C, 0x3C, 0x00, 0x41}) {
    kexo_stream stream(std::make_unique<kexo_memory_source>(std::string(1, static_cast<char>(b)) + "xx"));
    udb_record record;
    std::int64_t next = 0;
    // Set the data end through a row that cannot be read, then test the byte.
    try {
      decoder.get_record(stream, schema, 3, &next, &record);
    } catch (const tk_exception&) {
    }
    stream.clear();
    stream.seek(0);
    const bool marker = b == 0x08 || b == 0x09 || b == 0x0C || b == 0x18 || b == 0x1C || b == 0x3C;
    EXPECT_EQ(decoder.check_for_eof(stream), !marker) << b;
    EXPECT_EQ(stream.tell(), 0);
  }
}

// Fields are named once per record and schema, not per row: a record read
// for another schema takes that schema's names, and a field taken away is
// made again with its name.
TEST_F(pump_rows, a_reused_record_carries_the_names_of_the_schema_it_was_read_for) {
  columns({{"A", ORA_NUMBER, VT_I4}, {"B", ORA_VARCHAR2, VT_BSTR, 400}, {"C", ORA_NUMBER, VT_I4}});
  udb_schema other{1};
  for (const auto& column : schema) {
    const auto& c = static_cast<const t_orcale_ftd&>(*column);
    other.push_back(std::make_unique<t_orcale_ftd>(c.size, c.oratype,
                                                   c.name == u"A"   ? u"X"
                                                   : c.name == u"B" ? u"Y"
                                                                    : u"Z",
                                                   c.vartype, false, false, ole_variant()));
  }
  const std::string row = "\x3C\x00\x0B\x03"s + n1 + "\x02hi"s + n2;
  kexo_stream stream(std::make_unique<kexo_memory_source>(row));
  udb_record record;
  std::int64_t next = -1;
  auto names = [&record] {
    std::vector<std::u16string> out;
    for (const auto& f : record) out.push_back(f ? f->name : u"-");
    return out;
  };
  decoder.get_record(stream, schema, stream.end(), &next, &record);
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"A", u"B", u"C"}));
  stream.seek(0);
  decoder.get_record(stream, other, stream.end(), &next, &record);
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"X", u"Y", u"Z"}));
  record[1].reset();
  stream.seek(0);
  decoder.get_record(stream, other, stream.end(), &next, &record);
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"X", u"Y", u"Z"}));
  EXPECT_EQ(field_text(*record[1]), "hi");
}

namespace {

// Small rows of each kind the decoder frames, and what reading each of
// their prefixes gives: "X COLUMN R", the framing error of a read that
// stopped at byte X in COLUMN, named with R, the offset of the row or of
// the column's in-line part; or "next N: VALUES", a shorter row read whole.
struct sweep_row {
  const char* what;
  std::vector<col> columns;
  std::string bytes;
  std::vector<std::string> at_each_cut;
};

const sweep_row sweep_rows[] = {
    // A 2-byte length (FE).
    {"in-line",
     {{"A", ORA_NUMBER, VT_I4}, {"B", ORA_VARCHAR2, VT_BSTR, 400}, {"C", ORA_NUMBER, VT_I4}},
     "\x3C\x00\x10\x03"s + n1 + "\xFE\x00\x03hey"s + n2,
     {"0 (row header) 0", "1 (row header) 0", "1 (row header) 0", "3 (row header) 0", "4 A 4", "4 A 4", "5 A 4",
      "7 B 7", "7 B 7", "8 B 7", "10 B 7", "10 B 7", "10 B 7", "13 C 13", "13 C 13", "14 C 13"}},
    // A RAW value continued by a 06 01 block, which the stream-based reader reads.
    {"RAW",
     {{"ID", ORA_NUMBER, VT_I4}, {"R", ORA_RAW, VT_BLOB, 8}},
     "\x3C\x00\x0E\x02"s + n1 + "\x02\xAB\xCD\x06\x01\x00\x00\x01\xEF"s,
     {"0 (row header) 0", "1 (row header) 0", "1 (row header) 0", "3 (row header) 0", "4 ID 4", "4 ID 4", "5 ID 4",
      "7 R 7", "7 R 7", "8 R 7", "next 10: 1|0xABCD|", "next 10: 1|0xABCD|", "next 10: 1|0xABCD|", "13 R 7", "13 R 7",
      "15 R 7"}},
    // A BLOB behind the row, then a chunked CLOB.
    {"LOB",
     {{"ID", ORA_NUMBER, VT_I4}, {"L", ORA_BLOB, VT_BLOB}, {"C", ORA_CLOB, VT_BSTR, 0, 873}},
     "\x08\x01"s + n1 + "\x00\x01\xFE\x00\x02\xAB\xCD"s + "\x01\x01\xFE\x00\x02\x00h\x06\x00\x02\x00i"s,
     {"0 (row header) 0",
      "1 (row header) 0",
      "2 ID 2",
      "2 ID 2",
      "3 ID 2",
      "5 L 0",
      "6 L 0",
      "7 L 0",
      "8 L 0",
      "8 L 0",
      "10 L 0",
      "10 L 0",
      "12 C 0",
      "13 C 0",
      "14 C 0",
      "15 C 0",
      "15 C 0",
      "17 C 0",
      "17 C 0",
      "19 C 0",
      "20 C 0",
      "21 C 0",
      "22 C 0",
      "22 C 0"}},
    {"XMLTYPE",
     {{"ID", ORA_NUMBER, VT_I4}, {"X", ORA_XMLTYPE, VT_BSTR, 0, 873}},
     "\x09\x01"s + n1 + "\xFE\x00\x02\x00<\x06\xFE\x00\x02\x00>"s,
     {"0 (row header) 0", "1 (row header) 0", "2 ID 2", "2 ID 2", "3 ID 2", "5 X 0", "6 X 0", "6 X 0", "8 X 0", "8 X 0",
      "next 10: 1|<|", "next 10: 1|<|", "12 X 0", "12 X 0", "14 X 0", "14 X 0"}},
    {"SDO_GEOMETRY",
     {{"ID", ORA_NUMBER, VT_I4}, {"G", ORA_OBJECT, VT_BLOB}},
     "\x0C\x02"s + n1 + "\x01\x01\x00\x01\xFE\x00\x02\xAB\xCD"s,
     {"0 (row header) 0", "1 (row header) 0", "2 ID 2", "2 ID 2", "3 ID 2", "5 G 2", "6 G 2", "7 G 0", "8 G 0", "9 G 0",
      "10 G 0", "10 G 0", "12 G 0", "12 G 0"}},
};

// "X COLUMN R" as the framing error's text; R, where the column's read
// began, is named in the text alone.
std::string eof_text(const std::string& entry) {
  const std::size_t first = entry.find(' ');
  const std::size_t last = entry.rfind(' ');
  return std::string(kexo_text(KXM_EOF_REACHED)) + " (byte offset " + entry.substr(0, first) + ") (column \"" +
         entry.substr(first + 1, last - first - 1) + "\", row at byte offset " + entry.substr(last + 1) + ")";
}

// The same as its place: where the read stopped and the column, in the
// row that starts at 0.
tk_error_place eof_place(const std::string& entry) {
  const std::size_t first = entry.find(' ');
  const std::size_t last = entry.rfind(' ');
  tk_error_place place;
  place.offset = std::stoll(entry.substr(0, first));
  place.row_offset = 0;
  const std::string column = entry.substr(first + 1, last - first - 1);
  place.column.assign(column.begin(), column.end());
  return place;
}

std::string row_read(const decoded& d) {
  std::string text = "next " + std::to_string(d.next) + ": ";
  for (const std::string& value : d.values) text += value + "|";
  return text;
}

}  // namespace

// A row cut at each of its bytes, by the end of the dump or by the data end
// (where the next segment begins): the row fails with the framing error
// that names where the read stopped and in which column, or, where the
// prefix is a whole row, reads as that row.
TEST_F(pump_rows, a_row_cut_at_each_byte_fails_where_the_read_stopped) {
  const std::string rest = "; the table's remaining rows cannot be read";
  for (const sweep_row& r : sweep_rows) {
    SCOPED_TRACE(r.what);
    columns(r.columns);
    ASSERT_EQ(r.at_each_cut.size(), r.bytes.size());
    EXPECT_EQ(read(r.bytes).error, "");
    for (std::size_t k = 0; k < r.bytes.size(); ++k) {
      SCOPED_TRACE(k);
      const std::string& want = r.at_each_cut[k];
      const decoded cut = read(r.bytes.substr(0, k));
      const decoded ended = read(r.bytes, static_cast<std::int64_t>(k));
      if (want.starts_with("next ")) {
        EXPECT_EQ(cut.error, "");
        EXPECT_EQ(row_read(cut), want);
        EXPECT_EQ(ended.error, "");
        EXPECT_EQ(row_read(ended), want);
        continue;
      }
      EXPECT_EQ(cut.error, "the dump ends at byte " + std::to_string(k) +
                               " inside the row at byte offset 0: " + eof_text(want) + rest);
      EXPECT_EQ(ended.error, "the row at byte offset 0 is broken: " + eof_text(want) + rest);
      EXPECT_EQ(cut.place, eof_place(want)) << cut.error;
      EXPECT_EQ(ended.place, eof_place(want)) << ended.error;
    }
  }
}
