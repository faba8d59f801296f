// Classic dumps of every export version read back, value for value, under
// the reading rules of classic rows; and the header, text lines and
// statement forms a reader's scan depends on.
#include <gtest/gtest.h>

#include "test/dumpgen/classic_statements.h"
#include "test/dumpgen/classic_writer.h"
#include "test/dumpgen/presets.h"
#include "test/dumpgen/tests/built_dump.h"
#include "test/dumpgen/tests/classic_walker.h"
#include "testsupport/test_names.h"

namespace dumpgen {
namespace {

using testing::built;

built build(const std::string& preset, const std::string& version, const char* charset = "WE8MSWIN1252",
            multipart_kind multipart = multipart_kind::single, const char* national = "AL16UTF16",
            bool schema_twice = false) {
    classic_options o;
    o.schema_twice = schema_twice;
    o.version = parse_classic_version(version);
    o.sets = {&find_charset(charset), &find_charset(national)};
    o.multipart = multipart;
    preset_request r;
    r.name = preset;
    r.classic_major = o.version.major;
    r.clob_charset_known = o.version.major >= 9;
    r.rows = 40;  // past the hand-picked rows, into generated ones
    r.sets = o.sets;
    return testing::build_in_memory(
        r, [&](const dump_def& d, byte_sink& out, manifest& m) { write_classic_dump(d, o, out, m); });
}

std::string type_word(col_kind k) {
    switch (k) {
    case col_kind::long_: return "LONG";
    case col_kind::long_raw: return "LONG RAW";
    case col_kind::clob: return "CLOB";
    case col_kind::nclob: return "NCLOB";
    case col_kind::blob: return "BLOB";
    default: return "";
    }
}

std::map<std::string, std::string> types_of(const dump_def& d, const oracle_charset& cs) {
    std::map<std::string, std::string> out;
    for (const auto& t : d.tables)
        for (const auto& c : t.columns) out[encode_text(cs, t.name + "." + c.name)] = type_word(c.kind);
    return out;
}

bool lob_matches(const column_def& c, const std::string& raw, const std::string& canonical, const text_sets& sets) {
    if (c.kind == col_kind::blob) return raw == from_hex(canonical);
    const oracle_charset& cs = c.kind == col_kind::nclob ? *sets.national : *sets.db;
    return raw == utf8_to_utf16be(canonical) || raw == utf8_to_utf16le(canonical) ||
           (!is_utf16(cs) && raw == encode_text(cs, canonical));
}

// Whether a reader's length check accepts the value's length. Two kinds
// are written beyond it on purpose: CHAR-semantics text of 4-byte characters
// and 13-byte TIMESTAMP WITH TIME ZONE values.
bool plausible(const column_def& c, size_t n, const text_sets& sets) {
    bool utf8 = sets.db->id == 871 || sets.db->id == 873;
    switch (c.kind) {
    case col_kind::number:
    case col_kind::float_:
    case col_kind::binary_float: return n < 22;
    case col_kind::char_:
    case col_kind::varchar2: return c.char_semantics || static_cast<size_t>(c.length) * (utf8 ? 3 : 1) >= n;
    case col_kind::nchar:
    case col_kind::nvarchar2: return static_cast<size_t>(c.length) * 2 >= n;
    case col_kind::date: return n == 7;
    case col_kind::timestamp: return n == 7 || n == 11;
    default: return true;
    }
}

void expect_value(const column_def& c, const std::optional<std::string>& raw, const cell& want, const text_sets& sets,
                  const std::string& where) {
    ASSERT_EQ(raw.has_value(), want.has_value()) << where;
    if (!want) return;
    EXPECT_TRUE(plausible(c, raw->size(), sets)) << where << " " << raw->size() << " bytes";
    if (is_lob(c.kind)) {
        EXPECT_TRUE(lob_matches(c, *raw, *want, sets)) << where;
    } else if (c.kind == col_kind::xmltype) {
        EXPECT_EQ(*raw, std::string(8, '\0') + storage_bytes(c, *want, sets)) << where;
    } else {
        EXPECT_EQ(*raw, storage_bytes(c, *want, sets)) << where;
    }
}

// Every table's blocks, joined, hold the table's rows in order.
void expect_reads_back(const built& b, const text_sets& sets) {
    auto walked = testing::walk_classic(b.bytes, types_of(b.dump, *sets.db));
    size_t next_block = 0;
    for (const auto& t : b.dump.tables) {
        uint64_t row = 0;
        row_values want;
        // Tables of the same name follow each other: a table's blocks end with its rows.
        // The walker gives names in the dump's bytes.
        std::string name = encode_text(*sets.db, t.name);
        for (size_t taken = 0; next_block < walked.blocks.size() && walked.blocks[next_block].table == name &&
                               (row < t.rows || taken == 0);
             ++next_block, ++taken) {
            const auto& block = walked.blocks[next_block];
            for (const auto& raw : block.rows) {
                ASSERT_LT(row, t.rows) << t.name;
                t.make_row(row, want);
                for (size_t i = 0; i < block.columns.size(); ++i) {
                    size_t j = 0;
                    while (encode_text(*sets.db, t.columns[j].name) != block.columns[i]) ++j;
                    expect_value(t.columns[j], raw[i], want[j], sets,
                                 t.name + " row " + std::to_string(row) + " " + t.columns[j].name);
                }
                ++row;
            }
        }
        EXPECT_EQ(row, t.rows) << t.name;
    }
}

class every_version : public ::testing::TestWithParam<const char*> {};

TEST_P(every_version, types_lobs_and_keys_read_back) {
    for (const char* preset : {"types", "lobs", "keys", "sample"}) {
        for (auto [charset, national] : {std::pair{"WE8MSWIN1252", "AL16UTF16"}, std::pair{"AL32UTF8", "UTF8"}}) {
            SCOPED_TRACE(std::string(preset) + " " + charset + " " + national);
            built b = build(preset, GetParam(), charset, multipart_kind::single, national);
            expect_reads_back(b, {&find_charset(charset), &find_charset(national)});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(classic, every_version,
                         ::testing::Values("7", "8.0.4", "8.0.5", "8.0.6", "8.1", "9", "10", "11", "12"),
                         [](const auto& info) { return "version_" + test_names::words(info.param); });

TEST(classic_header, version_word_charsets_and_multipart_word) {
    built v10 = build("sample", "10");
    auto w = testing::walk_classic(v10.bytes, {});
    EXPECT_EQ(w.major, 10);
    EXPECT_EQ(w.charset, 178);
    EXPECT_EQ(w.ncharset, 2000);
    EXPECT_EQ(w.multipart_word, 0x20);
    EXPECT_EQ(v10.bytes.substr(3, 17), "EXPORT:V10.02.01\n");

    built v7 = build("sample", "7", "US7ASCII");
    EXPECT_EQ(v7.bytes.substr(1, 2), std::string("\x00\x01", 2));  // version 7: the charset in bytes 1-2
    EXPECT_EQ(testing::walk_classic(v7.bytes, {}).major, 7);
}

// A Windows client over an AL32UTF8 database: bytes 1-2 and every name and
// default in WE8MSWIN1252, the header's database set and the values in UTF-8.
TEST(classic_header, a_session_set_writes_the_ddl_and_the_database_set_the_values) {
    classic_options o;
    o.version = parse_classic_version("11");
    o.sets = {&find_charset("AL32UTF8"), &find_charset("AL16UTF16"), &find_charset("WE8MSWIN1252")};
    preset_request r;
    r.name = "keys";
    r.classic_major = 11;
    r.sets = o.sets;
    auto b = testing::build_in_memory(
        r, [&](const dump_def& d, byte_sink& out, manifest& m) { write_classic_dump(d, o, out, m); });
    EXPECT_EQ(b.bytes.substr(1, 2), std::string("\x00\xB2", 2));
    // The walker reads every row: it is told the one LOB column of the preset.
    EXPECT_EQ(testing::walk_classic(b.bytes, {{"PRODUCT_IMAGES.IMAGE", "BLOB"}}).charset, 873);
    EXPECT_NE(b.bytes.find("CREATE TABLE \"CAF\xC9\" (\"NOMBRE\" VARCHAR2(20) DEFAULT 'cr\xE8me br\xFBl\xE9"
                           "e d''\xE9t\xE9' NOT NULL ENABLE"),
              std::string::npos);
    EXPECT_NE(b.bytes.find("cr\xC3\xA8me"), std::string::npos);  // a value
    EXPECT_EQ(b.bytes.find("CAF\xC3\x89"), std::string::npos);
}

TEST(classic_header, a_version_word_given_as_is) {
    classic_options o;
    o.sets = {&find_charset("US7ASCII"), &find_charset("AL16UTF16")};
    o.version_word = "EXPORT:V01.00.00";
    preset_request r;
    r.sets = o.sets;
    auto b = testing::build_in_memory(
        r, [&](const dump_def& d, byte_sink& out, manifest& m) { write_classic_dump(d, o, out, m); });
    EXPECT_EQ(b.bytes.substr(3, 17), "EXPORT:V01.00.00\n");
}

TEST(classic_header, compound_dump_gives_the_first_dumps_length) {
    built b = build("sample", "10", "WE8MSWIN1252", multipart_kind::compound);
    auto w = testing::walk_classic(b.bytes, {});
    EXPECT_EQ(w.multipart_word, 1);
    size_t second = b.bytes.find("EXPORT:V", 10) - 3;
    EXPECT_EQ(w.first_length, second);
    // Only the first dump's tables are in the manifest; the walker stops at the length.
    EXPECT_EQ(w.blocks.size(), 4u);
    EXPECT_EQ(b.manifest_text.find("DEPT_2"), std::string::npos);
}

TEST(classic_header, first_and_later_parts) {
    built first = build("sample", "10", "WE8MSWIN1252", multipart_kind::first_part);
    EXPECT_GE(testing::walk_classic(first.bytes, {}).first_length, first.bytes.size());
    built later = build("sample", "10", "WE8MSWIN1252", multipart_kind::later_part);
    EXPECT_EQ(testing::walk_classic(later.bytes, {}).multipart_word, 2);
}

TEST(classic_lines, keys_defaults_and_same_named_tables) {
    built b = build("keys", "10");
    const std::string& s = b.bytes;
    EXPECT_NE(s.find("\nCREATE TABLE \"ORDERS\" ("), std::string::npos);
    EXPECT_NE(s.find("TABLESPACE \"ARCHIVE\""), std::string::npos);
    EXPECT_NE(s.find("\nALTER TABLE \"DEPT\" ADD  CONSTRAINT \"PK_DEPT\" PRIMARY KEY (\"DEPTNO\")"), std::string::npos);
    EXPECT_NE(s.find("\nALTER TABLE \"EMP\" ADD  CONSTRAINT \"FK_DEPTNO\" FOREIGN KEY (\"DEPTNO\") REFERENCES \"DEPT\" "
                     "(\"DEPTNO\")"),
              std::string::npos);
    EXPECT_NE(s.find("\nCREATE INDEX \"I_EMP_HIRE_DESC\" ON \"EMP\" (\"HIREDATE\" DESC )"), std::string::npos);
    // The binary default clause as Oracle writes it: line feed, 2-byte
    // length of the statement alone, the statement, line feed.
    std::string clause = "ALTER TABLE \"EMP\" MODIFY (\"NOTE\" DEFAULT 'it''s')";
    size_t at = s.find(clause);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(s.substr(at - 17, 17), "MODIFY DEFAULT\n" + std::string(1, char(clause.size())) + '\0');
    EXPECT_EQ(s[at + clause.size()], '\n');
    // Oracle's DDL spelling: a blank after the comma of a NUMBER, ENABLE after NOT NULL.
    EXPECT_NE(s.find("\"EMPNO\" NUMBER(4, 0) NOT NULL ENABLE, \"ENAME\" VARCHAR2(10)"), std::string::npos);
    EXPECT_NE(s.find("ALTER TABLE \"PRODUCT_IMAGES\" MODIFY (\"DEFAULT_VIEW_FLAG\" DEFAULT 'N' )\n"),
              std::string::npos);
    // Defaults in the CREATE TABLE line as exp writes them, the given text's blank kept.
    EXPECT_NE(s.find("\"JOB\" VARCHAR2(9) DEFAULT 'CLERK' , \"MGR\""), std::string::npos);
    EXPECT_NE(s.find("\"HIREDATE\" DATE DEFAULT SYSDATE, "), std::string::npos);
    EXPECT_EQ(s.find("MODIFY (\"JOB\""), std::string::npos) << "an inline default has no record of its own";
    // The first ORDERS keeps its name; the second schema's follows its
    // CONNECT line and is told apart by it.
    EXPECT_NE(b.manifest_text.find("table\tORDERS\towner=SCOTT\t"), std::string::npos);
    EXPECT_NE(b.manifest_text.find("table\tHR.ORDERS\towner=HR\t"), std::string::npos);
    EXPECT_LT(s.find("\nCONNECT HR\n"), s.find("TABLESPACE \"ARCHIVE\""));
}

TEST(classic_keys, two_schemas_in_one_tablespace_and_a_schema_written_twice) {
    built b = build("schemas", "11");
    const std::string& s = b.bytes;
    // Both ORDERS lie in USERS; each schema's objects follow its CONNECT line.
    EXPECT_LT(s.find("\nCONNECT SCOTT\n"), s.find("\nCONNECT HR\n"));
    EXPECT_EQ(s.find("TABLESPACE \"ARCHIVE\""), std::string::npos);
    for (const char* key : {"DEPT\towner=SCOTT", "ORDERS\towner=SCOTT", "HR.ORDERS\towner=HR", "REGIONS\towner=HR"})
        EXPECT_NE(b.manifest_text.find(std::string("table\t") + key + "\t"), std::string::npos) << key;
    EXPECT_NE(s.find("NOTE"), std::string::npos);

    built twice = build("sample", "11", "WE8MSWIN1252", multipart_kind::single, "AL16UTF16", true);
    EXPECT_EQ(twice.bytes.find("\nCONNECT SCOTT\n"), twice.bytes.rfind("\nCONNECT "));
    for (const char* key : {"DEPT", "EMP", "BONUS", "SALGRADE", "DEPT.2", "EMP.2", "BONUS.2", "SALGRADE.2"})
        EXPECT_NE(twice.manifest_text.find(std::string("table\t") + key + "\towner=SCOTT"), std::string::npos) << key;
}

TEST(classic_statements, every_form_and_its_collected_text) {
    built b = build("statements", "10");
    const std::string& s = b.bytes;
    std::string trig = "TRIGGER \"EMP_BI\" BEFORE INSERT ON \"EMP\" FOR EACH ROW\n";
    EXPECT_NE(s.find("\nCREATE FORMAT92TRIG\n\xFD\xFF" + std::string(1, char(trig.size())) + '\0' + trig),
              std::string::npos);
    EXPECT_NE(s.find("BEGIN\n  NULL;\nEND;\nALTER TRIGGER \"EMP_AU\" ENABLE\n"), std::string::npos);
    EXPECT_NE(b.manifest_text.find("statement\tGRANT SELECT ON \"EMP\" TO \"PUBLIC\"\\n/\n"), std::string::npos);
    EXPECT_NE(b.manifest_text.find("statement\tCREATE FORCE VIEW \"DEPT_SALES\" (\"DEPTNO\",\"DNAME\") AS \\nSELECT "
                                   "DEPTNO, DNAME\\nFROM DEPT WHERE LOC = 'CHICAGO'\\nUNION\\nSELECT DEPTNO, DNAME\\n"
                                   "  FROM DEPT WHERE LOC = 'DALLAS'\\n/\n"),
              std::string::npos);
    // Oracle's form of a view: the line, the query's chunks, a zero length.
    EXPECT_NE(s.find("'DALLAS'" + std::string(2, '\0') + "\n"), std::string::npos);
    EXPECT_NE(b.manifest_text.find("statement\tCREATE PROCEDURE"), std::string::npos);
    EXPECT_EQ(b.manifest_text.find("ALTER SESSION"), std::string::npos);
    EXPECT_EQ(b.manifest_text.find("ALTER TRIGGER"), std::string::npos);
}

TEST(classic_statements, termination) {
    EXPECT_EQ(terminate_statement("DROP SEQUENCE S1"), "DROP SEQUENCE S1\n/");
    EXPECT_EQ(terminate_statement("END;\n/"), "END;\n/");
    EXPECT_EQ(terminate_statement("END;\n"), "END;\n/");
    EXPECT_EQ(terminate_statement(""), "");
    EXPECT_EQ(collapse_line_feeds("a\n\n\nb\0c"), "a\nb");
}

}  // namespace
}  // namespace dumpgen
