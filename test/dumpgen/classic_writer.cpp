#include "test/dumpgen/classic_writer.h"

#include <algorithm>

#include "test/dumpgen/classic_ddl.h"
#include "test/dumpgen/classic_desc.h"
#include "test/dumpgen/classic_statements.h"

namespace dumpgen {

namespace {

constexpr uint16_t single_dump_word = 0x0020;

uint16_t multipart_word(const classic_options& o) {
    if (o.multipart_word) return *o.multipart_word;
    switch (o.multipart) {
    case multipart_kind::single: return single_dump_word;
    case multipart_kind::later_part: return 0x0002;  // guess: the part's number
    default: return 0x0001;
    }
}

// Writes the header; returns the offset of the first-dump length (0 if none).
uint64_t write_header(byte_sink& out, const classic_options& o) {
    const classic_version& v = o.version;
    // guess: byte 0 is 03; bytes 1-2 hold the database character set in
    // every version (a reader takes them only from version 7 dumps).
    out.put_byte(0x03);
    out.put_be16(o.sets.db->id);
    out.put((o.version_word.empty() ? v.header_word() : o.version_word) + "\n");
    out.put("D" + o.user + "\n");  // guess: the user and mode words start with D and R
    out.put("RUSERS\n");
    out.put("8192\n0\n64\n0\n");  // guess: four short lines
    if (v.major == 7) return 0;
    out.put_zeros(2);  // not used
    out.put_be16(o.sets.db->id);
    out.put_be16(o.sets.national->id);
    uint16_t word = multipart_word(o);
    out.put_be16(word);
    if (word == single_dump_word) return 0;
    uint64_t at = out.position();
    out.put_be64(0);  // patched once the length is known
    return at;
}

// Names are written in the dump's character set.
void put_text(byte_sink& out, const classic_options& o, const std::string& utf8) {
    out.put(encode_text(*o.sets.db, utf8));
}

std::vector<const column_def*> block_columns(const table_def& t, int block) {
    std::vector<const column_def*> cols;
    for (const auto& c : t.columns) cols.push_back(&c);
    if (block % 2 == 1) std::reverse(cols.begin(), cols.end());
    return cols;
}

void write_rows(byte_sink& out, const table_def& t, const classic_options& o, manifest& m) {
    row_values values(t.columns.size()), ordered;
    int blocks = std::max(1, t.blocks);
    for (int b = 0; b < blocks; ++b) {
        uint64_t first = t.rows * b / blocks, last = t.rows * (b + 1) / blocks;
        if (first == last && b > 0) continue;
        auto cols = block_columns(t, b);
        put_text(out, o, insert_line(t, cols));
        out.put(column_description(o.version, cols, o.sets));
        classic_row_writer rows(o.version, o.sets, rows_have_lob_section(o.version, cols), o.rows);
        if (t.pool) {
            write_pooled_classic_rows(out, t, cols, first, last, rows_have_lob_section(o.version, cols),
                                      o.rows.row_terminator, m);
            last = first;  // written
        }
        for (uint64_t i = first; i < last; ++i) {
            t.make_row(i, values);
            m.add_row(values);
            ordered.clear();
            for (const auto* c : cols) ordered.push_back(values[c - t.columns.data()]);
            rows.write_row(out, cols, ordered, i);
        }
        classic_row_writer::write_table_end(out);
        out.put("\n");  // guess: a line feed before the next line
    }
}

void write_table(byte_sink& out, const dump_def& dump, const table_def& t, const classic_options& o, manifest& m) {
    m.begin_table(classic_table_key(dump, t), t);
    put_text(out, o, table_line(t));
    put_text(out, o, create_table_line(t, o.version));
    for (const auto& c : t.columns)
        if (c.default_text && !c.inline_default) out.put(modify_default_clause(t, c, *o.sets.db));
    write_rows(out, t, o, m);
    put_text(out, o, primary_key_lines(t));
    put_text(out, o, unique_key_lines(t));
    for (const auto& i : t.indexes) put_text(out, o, create_index_line(t, i));
}

void write_one_dump(const dump_def& dump, const classic_options& o, byte_sink& out, manifest& m) {
    uint64_t start = out.position();
    uint64_t length_at = write_header(out, o);
    out.put("\nCONNECT " + o.user + "\n");  // guess: a CONNECT line before the tables
    for (const auto& t : dump.tables) write_table(out, dump, t, o, m);
    for (const auto& t : dump.tables) put_text(out, o, foreign_key_lines(t));
    for (const auto& s : dump.statements) {
        out.put(statement_bytes(s));
        m.add_statement(s.expected);
    }
    out.put("EXIT\n");  // guess: the dump's last line
    if (!length_at) return;
    uint64_t size = out.position() - start;
    // A first part announces a length beyond its own size (the whole dump);
    // a compound dump's header gives its first dump's size (patched later).
    out.patch(length_at, be64(o.multipart == multipart_kind::first_part ? size * 2 : size));
}

}  // namespace

std::string classic_table_key(const dump_def& dump, const table_def& t) {
    int same = 0;
    for (const auto& other : dump.tables) same += other.name == t.name;
    return same > 1 ? t.tablespace + "." + t.name : t.name;
}

void write_classic_dump(const dump_def& dump, const classic_options& options, byte_sink& out, manifest& m) {
    write_one_dump(dump, options, out, m);
    if (options.multipart != multipart_kind::compound) return;
    // A second dump follows the first; a reader must stop before it.
    dump_def second = dump;
    for (auto& t : second.tables) {
        t.name += "_2";
        t.foreign_keys.clear();
    }
    second.statements.clear();
    manifest ignored(false);
    classic_options plain = options;
    plain.multipart = multipart_kind::single;
    write_one_dump(second, plain, out, ignored);
}

}  // namespace dumpgen
