// Boundary sweeps over one rich row: every cut of its bytes and every byte
// replaced by a service value must end in a decoded row or a tk_exception,
// never a crash, a hang or a read outside the bytes (run under the
// sanitizers too).
#include <gtest/gtest.h>

#include "KXR/tests/rows_fixture.h"
#include "TK/tk_excep.h"

using namespace rows_fixture;

namespace {

struct sweep : ::testing::Test {
  udb_schema schema{1};
  udb_record record;
  std::string last_error;

  void SetUp() override {
    add(schema, u"N", ORA_NUMBER, VT_DECIMAL, 8);
    add(schema, u"V", ORA_VARCHAR2, VT_BSTR, 8);
    add(schema, u"D", ORA_DATE, VT_DATE, 8);
    add(schema, u"T", ORA_TIMESTAMP, VT_DATE);
    add(schema, u"L", ORA_LONG, VT_BSTR);
    add(schema, u"R", ORA_LONG_RAW, VT_BLOB);
    add(schema, u"C", ORA_CLOB, VT_BSTR, 0, 873);
    add(schema, u"B", ORA_BLOB, VT_BLOB);
    add(schema, u"X", ORA_XMLTYPE, VT_BSTR);
  }

  // LONG RAW continues in 06 01 blocks from version 9 on.
  bytes row(int version = 10) {
    bytes b;
    b.value({0xC2, 0x02, 0x18, 0x2E}).value("text").value({0x78, 0x6E, 1, 1, 1, 1, 1});
    b.value({0x78, 0x6E, 1, 1, 1, 1, 1, 0, 0, 0, 1});
    b.u16(0xFFFD).u16(3).text("abc").u16(3).text("def").u16(1).text("g").raw({0, 0});
    if (version >= 9) b.value({1, 2, 3}).raw({0x06, 0x01, 0x00, 0x00, 0x02, 4, 5});
    else b.value({1, 2, 3, 4, 5});
    b.value("c").value({9, 9}).u16(11).fill(8, 0).text("<a>");
    b.raw({0xAA, 0xBB});  // LOB prefix
    // C: UTF-16, little-endian in the version 9 form
    b.u16(0xFFFA).u16(0xFFFA).u16(1).fill(2, 0).u16(2);
    version == 9 ? b.raw({0x41, 0}) : b.raw({0, 0x41});
    b.u16(0);
    b.u16(0xFFFC).u64(4).u16(2).text("xy").u16(2).text("zw");  // B
    return b.raw({0x00, 0x00, 0xFF, 0xFF});
  }

  // Decodes once; true when a row came out.
  bool decode(int version, const std::vector<std::uint8_t>& b) {
    auto decoder = kexo_reader_th::create(kexo_dump_version::classic(version, "EXPORT:V08.01.07"));
    decoder->m_skip_blob_flag = 0;
    decoder->m_field_names = {u"N", u"V", u"D", u"T", u"L", u"R", u"C", u"B", u"X"};
    decoder->charset().set_database(873);
    auto s = std::make_unique<kexo_stream>(std::make_unique<kexo_memory_source>(b));
    std::int64_t next = -1;
    try {
      decoder->get_record(*s, schema, s->end(), &next, &record);
    } catch (const tk_exception& e) {
      last_error = e.message;
      return false;
    }
    EXPECT_GT(next, 0);
    EXPECT_LE(next, static_cast<std::int64_t>(b.size()));
    return true;
  }
};

}  // namespace

TEST_F(sweep, whole_row_decodes_in_every_version) {
  for (int version : {7, 8, 9, 10}) {
    ASSERT_TRUE(decode(version, row(version).b)) << version << ": " << last_error;
    EXPECT_EQ(record[5]->get_byte_array(), (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(record[0]->to_string(), "123.45");
    EXPECT_EQ(record[4]->get_bstr(), u"abcdefg");
    EXPECT_EQ(record[6]->get_bstr(), u"A");
    EXPECT_EQ(record[7]->get_byte_array(), (std::vector<std::uint8_t>{'x', 'y', 'z', 'w'}));
    EXPECT_EQ(record[8]->get_bstr(), u"<a>");
  }
}

TEST_F(sweep, every_cut_fails_cleanly) {
  for (int version : {7, 8, 9, 10}) {
    auto full = row(version).b;
    for (std::size_t cut = 0; cut + 4 < full.size(); ++cut) {
      std::vector<std::uint8_t> prefix(full.begin(), full.begin() + static_cast<long>(cut));
      EXPECT_FALSE(decode(version, prefix)) << "version " << version << " cut " << cut;
    }
  }
}

TEST_F(sweep, every_byte_replaced_by_a_service_value_ends) {
  auto full = row(9).b;
  for (std::size_t at = 0; at < full.size(); ++at) {
    for (std::uint8_t v : {0x00, 0x01, 0x7F, 0x80, 0xFA, 0xFC, 0xFD, 0xFE, 0xFF}) {
      auto damaged = full;
      damaged[at] = v;
      for (int version : {7, 9}) decode(version, damaged);
    }
  }
}
