/*
 * Turns the parsed options into a preset request, checks that they fit together, and passes the
 * resulting dump definition to the classic or the Data Pump writer. Both paths run in the same
 * order: check the character sets, build the preset, start the manifest with the dump's fields,
 * open the output, write the dump, then flush it and write the manifest. The writer fills the same
 * manifest object that finish later saves, so the manifest must exist before the writer runs and
 * be saved after it.
 */
#include "test/dumpgen/generate.h"

#include <stdexcept>

#include "test/dumpgen/byte_sink.h"
#include "test/dumpgen/charsets.h"
#include "test/dumpgen/classic_writer.h"
#include "test/dumpgen/datapump_writer.h"
#include "test/dumpgen/manifest.h"
#include "test/dumpgen/presets.h"

namespace dumpgen {

namespace {

// Counted over all tables together and inclusive: two tables of 1000 rows are still listed, one
// more row and none are.
constexpr uint64_t manifest_row_limit = 2000;

// An explicit option wins over the preset's own choice. Text that matches none of the names falls
// through to a single file instead of raising an error.
multipart_kind multipart_of(const options& o) {
    std::string m = o.multipart;
    if (m.empty()) m = o.preset == "compound" ? "compound" : o.preset == "multipart" ? "first" : "single";
    if (m == "first") return multipart_kind::first_part;
    if (m == "later") return multipart_kind::later_part;
    if (m == "compound") return multipart_kind::compound;
    return multipart_kind::single;
}

// The default database set depends on the format. The session pointer is set only when a session
// charset was named, and later code tests that pointer to learn whether there is one.
text_sets charsets_of(const options& o) {
    std::string db = o.charset.empty() ? (o.format == "datapump" ? "AL32UTF8" : "WE8MSWIN1252") : o.charset;
    text_sets sets{&find_charset(db), &find_charset(o.ncharset)};
    if (is_utf16(*sets.db)) throw std::invalid_argument("AL16UTF16 is a national character set only");
    if (o.session_charset.empty()) return sets;
    if (o.format == "datapump") throw std::invalid_argument("--session-charset is for classic dumps");
    sets.session = &find_charset(o.session_charset);
    if (is_utf16(*sets.session)) throw std::invalid_argument("no session writes AL16UTF16");
    return sets;
}

// From 9i the national set is AL16UTF16 or UTF8; before, any set may be.
void check_national_set(const text_sets& sets, bool before_9i) {
    if (before_9i || sets.national->id == 2000 || sets.national->id == 871) return;
    throw std::invalid_argument("the national character set is AL16UTF16 or UTF8 (any set before version 9)");
}

// The row count matters only for "auto"; otherwise "all" keeps the rows and every other value
// drops them.
bool keep_rows(const options& o, const dump_def& d) {
    if (o.manifest_rows != "auto") return o.manifest_rows == "all";
    uint64_t total = 0;
    for (const auto& t : d.tables) total += t.rows;
    return total <= manifest_row_limit;
}

// The version comes in as text because each format has its own version type. Fields appear in the
// manifest in the order of these calls.
void add_dump_fields(manifest& m, const options& o, const text_sets& sets, const std::string& version) {
    m.set_dump_field("format", o.format);
    m.set_dump_field("version", version);
    m.set_dump_field("charset", std::string(sets.db->name));
    m.set_dump_field("charset_id", std::to_string(sets.db->id));
    m.set_dump_field("ncharset", std::string(sets.national->name));
    m.set_dump_field("ncharset_id", std::to_string(sets.national->id));
    if (sets.session) {
        m.set_dump_field("session_charset", std::string(sets.session->name));
        m.set_dump_field("session_charset_id", std::to_string(sets.session->id));
    }
    m.set_dump_field("preset", o.preset);
    m.set_dump_field("seed", std::to_string(o.seed));
}

// An explicit nonzero chunk wins, then the big preset's 8000, then the format's default: 100 for
// classic rows, 1000 for Data Pump LOBs.
size_t chunk_of(const options& o, size_t format_default) {
    if (o.chunk) return o.chunk;
    return o.preset == "big" ? 8000 : format_default;
}

// The dump is flushed first, so an exception from the flush leaves no new manifest beside an
// incomplete dump.
void finish(const options& o, manifest& m, byte_sink& out) {
    out.flush();
    m.write(o.out + ".manifest");
}

// Everything is checked before the output file is opened.
void write_classic(const options& o, preset_request r) {
    classic_options c;
    c.version = parse_classic_version(o.version.empty() ? "10" : o.version);
    if (r.sets.session && c.version.major == 7)
        throw std::invalid_argument("a version 7 dump names one character set: --session-charset needs 8 or later");
    check_national_set(r.sets, c.version.major < 9);
    c.sets = r.sets;
    c.rows.chunk_bytes = chunk_of(o, 100);
    c.rows.row_terminator = o.row_terminator;
    c.multipart = multipart_of(o);
    c.multipart_word = o.multipart_word;
    c.version_word = o.version_word;
    c.schema_twice = o.schema_twice;
    c.nested_storage = o.nested_storage;
    c.object_columns = o.object_columns;
    c.metric_lines = o.metric_lines;
    c.broken_definition = o.broken_definition;
    // These two fields depend on the parsed version, so they must be filled in before make_preset
    // reads the request. The request is taken by value, which keeps the change away from the
    // caller.
    r.classic_major = c.version.major;
    r.clob_charset_known = c.version.major >= 9;
    dump_def d = make_preset(r);
    manifest m(keep_rows(o, d));
    add_dump_fields(m, o, r.sets, c.version.text());
    byte_sink out(o.out);
    write_classic_dump(d, c, out, m);
    finish(o, m, out);
}

void write_datapump(const options& o, const preset_request& r) {
    check_national_set(r.sets, false);
    datapump_options p = datapump_options_from(o, r.sets);
    // Set after datapump_options_from, so this value replaces whatever chunk size that call chose.
    p.lob_chunk = chunk_of(o, 1000);
    dump_def d = make_preset(r);
    manifest m(keep_rows(o, d));
    add_dump_fields(m, o, r.sets, p.version_text());
    byte_sink out(o.out);
    write_datapump_dump(d, p, out, m);
    finish(o, m, out);
}

}  // namespace

// Only what both formats share is filled in here; write_classic adds the version-dependent fields.
// The character sets are resolved at this point, so a bad combination throws before either writer
// starts.
void generate(const options& o) {
    preset_request r;
    r.name = o.preset;
    r.datapump = o.format == "datapump";
    r.rows = o.rows;
    r.value_bytes = o.value_bytes;
    r.columns = o.columns;
    r.table_count = o.table_count;
    r.seed = o.seed;
    r.sets = charsets_of(o);
    r.tables = o.tables;
    if (r.datapump) write_datapump(o, r);
    else write_classic(o, r);
}

}  // namespace dumpgen
