// The manifest: field escaping, the checksum (and its composed form for
// pooled rows), and a whole run from options to files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "test/dumpgen/generate.h"
#include "test/dumpgen/manifest.h"
#include "test/dumpgen/options.h"
#include "testsupport/test_env.h"

namespace dumpgen {
namespace {

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(manifest, escapes_fields_and_marks_null) {
    // The length 11 is passed because the text holds a NUL byte; without it the string would stop
    // at \re and the \0f case would go untested.
    EXPECT_EQ(escape_field(std::string("a\tb\nc\\d\re\0f", 11)), "a\\tb\\nc\\\\d\\re\\0f");
    EXPECT_EQ(cell_field(std::nullopt), "\\N");
    // A value that happens to read \N gets its backslash doubled, which keeps it apart from the
    // bare \N that marks NULL.
    EXPECT_EQ(cell_field(std::string("\\N")), "\\\\N");
}

TEST(manifest, checksum_is_the_polynomial_over_row_texts) {
    poly64 h;
    h.add("1\tx\n");
    uint64_t expected = 0;
    // Horner's scheme modulo 2^64: the byte '1' gives 49, the tab after it gives 49 *
    // 1099511628211 + 9. The loop variable is unsigned so that a byte above 127 would not be added
    // as a negative number.
    for (unsigned char b : std::string("1\tx\n")) expected = expected * 1099511628211ULL + b;
    EXPECT_EQ(h.value(), expected);

    table_def t;
    t.name = "T";
    t.columns.resize(2);
    manifest m(true);
    m.begin_table("T", t);
    m.add_row({std::string("1"), std::string("x")});
    EXPECT_NE(m.text().find("rows=1\tchecksum=" +
                            [&] {
                                char b[17];
                                std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(expected));
                                return std::string(b);
                            }()),
              std::string::npos);
    EXPECT_NE(m.text().find("\nrow\tT\t1\tx\n"), std::string::npos);
}

TEST(manifest, pooled_rows_give_the_same_checksum_as_listed_rows) {
    value_pool pool;
    pool.id_column = 0;
    pool.columns.resize(3);
    for (int k = 0; k < 5; ++k)
        for (size_t j = 1; j < 3; ++j) {
            // Value 2 of both columns is NULL and the others hold a tab, so raw text and escaped
            // field differ and both kinds of field enter the checksum. The id column's own list
            // stays empty.
            cell v = k == 2 ? cell() : cell("v" + std::to_string(j) + "\t" + std::to_string(k));
            pooled_value p{v, cell_field(v), ""};
            set_field_hash(p);
            pool.columns[j].push_back(p);
        }
    table_def t;
    t.columns.resize(3);
    manifest listed(true), pooled(false);
    listed.begin_table("T", t);
    pooled.begin_table("T", t);
    std::vector<const pooled_value*> picks;
    // Fifty rows over pools of five values have to reuse entries. Both manifests get the same
    // picks, so the listing mode is the one difference between them.
    for (uint64_t i = 0; i < 50; ++i) {
        pool.pick_row(i, picks);
        listed.add_pooled_row(picks, i);
        pooled.add_pooled_row(picks, i);
    }
    auto table_line = [](const std::string& text) {
        // The search for the line's end starts one past the match, since the match itself begins
        // with a newline.
        return text.substr(text.find("\ntable"), text.find('\n', text.find("\ntable") + 1) - text.find("\ntable"));
    };
    EXPECT_EQ(table_line(listed.text()), table_line(pooled.text()));
    EXPECT_NE(listed.text().find("\nrow\tT\t1\t"), std::string::npos);
    EXPECT_EQ(pooled.text().find("\nrow\t"), std::string::npos);
}

TEST(generate, writes_the_dump_and_its_manifest) {
    std::string dir = test_env::make_temp_dir("dumpgen");
    const char* argv[] = {"dumpgen", "--format=datapump", "--preset=sample", "--tables=DEPT,EMP", nullptr};
    std::string out = "--out=" + dir + "/x.dmp";
    std::vector<char*> args = {const_cast<char*>(argv[0]), const_cast<char*>(argv[1]), const_cast<char*>(argv[2]),
                               const_cast<char*>(argv[3]), out.data()};
    generate(parse_options(static_cast<int>(args.size()), args.data()));
    std::string dump = read_file(dir + "/x.dmp"), text = read_file(dir + "/x.dmp.manifest");
    EXPECT_EQ(dump.substr(0, 2), "\x04\x01");
    EXPECT_EQ(text.rfind("# dumpgen manifest 1\ndump\tformat=datapump\t", 0), 0u);
    EXPECT_NE(text.find("table\tEMP\towner=SCOTT\tname=EMP\ttablespace=USERS\trows=14\t"), std::string::npos);
    EXPECT_EQ(text.find("SALGRADE"), std::string::npos);
    // The end line has to close the file. On a text shorter than four bytes substr throws, which
    // fails the test too.
    EXPECT_EQ(text.substr(text.size() - 4), "end\n");
}

TEST(options, rejects_what_does_not_fit) {
    auto parse = [](std::vector<std::string> a) {
        std::vector<char*> argv;
        // The pointers lead into the lambda's own copy of the strings, which lives until
        // parse_options returns.
        for (auto& s : a) argv.push_back(s.data());
        return parse_options(static_cast<int>(argv.size()), argv.data());
    };
    EXPECT_THROW(parse({"dumpgen"}), std::invalid_argument);  // no --out
    EXPECT_THROW(parse({"dumpgen", "--out=x", "--format=csv"}), std::invalid_argument);
    EXPECT_THROW(parse({"dumpgen", "--out=x", "--rows=many"}), std::invalid_argument);
    EXPECT_THROW(parse({"dumpgen", "--out=x", "--colour=red"}), std::invalid_argument);
    EXPECT_TRUE(parse({"dumpgen", "--help"}).help);
    options o = parse({"dumpgen", "--out=x", "--multipart-word=0x0003", "--tables=A,B", "--no-row-terminator"});
    EXPECT_EQ(*o.multipart_word, 3);
    EXPECT_EQ(o.tables, (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(o.row_terminator);
    // These options parse without complaint; the refusal comes from generate(). The parse stands
    // outside EXPECT_THROW, so an exception there would fail the test instead of satisfying it.
    options bad = parse({"dumpgen", "--out=/nonexistent/x", "--version=13"});
    EXPECT_THROW(generate(bad), std::invalid_argument);
    options national = parse({"dumpgen", "--out=x", "--charset=AL16UTF16"});
    EXPECT_THROW(generate(national), std::invalid_argument);
    // The whole preset list is pinned: a preset added to or taken from the help needs this string
    // changed with it.
    EXPECT_NE(help_text().find("--preset=sample|types|lobs|keys|names|statements|compound|multipart|big"),
              std::string::npos);
}

}  // namespace
}  // namespace dumpgen
