/*
 * Reads the command line into an options value and builds the help text. parse_options handles the
 * bare switches itself and hands each --name=value pair to apply, which converts the value, checks
 * it and stores it. Checks that compare an option with the dump format wait until all arguments
 * are read, so options may come in any order. Errors leave as std::invalid_argument, and since the
 * options value is local to parse_options, a caller never sees one that is half filled.
 */
#include "test/dumpgen/options.h"

#include <charconv>
#include <stdexcept>
#include <string_view>

#include "test/dumpgen/charsets.h"
#include "test/dumpgen/presets.h"

namespace dumpgen {

namespace {

// Accepts decimal, or hexadecimal behind a lower-case 0x: "0x10" gives 16. The prefix is cut off
// first because std::from_chars does not take it, even in base 16. The end pointer has to reach
// the end of the text, so "12k" is refused and not read as 12. Empty text, a sign and a value
// beyond 64 bits are refused as well.
uint64_t number_arg(std::string_view name, std::string_view v) {
    uint64_t n = 0;
    int base = 10;
    if (v.starts_with("0x")) {
        v.remove_prefix(2);
        base = 16;
    }
    auto r = std::from_chars(v.data(), v.data() + v.size(), n, base);
    if (r.ec != std::errc() || r.ptr != v.data() + v.size())
        throw std::invalid_argument("--" + std::string(name) + " wants a number");
    return n;
}

// Cuts at each comma and keeps empty names between commas: "A,,B" gives A, an empty name and B. A
// comma at the end adds nothing, so "A," gives just A, and empty text gives an empty list. Blanks
// are not trimmed.
std::vector<std::string> split_list(std::string_view v) {
    std::vector<std::string> out;
    while (!v.empty()) {
        auto comma = v.find(',');
        out.emplace_back(v.substr(0, comma));
        // Without a comma, substr above has already taken the whole rest. Leaving here keeps npos
        // + 1, which wraps to 0, from removing nothing and looping forever.
        if (comma == std::string_view::npos) break;
        v.remove_prefix(comma + 1);
    }
    return out;
}

// Compares exactly, so case matters. Callers in apply store the value first and pass the stored
// string; a bad value then ends the parse by exception, which discards the options along with it.
void one_of(std::string_view name, const std::string& v, std::initializer_list<const char*> allowed) {
    for (const char* a : allowed)
        if (v == a) return;
    throw std::invalid_argument("bad value for --" + std::string(name) + ": " + v);
}

// The name comes without its dashes. When an option is repeated the last one wins, since each
// branch overwrites its field; --tables replaces the earlier list and does not add to it. A new
// option needs a branch here and a line in help_text. Free-text values such as the version,
// character sets and preset are stored as they come, without a check at this point.
void apply(options& o, std::string_view name, std::string_view value) {
    std::string v(value);
    if (name == "format") one_of(name, o.format = v, {"classic", "datapump"});
    else if (name == "version") o.version = v;
    else if (name == "version-word") o.version_word = v;
    else if (name == "charset") o.charset = v;
    else if (name == "ncharset") o.ncharset = v;
    else if (name == "session-charset") o.session_charset = v;
    else if (name == "rows") o.rows = number_arg(name, v);
    else if (name == "columns") o.columns = number_arg(name, v);
    else if (name == "table-count") o.table_count = number_arg(name, v);
    else if (name == "out") o.out = v;
    else if (name == "preset") o.preset = v;
    else if (name == "tables") o.tables = split_list(v);
    else if (name == "seed") o.seed = number_arg(name, v);
    else if (name == "multipart") one_of(name, o.multipart = v, {"single", "first", "later", "compound"});
    else if (name == "multipart-word") o.multipart_word = static_cast<uint16_t>(number_arg(name, v));
    else if (name == "chunk") o.chunk = number_arg(name, v);
    else if (name == "value-bytes") o.value_bytes = number_arg(name, v);
    else if (name == "block-size") o.block_size = number_arg(name, v);
    else if (name == "manifest-rows") one_of(name, o.manifest_rows = v, {"auto", "all", "none"});
    else if (name == "xml") one_of(name, o.xml = v, {"single", "utf16", "master"});
    else if (name == "job") {
        // The name needs a dot with something on both sides: "SCOTT.JOB1" passes, ".JOB1" and
        // "SCOTT." do not. The search for the dot must come first, because it stops an empty value
        // before front() and back() are called on it.
        if (v != "none" && (v.find('.') == std::string::npos || v.front() == '.' || v.back() == '.'))
            throw std::invalid_argument("--job=OWNER.NAME or none");
        o.job = v;
    } else if (name == "compressed") one_of(name, o.compressed = v, {"none", "metadata", "data", "all"});
    else if (name == "encrypted") one_of(name, o.encrypted = v, {"none", "metadata", "data", "all"});
    else if (name == "broken-definition") o.broken_definition = v;
    else if (name == "large-text") {
        // The first colon splits the value: "comment:5000" stores the place "comment" and 5000
        // bytes. A missing length, as in "comment:", fails in number_arg.
        const std::size_t colon = v.find(':');
        if (colon == std::string_view::npos) throw std::invalid_argument("--large-text=PLACE:BYTES");
        one_of(name, o.large_text = std::string(v.substr(0, colon)), {"attribute", "comment", "default", "name"});
        o.large_text_bytes = number_arg(name, v.substr(colon + 1));
    } else throw std::invalid_argument("unknown option --" + std::string(name) + " (see --help)");
}

}  // namespace

// Skips argv[0], then takes each argument on its own; a value must follow its name behind "=", not
// as the next argument. The split is at the first "=", so --out=a=b names the file "a=b". A switch
// given a value, such as --keys-first=1, lands in apply and is refused there as unknown.
options parse_options(int argc, char** argv) {
    options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--no-row-terminator") o.row_terminator = false;
        else if (a == "--constraint-docs") o.constraint_docs = true;
        else if (a == "--keys-first") o.keys_first = true;
        else if (a == "--unnamed-job") o.job_named = false;
        else if (a == "--schema-twice") o.schema_twice = true;
        else if (a == "--nested-storage") o.nested_storage = true;
        else if (a == "--object-columns") o.object_columns = true;
        else if (a == "--metric-lines") o.metric_lines = true;
        else if (a.starts_with("--") && a.find('=') != std::string_view::npos)
            apply(o, a.substr(2, a.find('=') - 2), a.substr(a.find('=') + 1));
        else throw std::invalid_argument("unexpected argument " + std::string(a) + " (see --help)");
    }
    // Asking for help lifts just this requirement. The arguments beside --help are still parsed
    // and the format checks below still run, so a bad one throws all the same.
    if (!o.help && o.out.empty()) throw std::invalid_argument("--out=FILE is required (see --help)");
    if (o.schema_twice && o.format != "classic")
        throw std::invalid_argument("--schema-twice writes classic dumps only");
    // An empty job means the option was not given. --job=none is not empty, so it too is refused
    // for a classic dump.
    if ((!o.job.empty() || !o.job_named) && o.format != "datapump")
        throw std::invalid_argument("--job and --unnamed-job write Data Pump dumps only");
    if (!o.large_text.empty() && o.format != "datapump")
        throw std::invalid_argument("--large-text writes Data Pump dumps only");
    if ((o.nested_storage || o.object_columns || o.metric_lines || !o.broken_definition.empty()) &&
        o.format != "classic")
        throw std::invalid_argument(
            "--nested-storage, --object-columns, --metric-lines and --broken-definition write classic dumps only");
    return o;
}

// The preset and character set names are fetched from their own modules, so new ones show up by
// themselves. The defaults in parentheses are plain text: when one changes in the options struct,
// such as the 100 columns or seed 1, its line here must change too.
std::string help_text() {
    std::string presets;
    // The bar goes before each name but the first, giving a|b|c with none left over at the end.
    for (const auto& p : preset_names()) presets += (presets.empty() ? "" : "|") + p;
    return "usage: dumpgen --out=FILE [options]\n"
           "Writes an Oracle export dump byte by byte, and FILE.manifest beside it.\n\n"
           "  --format=classic|datapump  dump format (classic)\n"
           "  --version=V                classic export version: 7, 8.0.4, 8.0.5, 8.0.6, 8.1, 9, 10, 11, 12\n"
           "                             or a full number such as 10.2.1 (10); datapump: major.minor (4.1)\n"
           "  --version-word=TEXT        classic: write TEXT as the header's version word (e.g. EXPORT:V01.00.00,\n"
           "                             EXPORT:V13.01.00); the rest follows --version\n"
           "  --charset=NAME             database character set by Oracle name\n"
           "                             (classic WE8MSWIN1252, datapump AL32UTF8)\n"
           "  --ncharset=NAME            national character set: AL16UTF16 or UTF8 (AL16UTF16);\n"
           "                             before version 9 any set (8i: WE8ISO8859P1, US7ASCII)\n"
           "  --session-charset=NAME     classic 8+: the exporting session's set, which names and\n"
           "                             defaults are written in (the database set)\n"
           "  --preset=" +
           presets +
           "\n"
           "                             what the dump holds (sample); see README.md\n"
           "  --rows=N                   rows of each generated table (preset default)\n"
           "  --columns=N                wide: columns of the table, ID included (100)\n"
           "  --table-count=N            many: tables of the dump (1000)\n"
           "  --tables=A,B               keep only these tables\n"
           "  --seed=N                   seed of generated values (1)\n"
           "  --out=FILE                 the dump to write\n"
           "  --multipart=single|first|later|compound\n"
           "                             header form: one dump, first or later part of a multi-part\n"
           "                             dump, or a compound dump (from the preset)\n"
           "  --multipart-word=N         the header's multi-part word, as given\n"
           "  --chunk=N                  chunk size of chunked LONG, LONG RAW and LOB values\n"
           "                             (classic 100; datapump 1000; big 8000)\n"
           "  --value-bytes=N            types, lobs: LONG RAW and BLOB values of N bytes each, LONG\n"
           "                             and LOB text of up to N (its words run out near 1 KB)\n"
           "  --no-row-terminator        classic: no 00 00 after each row\n"
           "  --manifest-rows=auto|all|none\n"
           "                             list every row in the manifest (auto: up to 2000 rows)\n"
           "  --xml=single|utf16|master  datapump: XML documents as single-byte text, as UTF-16\n"
           "                             text, or as UTF-16 values of a master table (single)\n"
           "  --compressed=none|metadata|data|all   datapump header compression flags\n"
           "  --encrypted=none|metadata|data|all    datapump header encryption flags\n"
           "  --block-size=N             datapump: block size of the layout (16; big 4096, as a real dump)\n"
           "  --job=OWNER.NAME|none      datapump: the export job's master table, written last (the first\n"
           "                             table's owner.SYS_EXPORT_SCHEMA_01); none: no master table\n"
           "  --unnamed-job              datapump: the header names no job (its master table is still written)\n"
           "  --constraint-docs          datapump: keys as CONSTRAINT_T/REF_CONSTRAINT_T documents\n"
           "  --keys-first               datapump: TABLE_T key lists before COL_LIST (as newer exports)\n"
           "  --large-text=PLACE:BYTES   datapump: the first table's TABLE_T holds a text of BYTES bytes: an\n"
           "                             attribute, a comment, its first column's DEFAULT_VAL (too long:\n"
           "                             left out, said) or its first column's NAME (the table is refused)\n"
           "  --schema-twice             classic: every table section (and the foreign keys) written twice,\n"
           "                             the second copy with no CONNECT line before it\n"
           "  --nested-storage           classic: the first table holds a nested table TAGS; after its rows, the\n"
           "                             INSERT block of the storage table (no CREATE TABLE of its own), its index\n"
           "  --object-columns           classic: the first table holds a column ADDR of the object type ADDRESS_T\n"
           "  --metric-lines             classic: METRICST<name> and METRICET lines after each block of rows\n"
           "  --broken-definition=TABLE  classic (test only): TABLE's first column gets a type no reader parses\n"
           "  --help                     this text\n\n"
           "character sets: " +
           known_charset_names() + "\n";
}

}  // namespace dumpgen
