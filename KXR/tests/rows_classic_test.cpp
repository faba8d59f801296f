// The classic row: lengths and service codes, resynchronisation, row and
// table ends, chunked LONG values and the LOB section.
#include <gtest/gtest.h>

#include "KXR/kexo_row_errors.h"
#include "KXR/tests/rows_fixture.h"
#include "TK/tk_excep.h"
#include "port/sys/codepage.h"

using namespace rows_fixture;

namespace {

struct row_test : ::testing::Test {
  udb_schema schema{1};
  std::unique_ptr<kexo_reader_th> decoder = kexo_reader_th::create(kexo_dump_version::classic(10, "EXPORT:V10.02.01"));
  udb_record record;
  std::int64_t next = -1;

  void SetUp() override { decoder->m_skip_blob_flag = 1; }

  void names(std::initializer_list<std::u16string> list) { decoder->m_field_names = list; }
  void read(kexo_stream& s) { decoder->get_record(s, schema, s.end(), &next, &record); }
  const udb_field& field(int i) { return *record[i]; }

  // The error the next row raises.
  tk_exception row_failure(const bytes& b, tk_level level = tk_level::recoverable) {
    auto s = stream_of(b);
    try {
      read(*s);
    } catch (const tk_exception& e) {
      EXPECT_EQ(e.level, level) << e.message;
      return e;
    }
    ADD_FAILURE() << "the row was read";
    return tk_exception(std::string("no error"), level);
  }
  // Its message.
  std::string row_error(const bytes& b, tk_level level = tk_level::recoverable) {
    return row_failure(b, level).message;
  }
};

}  // namespace

TEST_F(row_test, table_end_is_ff_ff_and_leaves_the_position) {
  auto s = stream_of(bytes().raw({0xFF, 0xFF}));
  EXPECT_TRUE(decoder->check_for_eof(*s));
  EXPECT_EQ(s->tell(), 0);
  auto t = stream_of(bytes().raw({0x02, 0x00}));
  EXPECT_FALSE(decoder->check_for_eof(*t));
  EXPECT_EQ(t->tell(), 0);
}

TEST_F(row_test, row_of_number_text_date_and_null) {
  add(schema, u"ID", ORA_NUMBER, VT_I4, 4);
  add(schema, u"NAME", ORA_VARCHAR2, VT_BSTR, 10);
  add(schema, u"D", ORA_DATE, VT_DATE, 8);
  add(schema, u"N", ORA_NUMBER, VT_I4, 4);
  add(schema, u"UNLISTED", ORA_NUMBER, VT_I4, 4);
  names({u"id", u"NAME", u"D", u"N"});
  bytes b;
  b.value({0xC1, 0x02}).value("abc").value({0x78, 0x6E, 1, 1, 1, 1, 1}).u16(0xFFFE).u16(0);
  std::int64_t second = static_cast<std::int64_t>(b.b.size());
  b.value({0xC1, 0x03}).value("x").value({0x78, 0x6E, 1, 2, 1, 1, 1}).u16(0xFFFE);
  std::int64_t third = static_cast<std::int64_t>(b.b.size());
  b.value({0xC1, 0x04}).raw({0xFF, 0xFF});
  auto s = stream_of(b);
  read(*s);
  ASSERT_EQ(record.size(), 5u);
  EXPECT_EQ(field(0).get_i4(), 1);
  EXPECT_EQ(field(0).name, u"ID");
  EXPECT_EQ(field(1).get_bstr(), u"abc");
  EXPECT_EQ(field(1).size, 10);
  EXPECT_EQ(field(2).get_systemtime().wYear, 2010);
  EXPECT_TRUE(field(3).is_empty());
  EXPECT_TRUE(field(4).is_empty());
  EXPECT_EQ(field(4).name, u"UNLISTED");
  EXPECT_EQ(next, second);  // past the 00 00 terminator
  // The same record is refilled in place: its fields are reused.
  const udb_field* first_field = record[0].get();
  s->seek(next);
  read(*s);
  EXPECT_EQ(record[0].get(), first_field);
  EXPECT_EQ(field(0).get_i4(), 2);
  EXPECT_EQ(field(1).get_bstr(), u"x");
  EXPECT_EQ(next, third);  // no terminator: the next row starts at once
  EXPECT_EQ(s->tell(), third);
}

TEST_F(row_test, unknown_insert_column_ends_the_operation) {
  add(schema, u"A", ORA_NUMBER, VT_I4, 4);
  names({u"B"});
  EXPECT_EQ(row_error(bytes().value({0xC1, 0x02}), tk_level::ends_operation),
            "Unknown field name has been found in INSERT statement: B");
}

TEST_F(row_test, implausible_length_slides_by_one_byte) {
  add(schema, u"N", ORA_NUMBER, VT_R8, 8);
  names({u"N"});
  auto s = stream_of(bytes().raw({0x40, 0x05, 0x00, 0xC3, 0x02, 0x03, 0x04, 0x05}).raw({0, 0, 0}));
  read(*s);
  EXPECT_EQ(field(0).to_string(), "10203.04");
  const tk_exception e = row_failure(bytes().raw({0x40, 0x40, 0x40, 0x40, 0x40}));
  EXPECT_EQ(e.message.rfind("Unexpected data at position: ", 0), 0u) << e.message;
  EXPECT_EQ(e.place.offset, 0);
  EXPECT_EQ(e.place.column, u"N");
}

TEST_F(row_test, single_byte_text_longer_than_its_column_is_resynchronised_away) {
  add(schema, u"V", ORA_VARCHAR2, VT_BSTR, 10);
  names({u"V"});
  decoder->charset().set_database(178);
  const tk_exception e = row_failure(bytes().value(std::string(11, 'x')));
  EXPECT_EQ(e.message.rfind("Unexpected data at position: ", 0), 0u) << e.message;
  EXPECT_EQ(e.place.offset, 0);
  EXPECT_EQ(e.place.column, u"V");
}

// The plausibility factor of 3 used to reject legal AL32UTF8 text of 4-byte
// characters and double-byte text, and resynchronise it into garbage.
TEST_F(row_test, multi_byte_text_up_to_the_character_sets_width_is_accepted) {
  add(schema, u"V", ORA_VARCHAR2, VT_BSTR, 10);
  names({u"V"});
  std::string emoji;
  for (int i = 0; i < 10; ++i) emoji += "\xF0\x9F\x98\x80";
  decoder->charset().set_database(873);
  auto s = stream_of(bytes().value(emoji).raw({0, 0, 0xFF, 0xFF}));
  read(*s);
  EXPECT_EQ(field(0).get_bstr().size(), 20u);
  decoder->charset().set_database(852);  // ZHS16GBK
  std::string gbk;
  for (int i = 0; i < 10; ++i) gbk += "\xB0\xA1";
  auto t = stream_of(bytes().value(gbk).raw({0, 0, 0xFF, 0xFF}));
  read(*t);
  EXPECT_EQ(field(0).get_bstr(), std::u16string(10, u'啊'));
}

// Each column's length limit is worked out once for its segment; lengths at
// both sides of each limit, below 32 and from 32 on, are taken or refused
// as the column's type and the character sets say.
TEST_F(row_test, lengths_at_the_edge_of_each_columns_limit) {
  struct length_case {
    int oratype;
    VARTYPE vt;
    int size;
    std::uint16_t database_set;
    std::uint16_t length;
    const char* outcome;  // read, unexpected (the row's framing is lost), bad (a bad value)
  };
  const length_case cases[] = {
      {ORA_VARCHAR2, VT_BSTR, 10, 178, 10, "read"},  {ORA_VARCHAR2, VT_BSTR, 10, 178, 11, "unexpected"},
      {ORA_VARCHAR2, VT_BSTR, 40, 178, 31, "read"},  {ORA_VARCHAR2, VT_BSTR, 40, 178, 32, "read"},
      {ORA_VARCHAR2, VT_BSTR, 40, 178, 40, "read"},  {ORA_VARCHAR2, VT_BSTR, 40, 178, 41, "unexpected"},
      {ORA_CHAR, VT_BSTR, 10, 873, 40, "read"},      {ORA_CHAR, VT_BSTR, 10, 873, 41, "unexpected"},
      {ORA_NVARCHAR2, VT_BSTR, 20, 178, 40, "read"}, {ORA_NVARCHAR2, VT_BSTR, 20, 178, 41, "unexpected"},
      {ORA_NUMBER, VT_R8, 8, 178, 22, "bad"},        {ORA_TIMESTAMP, VT_DATE, 8, 178, 12, "bad"},
      {ORA_DATE, VT_DATE, 8, 178, 8, "bad"},         {ORA_DATE, VT_DATE, 8, 178, 65, "unexpected"},
  };
  for (const length_case& c : cases) {
    udb_schema one{1};
    add(one, u"C", c.oratype, c.vt, c.size);
    names({u"C"});
    decoder->charset().set_database(c.database_set);
    auto s = stream_of(bytes().value(std::string(c.length, 'x')).raw({0, 0, 0xFF, 0xFF}));
    std::string outcome = "read";
    try {
      decoder->get_record(*s, one, s->end(), &next, &record);
    } catch (const tk_exception& e) {
      outcome = e.message.rfind("Unexpected data at position: 0 ", 0) == 0     ? "unexpected"
                : e.message.find(" bytes cannot be read") != std::string::npos ? "bad"
                                                                               : e.message;
    }
    EXPECT_EQ(outcome, c.outcome) << "oratype " << c.oratype << ", size " << c.size << ", length " << c.length;
    if (outcome == "read" && c.vt == VT_BSTR) {
      EXPECT_EQ(record[0]->name, u"C");
    }
  }
}

// The 13-byte values of TIMESTAMP WITH TIME ZONE columns used to fail the
// length check and every record with them.
TEST_F(row_test, timestamp_with_time_zone_column_reads_its_13_byte_values) {
  add(schema, u"T", ORA_TIMESTAMP, VT_DATE);
  names({u"T"});
  auto s =
      stream_of(bytes().value({0x78, 0x6E, 6, 15, 13, 31, 46, 0x1D, 0xCD, 0x65, 0x00, 22, 60}).raw({0, 0, 0xFF, 0xFF}));
  read(*s);
  EXPECT_EQ(field(0).get_systemtime().wHour, 12);
  EXPECT_EQ(field(0).get_systemtime().wMilliseconds, 500);
}

TEST_F(row_test, national_text_uses_the_national_set) {
  add(schema, u"NV", ORA_NVARCHAR2, VT_BSTR, 2);
  names({u"NV"});
  auto s = stream_of(bytes().value({0x00, 0x41, 0x04, 0x10}).raw({0, 0, 0xFF, 0xFF}));
  read(*s);
  EXPECT_EQ(field(0).get_bstr(), u"AА");
}

// A VARCHAR2 value AB\0CD arrived as AB: a NUL inside a value is one of
// its characters, in either set.
TEST_F(row_test, a_nul_inside_a_text_value_ended_it) {
  add(schema, u"V", ORA_VARCHAR2, VT_BSTR, 10);
  add(schema, u"NV", ORA_NVARCHAR2, VT_BSTR, 10);
  names({u"V", u"NV"});
  for (std::uint16_t set : {178, 873}) {
    decoder->charset().set_database(set);
    auto s = stream_of(
        bytes().value(std::string("AB\0CD", 5)).value({0x00, 0x41, 0x00, 0x00, 0x00, 0x42}).raw({0, 0, 0xFF, 0xFF}));
    read(*s);
    EXPECT_EQ(field(0).get_bstr(), std::u16string(u"AB\0CD", 5)) << set;
    EXPECT_EQ(field(1).get_bstr(), std::u16string(u"A\0B", 3)) << set;
  }
}

// An early end of a row used to end the table with a trace line only.
TEST_F(row_test, early_end_of_a_row_is_reported) {
  add(schema, u"A", ORA_NUMBER, VT_I4, 4);
  add(schema, u"B", ORA_NUMBER, VT_I4, 4);
  names({u"A", u"B"});
  for (std::uint16_t code : {0xFFFF, 0x0000}) {
    const tk_exception e = row_failure(bytes().value({0xC1, 0x02}).u16(code).raw({0xFF, 0xFF}));
    EXPECT_NE(e.message.find("ends early"), std::string::npos) << e.message;
    EXPECT_EQ(e.place.offset, 4);
    EXPECT_EQ(e.place.column, u"B");
  }
}

// A row that consumed nothing used to be returned again and again.
TEST_F(row_test, row_that_consumes_no_bytes_stops_the_table) {
  add(schema, u"A", ORA_NUMBER, VT_I4, 4);
  names({});
  std::string message = row_error(bytes().raw({0xC1, 0x02, 0x00}));
  EXPECT_NE(message.find("holds no data"), std::string::npos) << message;
}

TEST_F(row_test, value_past_the_data_end_fails_with_offset_and_column) {
  add(schema, u"V", ORA_VARCHAR2, VT_BSTR, 10);
  names({u"V"});
  auto s = stream_of(bytes().value("abcde").raw({0, 0, 0xFF, 0xFF}));
  try {
    decoder->get_record(*s, schema, 5, &next, &record);
    FAIL();
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.level, tk_level::recoverable);
    EXPECT_EQ(e.message, "Can't read record. EOF reached (byte offset 2) (column \"V\", row at byte offset 0)");
    EXPECT_EQ(e.place.offset, 2);
    EXPECT_EQ(e.place.row_offset, 0);
    EXPECT_EQ(e.place.column, u"V");
  }
}

// Whether a row ran out of bytes used to be told by searching its message;
// the type tells it now, and naming the column must not lose the type.
TEST_F(row_test, only_a_row_that_runs_out_of_bytes_is_a_dump_end) {
  add(schema, u"N", ORA_NUMBER, VT_R8, 8);
  names({u"N"});
  struct ending {
    const char* what;
    bytes row;
    bool dump_end;
  } cases[] = {
      {"a value cut by the end of the bytes", bytes().u16(5).raw({0xC3, 0x02}), true},
      {"a length cut by the end of the bytes", bytes().u8(0x05), true},
      {"lengths that never hold", bytes().raw({0x40, 0x40, 0x40, 0x40, 0x40}), false},
  };
  for (const ending& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = stream_of(c.row);
    try {
      read(*s);
      ADD_FAILURE() << "the row was read";
    } catch (const tk_exception& e) {
      EXPECT_EQ(kexo_is_dump_end(e), c.dump_end) << e.message;
      EXPECT_TRUE(kexo_is_frame_error(e));
      EXPECT_EQ(e.place.column, u"N");
      EXPECT_EQ(e.place.row_offset, 0);
    }
  }
}

TEST_F(row_test, chunked_long_of_8000_8000_311_bytes) {
  add(schema, u"L", ORA_LONG, VT_BSTR);
  names({u"L"});
  bytes b;
  b.u16(0xFFFD).u16(8000).fill(8000, 'a').u16(8000).fill(8000, 'b').u16(311).fill(311, 'c');
  b.raw({0x12, 0x34}).u16(0).raw({0xFF, 0xFF});
  decoder->charset().set_database(178);
  auto s = stream_of(b);
  read(*s);
  const std::u16string& text = field(0).get_bstr();
  ASSERT_EQ(text.size(), 16311u);
  EXPECT_EQ(text.substr(7999, 2), u"ab");
  EXPECT_EQ(text.back(), u'c');
  EXPECT_EQ(next, static_cast<std::int64_t>(b.b.size()) - 2);
}

// LONG text used to end at its first NUL, plain or chunked.
TEST_F(row_test, a_long_with_a_nul_inside_keeps_it) {
  add(schema, u"L", ORA_LONG, VT_BSTR);
  names({u"L"});
  decoder->charset().set_database(873);
  bytes b;
  b.value(std::string("AB\0CD", 5)).u16(0);
  const std::int64_t chunked = static_cast<std::int64_t>(b.b.size());
  b.u16(0xFFFD).u16(3).raw({'x', 0, 'y'}).u16(2).raw({0, 'z'}).raw({0x12, 0x34}).u16(0).raw({0xFF, 0xFF});
  auto s = stream_of(b);
  read(*s);
  EXPECT_EQ(field(0).get_bstr(), std::u16string(u"AB\0CD", 5));
  s->seek(chunked);
  read(*s);
  EXPECT_EQ(field(0).get_bstr(), std::u16string(u"x\0y\0z", 5));
}

// Text that is not valid in its set arrives with U+FFFD and the row names
// each such value for its table: column, offset, bytes and set, in-row and
// LONG alike. Valid text leaves no note.
TEST_F(row_test, text_that_is_not_valid_in_its_set_is_noted_with_its_column) {
  add(schema, u"V", ORA_VARCHAR2, VT_BSTR, 10);
  add(schema, u"L", ORA_LONG, VT_BSTR);
  names({u"V", u"L"});
  decoder->charset().set_database(873);
  bytes b;
  b.value("ok").value("fine").u16(0);
  const std::int64_t second = static_cast<std::int64_t>(b.b.size());
  b.value({0x41, 0xC3, 0x28}).value({0xFF, 0x41}).u16(0).raw({0xFF, 0xFF});
  auto s = stream_of(b);
  read(*s);
  EXPECT_TRUE(decoder->m_replaced_text.empty());
  s->seek(second);
  read(*s);
  EXPECT_EQ(field(0).get_bstr(), u"A\uFFFD(");
  EXPECT_EQ(field(1).get_bstr(), u"\uFFFDA");
  ASSERT_EQ(decoder->m_replaced_text.size(), 2u);
  const kexo_replaced_text& in_row = decoder->m_replaced_text[0];
  EXPECT_EQ(in_row.column->name, u"V");
  EXPECT_EQ(in_row.offset, second + 2);
  EXPECT_EQ(in_row.bytes, "\\xC3\\x28");
  EXPECT_EQ(in_row.set_id, 873);
  const kexo_replaced_text& long_text = decoder->m_replaced_text[1];
  ASSERT_TRUE(long_text.column);
  EXPECT_EQ(long_text.column->name, u"L");
  EXPECT_EQ(long_text.bytes, "\\xFF\\x41");
}

// A chunked LONG cut by the end of the file used to loop on a stale size.
TEST_F(row_test, chunked_long_cut_by_the_end_of_the_file_fails) {
  add(schema, u"L", ORA_LONG, VT_BSTR);
  names({u"L"});
  bytes b;
  b.u16(0xFFFD).u16(8000).fill(8000, 'a').u16(8000).fill(100, 'b');
  EXPECT_NE(row_error(b).find("EOF reached"), std::string::npos);
  EXPECT_NE(row_error(bytes().u16(0xFFFD).u16(4).text("abcd").u16(4).text("ab")).find("EOF reached"),
            std::string::npos);
}

// XMLTYPE values shorter than their 8-byte header used to underflow.
TEST_F(row_test, xmltype_drops_its_header_and_short_values_are_empty) {
  add(schema, u"X", ORA_XMLTYPE, VT_BSTR);
  names({u"X"});
  decoder->charset().set_database(178);
  auto s = stream_of(bytes().u16(12).fill(8, 1).text("<a/>").raw({0, 0, 0xFF, 0xFF}));
  read(*s);
  EXPECT_EQ(field(0).get_bstr(), u"<a/>");
  auto t = stream_of(bytes().u16(3).text("<a>").raw({0, 0, 0xFF, 0xFF}));
  read(*t);
  EXPECT_EQ(field(0).get_bstr(), u"");
  EXPECT_EQ(next, 7);
}

struct lob_test : row_test {
  void SetUp() override {
    decoder->m_skip_blob_flag = 0;
    add(schema, u"C", ORA_CLOB, VT_BSTR, 0, 873);
    add(schema, u"B", ORA_BLOB, VT_BLOB);
    add(schema, u"F", ORA_BFILE, VT_BLOB);
    add(schema, u"I", ORA_NUMBER, VT_I4, 4);
    names({u"C", u"B", u"F", u"I"});
  }
  bytes in_row() {
    bytes b;
    b.value("hi").value({9, 9, 9, 9}).value({1, 2, 3}).value({0xC1, 0x02});
    return b.raw({0xAA, 0xBB});  // the LOB section's prefix
  }
  std::vector<std::uint8_t> blob() { return field(1).get_byte_array(); }
};

TEST_F(lob_test, lob_values_replace_the_in_row_bytes) {
  bytes b = in_row();
  b.u16(4).raw({0x00, 0x41, 0x00, 0x42});                     // C: UTF-16
  b.u16(0xFFFC).u64(5).u16(3).text("xyz").u16(2).text("uv");  // B: total 5
  b.u16(0).raw({0xFF, 0xFF});
  auto s = stream_of(b);
  read(*s);
  EXPECT_EQ(field(0).get_bstr(), u"AB");
  EXPECT_EQ(field(0).size, 0);
  EXPECT_EQ(blob(), (std::vector<std::uint8_t>{'x', 'y', 'z', 'u', 'v'}));
  EXPECT_EQ(field(2).get_byte_array(), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(field(3).get_i4(), 1);
}

TEST_F(lob_test, empty_lob_and_marker_run) {
  bytes b = in_row();
  b.u16(0);                                                    // C: empty
  b.u16(0xFFFA).u16(0xFFFA).u16(0xFFFA).u16(7).fill(4, 0xEE);  // 2 more words: 4 bytes
  b.u16(2).text("ab").u16(2).text("cd").u16(1).text("e").raw({0xFF, 0xFF});
  auto s = stream_of(b);
  read(*s);
  // A locator with no bytes behind it is EMPTY_CLOB(): empty text, not NULL.
  EXPECT_EQ(field(0).vt(), VT_BSTR);
  EXPECT_TRUE(field(0).get_bstr().empty());
  EXPECT_EQ(blob(), (std::vector<std::uint8_t>{'a', 'b', 'c', 'd', 'e'}));
}

// Regression: a CLOB's in-row locator (binary) was decoded as text of an
// AL32UTF8 database and reported as arriving with U+FFFD, though the value
// comes whole from the LOB section.
TEST_F(lob_test, the_in_row_locator_is_not_text) {
  decoder->charset().set_database(kexo_id_al32utf8);
  bytes b;
  b.value({0x00, 0x54, 0x80, 0xFF, 0xC3, 0x28, 0x01}).value({0x80, 0xFF}).value({1, 2, 3}).value({0xC1, 0x02});
  b.raw({0x01, 0x00});                                        // the prefix Oracle writes
  b.u16(0xFFFC).u64(4).u16(4).raw({0x00, 0x41, 0x00, 0x42});  // C: UTF-16BE text
  b.u16(2).raw({0x80, 0xFF}).raw({0xFF, 0xFF});               // B
  auto s = stream_of(b);
  read(*s);
  EXPECT_EQ(field(0).get_bstr(), u"AB");
  EXPECT_EQ(blob(), (std::vector<std::uint8_t>{0x80, 0xFF}));
  EXPECT_TRUE(decoder->m_replaced_text.empty());
}

// A locator whose LOB section holds no bytes is an empty LOB: both
// arrived as NULL.
TEST_F(lob_test, empty_lobs_arrived_as_null) {
  bytes b = in_row();
  b.u16(0).u16(0).raw({0xFF, 0xFF});  // C and B: no bytes
  auto s = stream_of(b);
  read(*s);
  EXPECT_EQ(field(0).vt(), VT_BSTR);
  EXPECT_TRUE(field(0).get_bstr().empty());
  EXPECT_EQ(field(1).vt(), VT_ARRAY_UI1);
  EXPECT_TRUE(blob().empty());
}

// CLOB text used to end at its first NUL; it is a character of the value.
TEST_F(lob_test, a_clob_with_a_nul_inside_keeps_it) {
  bytes b = in_row();
  b.u16(6).raw({0x00, 0x41, 0x00, 0x00, 0x00, 0x42}).u16(0).raw({0xFF, 0xFF});
  auto s = stream_of(b);
  read(*s);
  EXPECT_EQ(field(0).get_bstr(), std::u16string(u"A\0B", 3));
}

// A LOB whose chunk size is 0 never reached its total and looped for ever;
// a total beyond the data fails at the data end.
TEST_F(lob_test, zero_chunk_ends_the_lob_and_a_huge_total_stops_at_the_data_end) {
  bytes b = in_row();
  b.u16(0).u16(0xFFFC).u64(1000).u16(2).text("ab").u16(0).raw({0xFF, 0xFF});
  auto s = stream_of(b);
  read(*s);
  EXPECT_EQ(blob(), (std::vector<std::uint8_t>{'a', 'b'}));
  bytes c = in_row();
  c.u16(0).u16(0xFFFC).u64(~0ull).u16(3).text("abc").u16(3).text("abc");
  EXPECT_NE(row_error(c).find("EOF reached"), std::string::npos);
}

TEST_F(lob_test, rows_without_lob_columns_still_skip_the_prefix) {
  schema.clear();
  add(schema, u"I", ORA_NUMBER, VT_I4, 4);
  names({u"I"});
  auto s = stream_of(bytes().value({0xC1, 0x02}).raw({0xAA, 0xBB, 0x00, 0x00, 0xFF, 0xFF}));
  read(*s);
  EXPECT_EQ(next, 8);
}

// Rows that lie whole in the stream's buffer and rows that run across its
// refills are read alike, whatever the buffer's size: the same values, the
// same next positions, and the walk that only frames rows counts them all.
TEST_F(row_test, rows_read_alike_in_the_buffer_and_across_it) {
  add(schema, u"ID", ORA_NUMBER, VT_I4, 4);
  add(schema, u"NAME", ORA_VARCHAR2, VT_BSTR, 20);
  add(schema, u"D", ORA_DATE, VT_DATE, 8);
  add(schema, u"NOTE", ORA_VARCHAR2, VT_BSTR, 20);
  add(schema, u"TAG", ORA_RAW, VT_BLOB, 4);
  names({u"ID", u"NAME", u"D", u"NOTE", u"TAG"});
  constexpr int rows = 40;
  // Every seventh tag is longer than its column: it is read all the same.
  auto tag = [](int i) { return std::vector<std::uint8_t>(i % 7 == 0 ? 6u : 4u, static_cast<std::uint8_t>(i)); };
  bytes b;
  std::vector<std::int64_t> starts;
  for (int i = 1; i <= rows; ++i) {
    starts.push_back(static_cast<std::int64_t>(b.b.size()));
    b.value({0xC1, static_cast<std::uint8_t>(i + 1)});
    b.value(std::string(static_cast<std::size_t>(i % 13 + 1), static_cast<char>('a' + i % 26)));
    b.value({0x78, 0x6E, static_cast<std::uint8_t>(i % 12 + 1), 1, 1, 1, 1});
    if (i % 3 == 0) b.u16(0xFFFE);
    else b.value("n" + std::to_string(i));
    const std::vector<std::uint8_t> tag_bytes = tag(i);
    b.u16(static_cast<std::uint16_t>(tag_bytes.size()));
    b.b.insert(b.b.end(), tag_bytes.begin(), tag_bytes.end());
    if (i % 2 == 0) b.u16(0);  // the terminator some rows have
  }
  starts.push_back(static_cast<std::int64_t>(b.b.size()));
  b.raw({0xFF, 0xFF});
  for (std::size_t chunk : {16u, 23u, 64u, 4096u}) {
    SCOPED_TRACE(chunk);
    kexo_stream s(std::make_unique<kexo_memory_source>(b.b), chunk);
    for (int i = 1; i <= rows; ++i) {
      ASSERT_FALSE(decoder->check_for_eof(s)) << i;
      read(s);
      EXPECT_EQ(field(0).get_i4(), i);
      EXPECT_EQ(field(1).get_bstr(),
                std::u16string(static_cast<std::size_t>(i % 13 + 1), static_cast<char16_t>(u'a' + i % 26)));
      EXPECT_EQ(field(2).get_systemtime().wMonth, i % 12 + 1);
      if (i % 3 == 0) EXPECT_TRUE(field(3).is_empty()) << i;
      else EXPECT_EQ(field(3).get_bstr(), u"n" + port::utf8_to_utf16(std::to_string(i)));
      EXPECT_EQ(field(4).get_byte_array(), tag(i)) << i;
      EXPECT_EQ(next, starts[static_cast<std::size_t>(i)]) << i;
      s.seek(next);
    }
    EXPECT_TRUE(decoder->check_for_eof(s));

    kexo_stream walked(std::make_unique<kexo_memory_source>(b.b), chunk);
    decoder->m_frame_only = true;
    EXPECT_EQ(decoder->frame_rows(walked, schema, walked.end(), rows + 10), rows);
    decoder->m_frame_only = false;
    EXPECT_EQ(walked.tell(), starts.back());
  }
}
