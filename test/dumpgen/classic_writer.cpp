#include "test/dumpgen/classic_writer.h"

#include <algorithm>
#include <map>
#include <set>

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
    // guess: byte 0 is 03. Bytes 1-2 hold the exporting session's set
    // (real exports: the client's, e.g. WE8MSWIN1252 over an AL32UTF8
    // database); a version 7 dump names only this one.
    out.put_byte(0x03);
    out.put_be16(ddl_charset(o.sets).id);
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

// Names and definitions are written in the exporting session's set.
void put_text(byte_sink& out, const classic_options& o, const std::string& utf8) {
    out.put(encode_text(ddl_charset(o.sets), utf8));
}

std::vector<const column_def*> block_columns(const table_def& t, int block) {
    std::vector<const column_def*> cols;
    for (const auto& c : t.columns) cols.push_back(&c);
    if (block % 2 == 1) std::reverse(cols.begin(), cols.end());
    return cols;
}

// The first table's columns of user-defined types (not in the manifest), and
// how its written rows take their values.
struct user_columns {
    table_def written;        // the table as the dump describes it
    std::vector<int> source;  // per written column: its index in the manifest's row, or -1 for a user type's
};

const std::string nested_column = "TAGS";

std::string nested_storage_name(const table_def& owner) { return owner.name + "_" + nested_column + "_NT"; }

// The nested table's storage rows belong to the owner's first three rows.
std::string set_id(uint64_t i) { return "5A1B2C3D4E5F60718293A4B5C6D7E8F" + std::to_string(i); }

std::string hex_of(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char b : bytes) hex += std::string{digits[b >> 4], digits[b & 15]};
    return hex;
}

// guess: an object's value holds its attributes as a row holds columns,
// each behind a 2-byte length.
std::string address_value(uint64_t i) {
    std::string bytes;
    for (const std::string& attribute : {"Main St " + std::to_string(i + 1), std::string("Oslo")})
        bytes += le16(uint16_t(attribute.size())) + attribute;
    return hex_of(bytes);
}

user_columns with_user_columns(const table_def& t, const classic_options& o, bool first) {
    user_columns u{t, {}};
    for (size_t i = 0; i < t.columns.size(); ++i) u.source.push_back(int(i));
    if (!first || t.pool) return u;  // pooled rows are written as the manifest lists them
    if (o.object_columns) {
        column_def addr{"ADDR", col_kind::raw, 200};
        addr.user_type = "ADDRESS_T";
        addr.user_type_number = 121;
        const size_t at = std::min<size_t>(1, u.written.columns.size());
        u.written.columns.insert(u.written.columns.begin() + long(at), addr);
        u.source.insert(u.source.begin() + long(at), -1);
    }
    if (o.nested_storage) {
        // guess: a nested table's value in its owner's row is the 16 bytes of its set's id.
        column_def tags{nested_column, col_kind::raw, 16};
        tags.user_type = "TAG_LIST_T";
        tags.user_type_number = 122;
        u.written.columns.push_back(tags);
        u.source.push_back(-1);
    }
    return u;
}

cell user_value(const column_def& c, uint64_t i) {
    if (c.user_type_number == 122) return i < 3 ? cell(set_id(i)) : std::nullopt;
    return i == 2 ? std::nullopt : cell(address_value(i));
}

void write_rows(byte_sink& out, const user_columns& u, const classic_options& o, manifest& m) {
    const table_def& t = u.written;
    const size_t listed = size_t(std::count_if(u.source.begin(), u.source.end(), [](int i) { return i >= 0; }));
    row_values values(listed), full(t.columns.size()), ordered;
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
            for (size_t j = 0; j < t.columns.size(); ++j)
                full[j] = u.source[j] >= 0 ? values[size_t(u.source[j])] : user_value(t.columns[j], i);
            ordered.clear();
            for (const auto* c : cols) ordered.push_back(full[size_t(c - t.columns.data())]);
            rows.write_row(out, cols, ordered, i);
        }
        classic_row_writer::write_table_end(out);
        out.put("\n");  // guess: a line feed before the next line
        if (o.metric_lines) {
            // Oracle's form: the table's name right behind the word, no blank.
            put_text(out, o, "METRICST" + t.name + "\n");
            out.put("METRICET " + std::to_string(b + 1) + "\n");
        }
    }
}

// A nested table's storage table as Oracle writes it behind its owner's
// rows: no TABLE or CREATE TABLE line, only its INSERT block and the index
// on NESTED_TABLE_ID.
void write_nested_storage(byte_sink& out, const table_def& owner, const classic_options& o) {
    table_def nt;
    nt.name = nested_storage_name(owner);
    nt.tablespace = owner.tablespace;
    nt.columns = {{"NESTED_TABLE_ID", col_kind::raw, 16}, {"COLUMN_VALUE", col_kind::varchar2, 30}};
    const std::vector<const column_def*> cols{&nt.columns[0], &nt.columns[1]};
    put_text(out, o, insert_line(nt, cols));
    out.put(column_description(o.version, cols, o.sets));
    classic_row_writer rows(o.version, o.sets, rows_have_lob_section(o.version, cols), o.rows);
    for (uint64_t i = 0; i < 3; ++i) rows.write_row(out, cols, {set_id(i), "tag " + std::to_string(i)}, i);
    classic_row_writer::write_table_end(out);
    out.put("\n");
    put_text(out, o, create_index_line(nt, {"SYS_FK0000071234N00002$", false, {"NESTED_TABLE_ID"}}));
}

// The owner's CREATE TABLE line ends with where its nested table is stored.
std::string with_nested_clause(std::string line, const table_def& owner) {
    line.insert(line.size() - 1, " NESTED TABLE " + quoted(nested_column) + " STORE AS " +
                                     quoted(nested_storage_name(owner)) +
                                     "(PCTFREE 10 PCTUSED 40 INITRANS 1 MAXTRANS 255 STORAGE(INITIAL 65536) "
                                     "TABLESPACE " +
                                     quoted(owner.tablespace) + " LOGGING) RETURN AS VALUE");
    return line;
}

// The CREATE TABLE line with the first column's type written as no reader
// parses it (a size with no number).
std::string broken_create_table_line(const table_def& t, const classic_options& o) {
    std::string line = create_table_line(t, o.version);
    const column_def& first = t.columns.at(0);
    const std::string as_written = quoted(first.name) + " " + ddl_type_text(first);
    const size_t at = line.find(as_written);
    if (at != std::string::npos) line.replace(at, as_written.size(), quoted(first.name) + " VARCHAR2()");
    return line;
}

// The names a reader shows tables under, given in dump order: a table's
// name, or, for a name an earlier table has, OWNER.NAME when the schema
// (the last CONNECT line) tells it apart, else TABLESPACE.NAME when the
// tablespace does, else NAME.2, NAME.3 ...
class key_book {
public:
    std::string key_for(const table_def& t, const std::string& owner) {
        std::vector<std::string>& earlier = keys_of_name_[t.name];
        std::string key = t.name;
        if (!earlier.empty() || taken_.count(key)) {
            auto tells_apart = [&](const std::map<std::string, std::string>& of, const std::string& mine) {
                if (mine.empty()) return false;
                for (const auto& k : earlier)
                    if (of.at(k) == mine) return false;
                return true;
            };
            if (tells_apart(owner_of_, owner) && !taken_.count(owner + "." + t.name)) key = owner + "." + t.name;
            else if (tells_apart(tablespace_of_, t.tablespace) && !taken_.count(t.tablespace + "." + t.name))
                key = t.tablespace + "." + t.name;
            else
                for (int n = 2; taken_.count(key = t.name + "." + std::to_string(n)); ++n) {
                }
        }
        taken_.insert(key);
        owner_of_[key] = owner;
        tablespace_of_[key] = t.tablespace;
        earlier.push_back(key);
        return key;
    }

private:
    std::set<std::string> taken_;
    std::map<std::string, std::string> owner_of_, tablespace_of_;
    std::map<std::string, std::vector<std::string>> keys_of_name_;
};

void write_table(byte_sink& out, const std::string& key, const table_def& t, const table_def& first_table,
                 const classic_options& o, manifest& m) {
    m.begin_table(key, t);
    const bool first = &t == &first_table;
    const user_columns u = with_user_columns(t, o, first);
    put_text(out, o, table_line(t));
    std::string create = t.name == o.broken_definition ? broken_create_table_line(u.written, o)
                                                       : create_table_line(u.written, o.version);
    if (o.nested_storage && first) create = with_nested_clause(create, t);
    put_text(out, o, create);
    for (const auto& c : t.columns)
        if (c.default_text && !c.inline_default) out.put(modify_default_clause(t, c, ddl_charset(o.sets)));
    // A temporary table's rows belong to sessions: exp writes no INSERT for it.
    if (t.temporary_on_commit.empty()) write_rows(out, u, o, m);
    if (o.nested_storage && first) write_nested_storage(out, t, o);
    put_text(out, o, primary_key_lines(t));
    put_text(out, o, unique_key_lines(t));
    for (const auto& i : t.indexes) put_text(out, o, create_index_line(t, i));
}

void write_one_dump(const dump_def& dump, const classic_options& o, byte_sink& out, manifest& m) {
    uint64_t start = out.position();
    uint64_t length_at = write_header(out, o);
    // guess: a CONNECT line before the tables; a full export writes one
    // before each schema's objects, as Oracle does.
    std::string owner = o.user;
    out.put("\nCONNECT " + owner + "\n");
    key_book keys;
    // A schema written twice: the same sections again, with no CONNECT
    // line between them unless the schema changes.
    for (int copy = 0; copy < (o.schema_twice ? 2 : 1); ++copy) {
        for (const auto& t : dump.tables) {
            if (t.owner != owner) {
                owner = t.owner;
                out.put("CONNECT " + owner + "\n");
            }
            write_table(out, keys.key_for(t, owner), t, dump.tables.front(), o, m);
        }
        for (const auto& t : dump.tables) {
            const std::string lines = foreign_key_lines(t);
            put_text(out, o, lines);
            // A reader that collects statements collects each ADD ... FOREIGN
            // KEY line (not the ENABLE CONSTRAINT line after it).
            for (std::size_t at = 0; at < lines.size();) {
                const std::size_t end = lines.find('\n', at);
                const std::string line = lines.substr(at, end - at);
                if (line.find(" FOREIGN KEY ") != std::string::npos) m.add_statement(line + "\n/");
                at = end + 1;
            }
        }
    }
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
