// Data Pump dumps: the header fields, the layout against the real 12c dump
// (its SCOTT rows must come out byte for byte), and every preset in every
// XML form read back value for value by the Data Pump row rules.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "test/dumpgen/datapump_writer.h"
#include "test/dumpgen/dp_rows.h"
#include "test/dumpgen/dp_xml.h"
#include "test/dumpgen/preset_build.h"
#include "test/dumpgen/presets.h"
#include "test/dumpgen/tests/built_dump.h"
#include "test/dumpgen/tests/dp_walker.h"
#include "testsupport/test_env.h"
#include "testsupport/test_names.h"

namespace dumpgen {
namespace {

using testing::built;

datapump_options dp_options(xml_form xml = xml_form::single_byte, const char* charset = "AL32UTF8") {
    datapump_options p;
    p.sets = {&find_charset(charset), &find_charset("AL16UTF16")};
    p.xml = xml;
    return p;
}

// The sets go into the request as well as the writer's options, so the rows that are made and the
// bytes that are written agree on the character sets.
built build(const std::string& preset, const datapump_options& p) {
    preset_request r;
    r.name = preset;
    r.datapump = true;
    r.sets = p.sets;
    r.rows = 40;  // past the hand-picked rows, into generated ones
    return testing::build_in_memory(
        r, [&](const dump_def& d, byte_sink& out, manifest& m) { write_datapump_dump(d, p, out, m); });
}

// A file that cannot be opened yields an empty string rather than an exception; the byte-for-byte
// test asserts on that before it compares.
std::string real_dump() {
    std::ifstream f(test_env::real_dump_path("scott_datapump_12c.dmp"), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Converts nothing: callers compare the raw bytes, most significant first.
std::string be_field(const std::string& b, size_t at, size_t n) { return b.substr(at, n); }

// The bytes a cell should have in the dump. Blobs and geometries are hex in the model; CLOB and
// XMLTYPE follow the database set and NCLOB the national one, becoming UTF-16 big-endian if that
// set is Unicode. With WE8MSWIN1252 as the database set a CLOB therefore goes through
// storage_bytes, while an NCLOB in AL16UTF16 does not.
std::optional<std::string> expected_raw(const column_def& c, const cell& v, const text_sets& sets) {
    if (!v) return std::nullopt;
    if (c.kind == col_kind::blob || c.kind == col_kind::sdo_geometry) return from_hex(*v);
    bool lob_text = c.kind == col_kind::clob || c.kind == col_kind::nclob || c.kind == col_kind::xmltype;
    if (lob_text && is_unicode(c.kind == col_kind::nclob ? *sets.national : *sets.db)) return utf8_to_utf16be(*v);
    return storage_bytes(c, *v, sets);
}

// Every table's segments, in order, hold its rows.
void expect_reads_back(const std::string& bytes, const dump_def& dump, const text_sets& sets) {
    auto segments = testing::find_dp_segments(bytes);
    for (const auto& t : dump.tables) {
        // Counts on across segments, so a table spread over several of them is checked as one
        // sequence of rows.
        uint64_t row = 0;
        row_values want;
        for (const auto& s : segments) {
            // Names from UTF-16 documents arrive as UTF-8 and compare directly; those from
            // single-byte documents are still in the dump's character set, so the expected name is
            // encoded first.
            if (s.owner != t.owner || s.name != (s.utf16 ? t.name : encode_text(*sets.db, t.name))) continue;
            for (const auto& raw : testing::read_dp_rows(bytes, s.data_start, t)) {
                // Leaves the function before make_row is asked for a row the table does not have.
                ASSERT_LT(row, t.rows) << t.name;
                t.make_row(row, want);
                for (size_t i = 0; i < t.columns.size(); ++i)
                    EXPECT_EQ(raw[i], expected_raw(t.columns[i], want[i], sets))
                        << t.name << " row " << row << " " << t.columns[i].name;
                ++row;
            }
        }
        // Catches rows that are missing: a table without a matching segment stays at 0 and fails
        // here unless it has no rows.
        EXPECT_EQ(row, t.rows) << t.owner << "." << t.name;
    }
}

TEST(datapump_header, fields_and_flags) {
    datapump_options p = dp_options();
    p.flags = 0x44;
    p.multipart_word = 2;
    std::string b = build("sample", p).bytes;
    EXPECT_EQ(be_field(b, 0, 2), std::string("\x04\x01", 2));
    // The explicit length is needed because a string built from a literal that starts with a zero
    // byte would otherwise be empty.
    EXPECT_EQ(be_field(b, 33, 2), std::string("\x00\x02", 2));
    EXPECT_EQ(be_field(b, 39, 2), std::string("\x03\x69", 2));
    EXPECT_EQ(static_cast<uint8_t>(b[51]), 0x44);

    options o;
    o.format = "datapump";
    o.compressed = "data";
    o.encrypted = "metadata";
    o.multipart = "later";
    // Both words end up in the one flag byte, and "later" turns into multi-part word 2.
    datapump_options from = datapump_options_from(o, p.sets);
    EXPECT_EQ(from.flags, 0x24);
    EXPECT_EQ(from.multipart_word, 2);
    o.compressed = "all";
    o.encrypted = "all";
    o.multipart = "";
    // The named form is cleared first, so that the number is the only source of the word and must
    // come through unchanged.
    o.multipart_word = 7;
    from = datapump_options_from(o, p.sets);
    EXPECT_EQ(from.flags, 0x66);
    EXPECT_EQ(from.multipart_word, 7);
}

TEST(datapump_layout, scott_rows_match_the_real_dump_byte_for_byte) {
    std::string real = real_dump();
    ASSERT_FALSE(real.empty());
    datapump_options p = dp_options();
    // The block size has to match the 4096 used in the position checks below.
    p.block_size = 4096;
    built gen = build("sample", p);
    auto real_segments = testing::find_dp_segments(real);
    auto gen_segments = testing::find_dp_segments(gen.bytes);
    for (const char* name : {"DEPT", "EMP", "SALGRADE"}) {
        auto find = [&](const std::vector<testing::dp_segment>& all) {
            for (const auto& s : all)
                if (s.name == name && s.owner == "SCOTT") return s.data_start;
            // 0 can stand for "not found" because rows come after their XML description and so
            // never start at offset 0. The assertion below relies on it.
            return size_t(0);
        };
        size_t r = find(real_segments), g = find(gen_segments);
        ASSERT_TRUE(r && g) << name;
        // The generated rows set the length of the comparison: it runs up to the first pair of
        // zero bytes after them, and the same number of bytes is taken from the real dump.
        size_t end = gen.bytes.find(std::string(2, '\0'), g);
        EXPECT_EQ(gen.bytes.substr(g, end - g), real.substr(r, end - g)) << name;
        // Both documents start two bytes into a block, behind the character set id.
        size_t doc = gen.bytes.rfind("<?xml", g);
        EXPECT_EQ(doc % 4096, 2u) << name;
        EXPECT_EQ(gen.bytes.substr(doc - 2, 2), real.substr(real.rfind("<?xml", r) - 2, 2)) << name;
        // The block before it holds the segment header.
        EXPECT_EQ(gen.bytes.substr(doc - 2 - 4096, 5), "\xFF\xFF\x24\x24\x0A") << name;
    }
}

// Reading a dump that write_datapump_dump did not produce matters here: in the round-trip tests
// writer and walker could share a wrong rule and still agree.
TEST(datapump_layout, the_walker_reads_the_real_dumps_scott_tables) {
    std::string real = real_dump();
    preset_request r;
    r.name = "sample";
    r.datapump = true;
    r.sets = dp_options().sets;
    dump_def sample = make_preset(r);
    // expect_reads_back goes by the tables in the definition, so removing BONUS takes it out of
    // the comparison altogether.
    std::erase_if(sample.tables, [](const table_def& t) { return t.name == "BONUS"; });
    expect_reads_back(real, sample, r.sets);
}

// Also supplies the test name suffixes, where GoogleTest accepts letters, digits and underscores
// only.
const char* form_name(xml_form form) {
    switch (form) {
    case xml_form::single_byte: return "single_byte";
    case xml_form::utf16: return "utf16";
    case xml_form::master_table: return "master_table";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new form is not handled.
    return "unknown";
}

}  // namespace

// A failing case names its form, not its bytes (beside xml_form, where
// GoogleTest looks for it).
void PrintTo(xml_form form, std::ostream* os) { *os << form_name(form); }

namespace {

class every_form : public ::testing::TestWithParam<xml_form> {};

TEST_P(every_form, presets_read_back) {
    for (const char* preset : {"types", "lobs", "keys", "sample"}) {
        // The two sets take different paths for CLOB text: UTF-16 big-endian under AL32UTF8, the
        // set's own bytes under WE8MSWIN1252.
        for (const char* charset : {"AL32UTF8", "WE8MSWIN1252"}) {
            // The test's parameter names just the XML form, so the trace adds which of the eight
            // preset and character set pairs failed.
            SCOPED_TRACE(std::string(preset) + " " + charset);
            datapump_options p = dp_options(GetParam(), charset);
            p.lob_chunk = 100;  // several chunks per LOB
            built b = build(preset, p);
            expect_reads_back(b.bytes, b.dump, p.sets);
        }
    }
}

// The lambda gives names such as datapump/every_form.presets_read_back/utf16 in place of a running
// index.
INSTANTIATE_TEST_SUITE_P(datapump, every_form,
                         ::testing::Values(xml_form::single_byte, xml_form::utf16, xml_form::master_table),
                         [](const auto& info) { return std::string(form_name(info.param)); });

TEST(datapump_documents, table_descriptions_and_keys) {
    built b = build("keys", dp_options());
    const std::string& s = b.bytes;
    EXPECT_NE(s.find("<SCHEMA_OBJ><OWNER_NAME>SCOTT</OWNER_NAME><NAME>EMP</NAME>"), std::string::npos);
    // CONTYPE tells the constraints apart: 2 for the primary key, 3 for the unique key, 4 for the
    // foreign key and 1 for the CHECK further down. The foreign key is listed under
    // CON2_LIST_ITEM, the others under CON1_LIST_ITEM.
    EXPECT_NE(s.find("<CON1_LIST_ITEM><NAME>PK_EMP</NAME><CONTYPE>2</CONTYPE>"), std::string::npos);
    EXPECT_NE(s.find("<CON1_LIST_ITEM><NAME>UK_EMP_ENAME</NAME><CONTYPE>3</CONTYPE>"), std::string::npos);
    EXPECT_NE(s.find("<CON2_LIST_ITEM><NAME>FK_DEPTNO</NAME><CONTYPE>4</CONTYPE>"), std::string::npos);
    EXPECT_NE(s.find("<TGT_COL_LIST><TGT_COL_LIST_ITEM><POS_NUM>1</POS_NUM><COL><NAME>DEPTNO</NAME>"),
              std::string::npos);
    // Two owners' ORDERS: the second is shown as HR.ORDERS.
    EXPECT_NE(b.manifest_text.find("table\tORDERS\towner=SCOTT"), std::string::npos);
    EXPECT_NE(b.manifest_text.find("table\tHR.ORDERS\towner=HR"), std::string::npos);
    // The dump's own indexes are INDEX_T documents; a descending one stays out.
    EXPECT_NE(s.find("<INDEX_T><VERS_MAJOR>1</VERS_MAJOR><VERS_MINOR>5 </VERS_MINOR><SCHEMA_OBJ><OWNER_NAME>SCOTT"
                     "</OWNER_NAME><NAME>GROUP_MEMBERS_I2</NAME>"),
              std::string::npos);
    // The line feeds at both ends make this match a whole manifest line, so an extra column or
    // field would fail it.
    EXPECT_NE(b.manifest_text.find("\nindex\tGROUP_MEMBERS\tGROUP_MEMBERS_I2\tunique\tUSER_ID,GROUP_ID\n"),
              std::string::npos);
    EXPECT_EQ(b.manifest_text.find("I_EMP_HIRE_DESC"), std::string::npos);
    // A CHECK constraint sits beside the keys, naming its columns.
    EXPECT_NE(s.find("<CON1_LIST_ITEM><NAME>GROUP_MEMBERS_ROLE_CK</NAME><CONTYPE>1</CONTYPE><COL_LIST>"),
              std::string::npos);

    datapump_options docs = dp_options();
    // With this option constraints become documents of their own, so the in-table CON1_LIST_ITEM
    // form must be gone entirely, not merely joined by the new one.
    docs.constraint_docs = true;
    std::string d = build("keys", docs).bytes;
    EXPECT_NE(d.find("<CONSTRAINT_T><VERS_MAJOR>1</VERS_MAJOR><VERS_MINOR>0 </VERS_MINOR><BASE_OBJ><OWNER_NAME>SCOTT"
                     "</OWNER_NAME><NAME>DEPT</NAME>"),
              std::string::npos);
    EXPECT_NE(d.find("<REF_CONSTRAINT_T>"), std::string::npos);
    EXPECT_EQ(d.find("<CON1_LIST_ITEM>"), std::string::npos);
    EXPECT_NE(d.find("<CON1><NAME>GROUP_MEMBERS_ROLE_CK</NAME><CONTYPE>1</CONTYPE>"), std::string::npos);
}

TEST(datapump_documents, utf16_documents_sit_behind_a_chunk_header) {
    built b = build("sample", dp_options(xml_form::utf16));
    std::string start = utf8_to_utf16be("<?xml version");
    size_t at = b.bytes.find(start);
    ASSERT_NE(at, std::string::npos);
    // The header takes the four bytes before the text; 01 FE is compared, and the two bytes after
    // it are not.
    EXPECT_EQ(b.bytes.substr(at - 4, 2), "\x01\xFE");
    std::string end = utf8_to_utf16be("</ROW></ROWSET>");
    EXPECT_NE(b.bytes.find(end, at), std::string::npos);
    // UTF-16 puts a zero byte before each ASCII character, so this single-byte search can hit only
    // a document written in the wrong form.
    EXPECT_EQ(b.bytes.find("<?xml version"), std::string::npos);
}

// Runs one row through dp_row_writer alone, without header or XML, and returns it as hex. The
// default chunk size keeps the short LOBs of these cases in one chunk.
std::string row_bytes(const std::vector<column_def>& cols, const row_values& values, size_t lob_chunk = 1000) {
    table_def t;
    t.columns = cols;
    byte_sink out;
    dp_row_writer(t, dp_options().sets, lob_chunk).write_row(out, values);
    return to_hex(out.bytes());
}

TEST(datapump_rows, row_forms_follow_the_real_dump) {
    column_def id = col("ID", col_kind::number), a = col("A", col_kind::clob), b = col("B", col_kind::clob);
    column_def note = col("NOTE", col_kind::varchar2, 10), bin = col("BIN", col_kind::blob);
    // 3C, record length from the marker, the field count; trailing NULLs left out.
    EXPECT_EQ(row_bytes({id, note}, {"1", std::nullopt}),
              "3c000701"
              "02c102");
    // A NULL with a value after it cannot be left out and is written as FF. The length counts the
    // marker, itself and the field count: 1 + 2 + 1 + 1 + 2 = 7.
    EXPECT_EQ(row_bytes({id, note}, {std::nullopt, "x"}),
              "3c000702"
              "ff"
              "0178");
    // 08: a NULL LOB (00 01 FF) before the last LOB of one chunk (04 01 FE, length).
    EXPECT_EQ(row_bytes({id, a, b}, {"1", std::nullopt, "xy"}),
              "0801"
              "02c102"
              "0001ff"
              "0401fe0004"
              "00780079");
    // LOBs all NULL and the last in-line column NULL: cut short under 0C, no LOB bytes.
    EXPECT_EQ(row_bytes({id, a, note}, {"1", std::nullopt, std::nullopt}),
              "0c01"
              "02c102");
    // A LOB of several chunks: 01 01 FE, then 03 tags, the last 06.
    std::string blob(150, '\x5a');
    // 150 bytes in chunks of 64 split into 64, 64 and 22, hence the lengths 0040, 0040 and 0016.
    // An 08 row has no record length, and its field count of 01 covers ID but not the LOB.
    EXPECT_EQ(row_bytes({id, bin}, {"1", to_hex(blob)}, 64),
              "0801"
              "02c102"
              "0101fe0040" +
                  to_hex(blob.substr(0, 64)) + "0301fe0040" + to_hex(blob.substr(64, 64)) + "0601fe0016" +
                  to_hex(blob.substr(128)));
    // FE and a 2-byte length for values of 254 bytes and more.
    std::string long_text(300, 'q');
    // 300 is 012c. The record is 4 bytes of head, 3 of ID, 3 of FE and length, and the 300 of
    // text: 310, or 0136. The first 20 hex digits cover the 10 bytes before the text.
    EXPECT_EQ(row_bytes({id, col("T", col_kind::varchar2, 400)}, {"1", long_text}).substr(0, 20),
              "3c013602"
              "02c102"
              "fe012c");
}

}  // namespace
}  // namespace dumpgen
