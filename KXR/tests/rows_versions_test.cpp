// The decoder family by export version: the factory, the column
// descriptions behind INSERT statements and the LONG RAW forms.
#include <gtest/gtest.h>

#include "KXR/datapump/kexo_pump_reader_th.h"
#include "KXR/tests/rows_fixture.h"
#include "TK/tk_excep.h"

using namespace rows_fixture;

namespace {

// Builds small dumps in memory and checks how each version's row decoder consumes them. The
// factory tests pin which decoder class a version gives and the flag it starts with. The
// description tests fill a schema where columns matter, call skip(), then compare the stream
// position and whatever the decoder wrote back into the schema or its own flag. The LONG RAW tests
// go through longraw(), which makes a fresh decoder and stream for each value, so no state passes
// from one check to the next.
struct description_case {
  std::unique_ptr<kexo_reader_th> decoder;
  udb_schema schema{1};
  std::unique_ptr<kexo_stream> stream;

  description_case(int version, const std::string& line, const bytes& b)
      : decoder(kexo_reader_th::create(kexo_dump_version::classic(version, line))), stream(stream_of(b)) {}
  // The stream starts at offset 0, so the returned position is the length of the description. A
  // test that needs columns must add them to schema before this call, because the decoder gets the
  // schema by reference. The decoder is dereferenced unchecked, so the version must be one the
  // factory knows.
  std::int64_t skip() {
    decoder->skip_field_description(*stream, schema);
    return stream->tell();
  }
};

// The first row of every fixture: 02 00 C1 02.
bytes with_row(bytes b) { return b.raw({0x02, 0x00, 0xC1, 0x02}); }

}  // namespace

TEST(rows_factory, versions_choose_their_decoder) {
  EXPECT_NE(dynamic_cast<kexo_reader_th_7*>(kexo_reader_th::create(kexo_dump_version::classic(7)).get()), nullptr);
  EXPECT_NE(dynamic_cast<kexo_reader_th_10*>(kexo_reader_th::create(kexo_dump_version::classic(12)).get()), nullptr);
  EXPECT_NE(dynamic_cast<kexo_reader_th_10*>(kexo_reader_th::create(kexo_dump_version::classic(11)).get()), nullptr);
  auto v9 = kexo_reader_th::create(kexo_dump_version::classic(9));
  // A cast to the version 9 class would also succeed for a class derived from it, so the next
  // check is needed to rule out the version 10 decoder.
  EXPECT_NE(dynamic_cast<kexo_reader_th_9*>(v9.get()), nullptr);
  EXPECT_EQ(dynamic_cast<kexo_reader_th_10*>(v9.get()), nullptr);
  EXPECT_FALSE(v9->is_clob_utf16());
  // An unsupported version gives a null pointer, not an exception: 13 is just past the highest
  // version accepted above, 12.
  for (int bad : {0, 3, 5, 6, 13}) EXPECT_EQ(kexo_reader_th::create(kexo_dump_version::classic(bad)), nullptr) << bad;
  auto v8 = kexo_reader_th::create(kexo_dump_version::classic(8, "EXPORT:V08.01.07"));
  auto* v8p = dynamic_cast<kexo_reader_th_8*>(v8.get());
  ASSERT_NE(v8p, nullptr);
  EXPECT_EQ(v8p->major, 8);
  EXPECT_EQ(v8p->minor, 1);
  EXPECT_EQ(v8p->patch, 7);
  // Version 8 starts at 0 and may change the flag while reading the description; version 7 starts
  // at 1.
  EXPECT_EQ(v8->m_skip_blob_flag, 0);
  EXPECT_EQ(kexo_reader_th::create(kexo_dump_version::classic(7))->m_skip_blob_flag, 1);
}

TEST(rows_factory, data_pump_format_bytes_give_the_data_pump_decoder) {
  for (int major : {0, 1, 4}) {
    auto pump = kexo_reader_th::create(kexo_dump_version::data_pump(major, 1));
    ASSERT_NE(dynamic_cast<kexo_pump_reader_th*>(pump.get()), nullptr) << major;
    EXPECT_EQ(pump->m_skip_blob_flag, 1);
    EXPECT_TRUE(pump->is_clob_utf16());
  }
}

TEST(rows_description, version_7_skips_types_and_sizes) {
  // A count of 2 and two pairs of type and size: 2 + 2 × 4 = 10 bytes, where the row begins.
  description_case plain(7, "", with_row(bytes().u16(2).u16(2).u16(22).u16(1).u16(10)));
  EXPECT_EQ(plain.skip(), 10);
  // Here the 6 bytes of count and pair are followed by 16 more that belong to the description: 6 +
  // 16 = 22.
  description_case utf8(7, "", with_row(bytes().u16(1).u16(871).u16(10).fill(16, 0xAB)));
  EXPECT_EQ(utf8.skip(), 22);
  EXPECT_EQ(utf8.decoder->m_skip_blob_flag, 1);
}

TEST(rows_description, version_8_flag_by_release) {
  // count 1: VARCHAR2 with its 4 more bytes; LOB count 1; descriptor.
  auto desc = [](bool with_flag) {
    bytes b;
    // The part up to the LOB count takes 2 + 2 + 2 + 4 + 2 = 12 bytes. The descriptor adds a
    // length byte of 3 and 3 + 2 bytes, giving 18, or 20 with the 2-byte flag.
    b.u16(1).u16(1).u16(10).fill(4, 0).u16(1);
    if (with_flag) b.u16(1);
    return with_row(b.u8(3).fill(5, 0xCC));
  };
  description_case v805(8, "EXPORT:V08.00.05", desc(false));
  EXPECT_EQ(v805.skip(), 18);
  EXPECT_EQ(v805.decoder->m_skip_blob_flag, 0);
  // The bytes are the same as for 8.0.5, so the differing flag comes from the release in the
  // export line alone.
  description_case v806(8, "EXPORT:V08.00.06", desc(false));
  EXPECT_EQ(v806.skip(), 18);
  EXPECT_EQ(v806.decoder->m_skip_blob_flag, 1);
  description_case v817(8, "EXPORT:V08.01.07", desc(true));
  EXPECT_EQ(v817.skip(), 20);
  EXPECT_EQ(v817.decoder->m_skip_blob_flag, 1);
}

// Descriptor lengths used to be read as signed bytes: 0xFF skipped back.
TEST(rows_description, version_8_descriptor_length_is_unsigned) {
  bytes b;
  // Length 0xFF is followed by 0xFF + 2 = 0x101 bytes, so the whole description is 264 bytes long.
  b.u16(0).u16(1).u16(0).u8(0xFF).fill(0xFF + 2, 0x11);
  description_case v8(8, "EXPORT:V08.01.07", with_row(b));
  EXPECT_EQ(v8.skip(), 2 + 2 + 2 + 1 + 0x101);
}

TEST(rows_description, version_9_keeps_clob_charsets_and_skips_the_extra_part) {
  bytes b;
  // The CLOB entry is 8 bytes where NUMBER has 4: its character set, 873, and one more word follow
  // the size. With the count this makes 14 bytes.
  b.u16(2).u16(2).u16(22).u16(112).u16(4000).u16(873).u16(0);  // NUMBER, CLOB
  b.u16(2).fill(3, 0).raw({0x00, 0x00}).u8(2).raw({0x7, 0x7}).fill(3, 0);
  description_case v9(9, "", with_row(b));
  add(v9.schema, u"N", ORA_NUMBER, VT_R8);
  add(v9.schema, u"C", ORA_CLOB, VT_BSTR);
  // with_row takes its argument by value, so b still ends before the row and its size, 27, is the
  // expected position.
  EXPECT_EQ(v9.skip(), static_cast<std::int64_t>(b.b.size()));
  EXPECT_EQ(static_cast<t_orcale_ftd&>(*v9.schema[1]).charset_id, 873);
  EXPECT_EQ(v9.decoder->m_skip_blob_flag, 0);
}

TEST(rows_description, version_9_without_lobs_reads_the_flag) {
  // The second count is 0 although there is one column: that is accepted without LOBs, and the
  // word after it, 1, becomes the flag.
  description_case v9(9, "", with_row(bytes().u16(1).u16(2).u16(22).u16(0).u16(1)));
  EXPECT_EQ(v9.skip(), 10);
  EXPECT_EQ(v9.decoder->m_skip_blob_flag, 1);
}

TEST(rows_description, second_count_must_match_the_first) {
  bytes b;
  // Count, type and size take 6 bytes, so the wrong second count of 2 stands at offset 6. The
  // error must point there and not behind it.
  b.u16(1).u16(113).u16(4000).u16(2);
  description_case v9(9, "", with_row(b));
  try {
    v9.skip();
    FAIL();
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.level, tk_level::recoverable);
    EXPECT_EQ(e.place.offset, 6) << e.message;  // the second count
  }
}

TEST(rows_description, version_10_refines_unknown_words_and_marks_ieee_columns) {
  bytes b;
  // The column entries decide the outcome below: 58 turns the unknown word into XMLTYPE, 100 marks
  // the FLOAT column as BINARY_FLOAT, and 2 leaves the NUMBER column's type code at 0.
  b.u16(3).u16(58).u16(0).u16(100).u16(4).u16(2).u16(22);  // XMLTYPE, BINARY_FLOAT, NUMBER
  b.u16(3);
  // XMLTYPE's blocks: its type's identifier (16 bytes), then two more.
  b.u8(16).fill(16, 0x11);
  for (int block = 1; block < 3; ++block) b.u8(2).raw({1, 2});
  b.fill(3, 0).fill(3, 0);
  description_case v10(10, "", with_row(b));
  add(v10.schema, u"X", ORA_UNKNOWN_WORD, VT_BLOB);
  add(v10.schema, u"F", ORA_FLOAT, VT_R8);
  add(v10.schema, u"N", ORA_NUMBER, VT_R8);
  EXPECT_EQ(v10.skip(), static_cast<std::int64_t>(b.b.size()));
  EXPECT_EQ(static_cast<t_orcale_ftd&>(*v10.schema[0]).oratype, ORA_XMLTYPE);
  EXPECT_EQ(static_cast<t_orcale_ftd&>(*v10.schema[1]).type_code, ORA_CODE_BINARY_FLOAT);
  EXPECT_EQ(static_cast<t_orcale_ftd&>(*v10.schema[2]).type_code, 0);
}

// An XMLTYPE column's type identifier is 16 bytes: a damaged length (80)
// carried the reading into the rows, which were lost without a word. The
// description is named as damaged where that length stands.
TEST(rows_description, a_damaged_xmltype_identifier_length_is_named) {
  bytes b;
  b.u16(2).u16(2).u16(22).u16(58).u16(4000);
  // The second count ends at offset 12 and the ID column's three empty blocks at 15, where the
  // length 80 stands instead of 16.
  b.u16(2).fill(3, 0).u8(80).fill(16, 0x11).u8(2).raw({1, 1}).u8(0);
  description_case v10(10, "", with_row(b));
  add(v10.schema, u"ID", ORA_NUMBER, VT_R8);
  add(v10.schema, u"DOC", ORA_XMLTYPE, VT_BSTR);
  try {
    v10.skip();
    ADD_FAILURE() << "the damaged description was read";
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.level, tk_level::recoverable);
    EXPECT_EQ(e.place.offset, 15) << e.message;  // the length byte
    EXPECT_NE(e.message.find("type identifier 80 bytes, not 16"), std::string::npos) << e.message;
  }
}

TEST(rows_description, leading_zero_bytes_before_the_first_row_are_skipped) {
  bytes b;
  // The BLOB's blocks are two empty ones and one of a single byte, ending at offset 12. The six
  // zeros after them must be skipped too, so the row starts at 18.
  b.u16(1).u16(113).u16(4000).u16(1).fill(2, 0).u8(1).u8(9).fill(6, 0);
  description_case v10(10, "", with_row(b));
  add(v10.schema, u"B", ORA_BLOB, VT_BLOB);
  EXPECT_EQ(v10.skip(), static_cast<std::int64_t>(b.b.size()));
  EXPECT_EQ(v10.stream->peek(), 0x02);
}

TEST(rows_description, truncated_description_fails_instead_of_reading_garbage) {
  // The count promises three columns but the stream ends after the first pair.
  description_case v7(7, "", bytes().u16(3).u16(2).u16(22));
  EXPECT_THROW(v7.skip(), tk_exception);
}

namespace {

// n is the size word that precedes a value in its row: a plain length, or 0xFFFD for the chunked
// form of versions 7 and 8. end is set only when decoding succeeds.
std::vector<std::uint8_t> longraw(int version, const bytes& b, std::uint32_t n, std::int64_t* end = nullptr) {
  auto decoder = kexo_reader_th::create(kexo_dump_version::classic(version, "EXPORT:V08.01.07"));
  auto s = stream_of(b);
  auto bytes = decoder->get_longraw_value(*s, n).get_byte_array();
  if (end) *end = s->tell();
  return bytes;
}

std::vector<std::uint8_t> text(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(rows_longraw, chunked_forms_by_version) {
  std::int64_t end = 0;
  // Chunks of equal size continue the value; the differing size 1 marks the last. That is 4 + 4 +
  // 3 = 11 bytes, and version 7 skips 2 more.
  bytes chunked = bytes().u16(2).text("ab").u16(2).text("cd").u16(1).text("e").raw({9, 9, 0xFF});
  EXPECT_EQ(longraw(7, chunked, 0xFFFD, &end), text("abcde"));
  EXPECT_EQ(end, 13);  // the 2 bytes after the last chunk are skipped
  // Version 8: a differing size of 0 ends the value, nothing skipped.
  EXPECT_EQ(longraw(8, bytes().u16(2).text("ab").u16(0).raw({7, 7}), 0xFFFD, &end), text("ab"));
  EXPECT_EQ(end, 6);
  EXPECT_EQ(longraw(7, bytes().text("xyz"), 3), text("xyz"));
}

TEST(rows_longraw, version_9_continuation_blocks) {
  std::int64_t end = 0;
  // After the first 2 bytes comes a 5-byte block header ending in the length 00 03, high byte
  // first. The 02 that follows the block opens no further one, so reading stops at 10.
  bytes b = bytes().text("ab").raw({0x06, 0x01, 0x55, 0x00, 0x03}).text("cde").raw({0x02, 0x00, 0xC1, 0x02});
  EXPECT_EQ(longraw(9, b, 2, &end), text("abcde"));
  EXPECT_EQ(end, 10);
  EXPECT_EQ(longraw(10, bytes().text("ab"), 2, &end), text("ab"));
}

TEST(rows_longraw, chunks_past_the_end_fail) {
  // The header announces 0x1000 = 4096 bytes and one is there. The other two cases cut a chunk and
  // a plain value short.
  EXPECT_THROW(longraw(9, bytes().text("ab").raw({0x06, 0x01, 0x55, 0x10, 0x00}).text("c"), 2), tk_exception);
  EXPECT_THROW(longraw(7, bytes().u16(3).text("ab"), 0xFFFD), tk_exception);
  EXPECT_THROW(longraw(8, bytes().text("ab"), 5), tk_exception);
}
