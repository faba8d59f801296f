// Descriptions of any size in bounded memory: what the XML library is given
// of texts it would hold whole, the description decoded piece by piece, the
// texts the reader uses held to a limit, and generated dumps whose
// descriptions hold large texts.
#include <gtest/gtest.h>

#include <algorithm>

#include "KXR/datapump/kexo_parser.h"
#include "KXR/datapump/kexo_pump_block.h"
#include "KXR/datapump/kexo_xml_filter.h"
#include "KXR/datapump/kexo_xml_platform.h"
#include "KXR/datapump/kexo_xml_text.h"
#include "KXR/kexo_reader.h"
#include "KXR/kexo_source.h"
#include "KXR/kexo_stream.h"
#include "KXR/values/kexo_charset.h"
#include "classic_fixture.h"
#include "port/sys/codepage.h"
#include "pump_fixture.h"

using namespace pump_fixture;

namespace {

kexo_xml_limits small_limits() {
  kexo_xml_limits limits;
  limits.text = 8;
  limits.name = 16;
  limits.dtd = 64;
  return limits;
}

// What the filter gives the library of `xml`, fed whole and fed a byte at a
// time (both must agree), or "refused: why".
std::string filtered(const std::string& xml, const kexo_xml_limits& limits) {
  std::string whole, bytewise;
  kexo_xml_filter at_once(limits), by_byte(limits);
  const bool ok = at_once.pass(xml, &whole);
  bool ok_bytewise = true;
  for (char c : xml) ok_bytewise = by_byte.pass(std::string_view(&c, 1), &bytewise) && ok_bytewise;
  EXPECT_EQ(ok, ok_bytewise) << xml;
  if (!ok) return "refused: " + at_once.why();
  EXPECT_EQ(whole, bytewise) << xml;
  return whole;
}

}  // namespace

TEST(pump_xml_size, the_filter_cuts_texts_no_one_reads_and_refuses_what_cannot_be_cut) {
  const kexo_xml_limits limits = small_limits();
  struct filter_case {
    const char* what;
    std::string xml;
    std::string expected;
  } cases[] = {
      {"short texts pass unchanged", "<?xml version=\"1.0\"?><A b='x'><!--c--><![CDATA[d]]>text</A>",
       "<?xml version=\"1.0\"?><A b='x'><!--c--><![CDATA[d]]>text</A>"},
      {"element text is never cut", "<A>" + std::string(100, 't') + "</A>", "<A>" + std::string(100, 't') + "</A>"},
      {"an attribute value keeps 9 characters", "<A b=\"0123456789abc\" c='x'>", "<A b=\"012345678\" c='x'>"},
      {"characters, not bytes, are counted",
       "<A b=\"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\">",
       "<A b=\"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\">"},
      {"a reference the cut meets is kept whole", "<A b=\"0123456&amp;89abc\">", "<A b=\"0123456&amp;\">"},
      {"a comment keeps its end", "<A><!--0123456789abc--></A>", "<A><!--012345678--></A>"},
      {"no dash stands before a cut comment's end", "<A><!--01234567-9abc--></A>", "<A><!--01234567- --></A>"},
      {"a processing instruction keeps its end", "<A><?pi 0123456789abc?></A>", "<A><?pi 012345?></A>"},
      {"a CDATA section keeps one character more than a used text may hold", "<A><![CDATA[0123456789abc]]></A>",
       "<A><![CDATA[012345678]]></A>"},
      {"a document type declaration within its limit passes", "<!DOCTYPE A [<!-- ] > --><!ENTITY e '>]'>]><A>&e;</A>",
       "<!DOCTYPE A [<!-- ] > --><!ENTITY e '>]'>]><A>&e;</A>"},
      {"a long tag", "<A" + std::string(20, ' ') + "/>", "refused: its XML holds a tag longer than 16 bytes"},
      {"a long entity reference", "<A>&" + std::string(20, 'e') + ";</A>",
       "refused: its XML holds an entity reference longer than 16 bytes"},
      {"a long reference in a value", "<A b=\"&" + std::string(20, 'e') + ";\"/>",
       "refused: its XML holds an entity reference longer than 16 bytes"},
      {"a long document type declaration", "<!DOCTYPE A [<!ENTITY e '" + std::string(60, 'v') + "'>]><A/>",
       "refused: its XML holds a document type declaration longer than 64 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(filtered(c.xml, limits), c.expected);
  }
}

namespace {

class collecting_table : public udb_recordset {
 public:
  collecting_table() : udb_recordset(u"T", 1) {}
  void append_record(const udb_record&) override {}
};

struct parsed {
  std::vector<std::u16string> columns;
  std::string failure;
};

parsed parse_with(const std::string& xml, const kexo_xml_limits& limits) {
  kexo_xml_platform_init();
  kexo_parser parser(false, limits);
  collecting_table table;
  kexo_xml_memory_text text(xml, 7);  // small pieces: every construct crosses one
  parsed out;
  if (!parser.parse(text, &table)) out.failure = parser.failure() ? parser.failure()->message : "failed";
  for (const auto& field : table.schema) out.columns.push_back(field->name);
  return out;
}

std::string with_column(const std::string& inside_item, const std::string& name = "<NAME>ID</NAME>") {
  return "<?xml version=\"1.0\"?><ROWSET><ROW><TABLE_T><SCHEMA_OBJ><OWNER_NAME>S</OWNER_NAME><NAME>T</NAME>"
         "</SCHEMA_OBJ><COL_LIST><COL_LIST_ITEM><COL_NUM>1</COL_NUM>" +
         name + "<TYPE_NUM>2</TYPE_NUM><LENGTH>22</LENGTH>" + inside_item +
         "</COL_LIST_ITEM></COL_LIST></TABLE_T></ROW></ROWSET>";
}

}  // namespace

// A text the reader never looks at may be of any length; one it uses is
// read whole up to the limit and refuses its table beyond it, however the
// text is written.
TEST(pump_xml_size, only_the_texts_the_reader_uses_are_held_to_the_limit) {
  const kexo_xml_limits limits = small_limits();
  const std::string long_text(1000, 'x');
  struct text_case {
    const char* what;
    std::string xml;
    std::u16string column;  // empty: refused
  } cases[] = {
      {"an unused element's text", with_column("<DEFAULT_VAL>" + long_text + "</DEFAULT_VAL>"), u"ID"},
      {"an attribute", with_column("<DEFAULT_VAL a=\"" + long_text + "\"/>"), u"ID"},
      {"a comment", with_column("<!--" + long_text + "-->"), u"ID"},
      {"an unused CDATA section", with_column("<DEFAULT_VAL><![CDATA[" + long_text + "]]></DEFAULT_VAL>"), u"ID"},
      {"a used text at the limit", with_column("", "<NAME>ABCDEFGH</NAME>"), u"ABCDEFGH"},
      {"a used text past the limit", with_column("", "<NAME>ABCDEFGHI</NAME>"), u""},
      {"a used text in a CDATA section", with_column("", "<NAME><![CDATA[" + long_text + "]]></NAME>"), u""},
      {"a used text of pieces", with_column("", "<NAME>ABCD<![CDATA[EFGH]]>I</NAME>"), u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const parsed p = parse_with(c.xml, limits);
    if (c.column.empty()) {
      EXPECT_TRUE(p.columns.empty());
      EXPECT_EQ(p.failure, "the description holds a text longer than 8 characters");
    } else {
      EXPECT_EQ(p.failure, "");
      EXPECT_EQ(p.columns, std::vector<std::u16string>{c.column});
    }
  }
}

namespace {

// The text of a block holding `payload` behind one 4-byte chunk header,
// read piece by piece.
std::string block_text(const std::string& payload, std::uint16_t charset_id) {
  const std::string bytes = std::string("\x00\x00\x00\x00", 4) + payload + "NEXT";
  kexo_stream stream(std::make_unique<kexo_memory_source>(bytes));
  kexo_block_reader block(0, static_cast<std::int64_t>(bytes.size()) - 4, stream);
  EXPECT_EQ(block.check(), kexo_block_status::ok);
  kexo_charset charset;
  charset.set_database(charset_id);
  kexo_xml_block_text text(block, charset);
  std::string out;
  while (text.next(&out)) {
  }
  return out;
}

std::string utf16be(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c & 0xFF));
  }
  return out;
}

}  // namespace

// A description longer than a piece decodes as it did whole: multi-byte
// characters and surrogate pairs across pieces, the text's end at its first
// zero byte, a UTF-16 text's trailing zero units and its chunk headers at
// 8132-byte boundaries.
TEST(pump_xml_size, a_block_decodes_across_pieces_as_it_did_whole) {
  // 0xD6D0 is one GBK character; no byte of it splits the text safely.
  std::string gbk;
  std::u16string gbk_expected;
  for (int i = 0; i < 90000; ++i) {
    gbk += i % 1000 == 999 ? std::string(" ") : std::string("\xD6\xD0");
    gbk_expected += i % 1000 == 999 ? u" " : u"\u4E2D";
  }
  EXPECT_EQ(block_text(gbk + std::string("\0tail", 5), 852), port::utf16_to_utf8(gbk_expected));

  std::u16string pairs;
  for (int i = 0; i < 50000; ++i) pairs += u"a\U0001F600";
  EXPECT_EQ(block_text(std::string(1, '\0') + utf16be(pairs).substr(1) + std::string(6, '\0'), 873),
            port::utf16_to_utf8(pairs.substr(0)).substr(0));

  // A 06 01 FE header (5 bytes) at the offset 8132 is left out.
  std::string with_header = utf16be(std::u16string(4066, u'b'));
  with_header += std::string("\x06\x01\xFE\x1F\xC4", 5) + utf16be(u"cd");
  EXPECT_EQ(block_text(with_header, 873), std::string(4066, 'b') + "cd");
}

// Generated dumps whose first table's description holds a text of 300 000
// bytes: where the reader never looks at it, every table arrives with its
// values; where it names a column, that table alone is refused, by name.
TEST(pump_xml_size, a_large_text_in_a_generated_description) {
  kexo_reader reader;
  for (const char* form : {"single", "utf16"}) {
    for (const char* place : {"attribute", "comment", "default"}) {
      const std::string args = std::string("--format=datapump --preset=sample --charset=ZHS16GBK --xml=") + form +
                               " --large-text=" + place + ":300000";
      SCOPED_TRACE(args);
      manifest m;
      auto file = classic_fixture::open_bytes(generate(args, &m));
      ASSERT_TRUE(file);
      for (const auto& t : m.of("table")) {
        auto table = file->get_table(port::utf8_to_utf16(t[1]), 1);
        ASSERT_TRUE(table) << t[1];
        EXPECT_EQ(table->schema.size(), m.of("column", t[1]).size()) << t[1];
      }
    }
    const std::string args =
        std::string("--format=datapump --preset=sample --xml=") + form + " --large-text=name:300000";
    SCOPED_TRACE(args);
    manifest m;
    auto file = classic_fixture::open_bytes(generate(args, &m));
    ASSERT_TRUE(file);
    const auto tables = m.of("table");
    ASSERT_GE(tables.size(), 2u);
    try {
      file->get_table(port::utf8_to_utf16(tables[0][1]), 1);
      ADD_FAILURE() << "the first table opened";
    } catch (const tk_exception& e) {
      EXPECT_NE(e.message.find("Table '" + tables[0][1] + "' cannot be read"), std::string::npos) << e.message;
      EXPECT_NE(e.message.find("a text longer than 65536 characters"), std::string::npos) << e.message;
    }
    for (std::size_t i = 1; i < tables.size(); ++i) EXPECT_TRUE(file->get_table(port::utf8_to_utf16(tables[i][1]), 1));
  }
}
