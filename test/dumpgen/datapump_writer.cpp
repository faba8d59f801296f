/*
 * Turns the generator's table definitions into a Data Pump dump, streamed into a byte sink, while
 * the manifest is told of the tables and rows that count as data. write_datapump_dump settles the
 * job name and the indexes on copies, then a dp_dump_writer writes the header, the descriptions,
 * the tables' segments and last the job's master table. Both kinds of table go through
 * write_table_data, so their segments have the same form. datapump_options_from runs earlier and
 * maps the generator's option words to header values and an xml_form.
 */
#include "test/dumpgen/datapump_writer.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <stdexcept>

#include "test/dumpgen/dp_layout.h"
#include "test/dumpgen/dp_rows.h"
#include "test/dumpgen/dp_xml.h"
#include "test/dumpgen/preset_build.h"

namespace dumpgen {

namespace {

// The masks of one call share no bits with those of the other, so the caller can OR both results:
// compression "data" (0x04) with encryption "all" (0x60) gives 0x64. A word other than the three,
// the empty one included, gives 0.
uint8_t flag_bits(const std::string& level, uint8_t metadata, uint8_t data, uint8_t all) {
    if (level == "metadata") return metadata;
    if (level == "data") return data;
    if (level == "all") return all;
    return 0;
}

// Keeps references to the options, the sink and the manifest, so all three must outlive it. The
// options must have sets.db set, since the header and the single-byte documents dereference it.
class dp_dump_writer {
public:
    dp_dump_writer(const datapump_options& p, byte_sink& out, manifest& m) : p_(p), out_(out), m_(m) {}

    void write(const dump_def& dump);

private:
    uint64_t write_document(const std::string& utf8, bool utf16);
    void write_metadata(const dump_def& dump);
    // `listed`: the table is the dump's data, in the manifest (the job's
    // master table is not).
    void write_table_data(const table_def& t, const std::string& key, bool listed = true);
    table_def master_table(const dump_def& dump) const;

    const datapump_options& p_;
    byte_sink& out_;
    manifest& m_;
    // Raised before use and once per segment, not per table: the first segment's description
    // carries 91801, and a table of three segments uses up three numbers.
    uint64_t object_number_ = 91800;
};

uint64_t dp_dump_writer::write_document(const std::string& utf8, bool utf16) {
    if (utf16) return write_utf16_document(out_, utf8_to_utf16be(utf8), p_.block_size);
    return write_single_byte_document(out_, encode_text(*p_.sets.db, utf8), p_.block_size, p_.sets.db->id);
}

void dp_dump_writer::write_metadata(const dump_def& dump) {
    bool utf16 = p_.xml == xml_form::utf16;
    for (const auto& t : dump.tables) {
        table_def described = t;
        // The keys and checks get documents of their own further down, so they are taken out of
        // this copy, or the dump would describe them twice. The table itself must stay whole,
        // because the later loops read the keys from it.
        if (p_.constraint_docs) {
            described.primary_key.reset();
            described.unique_keys.clear();
            described.foreign_keys.clear();
            described.checks.clear();
        }
        std::string doc = table_t_document(described, p_.sets, p_.keys_first);
        // The first table is told by its address, which works only while the loop variable is a
        // reference into dump.tables.
        if (&t == &dump.tables.front() && !p_.large_text.empty())
            doc = with_large_text(doc, p_.large_text, p_.large_text_bytes);
        write_document(doc, utf16);
    }
    for (const auto& t : dump.tables)
        for (const auto& i : t.indexes) write_document(index_t_document(t, i), utf16);
    if (!p_.constraint_docs) return;
    // Goes table by table, so a foreign key's document can stand ahead of the key it refers to
    // when that key belongs to a later table.
    for (const auto& t : dump.tables) {
        if (t.primary_key) write_document(constraint_t_document(t, *t.primary_key, 2), utf16);
        for (const auto& u : t.unique_keys) write_document(constraint_t_document(t, u, 3), utf16);
        for (const auto& c : t.checks) write_document(check_constraint_t_document(t, c), utf16);
        for (const auto& f : t.foreign_keys) write_document(ref_constraint_t_document(t, f), utf16);
    }
}

void dp_dump_writer::write_table_data(const table_def& t, const std::string& key, bool listed) {
    // Comes before the test for rows, so that a table without rows is still in the manifest.
    if (listed) m_.begin_table(key, t);
    if (t.rows == 0) return;  // a table without rows has no data segment
    row_values values(t.columns.size());
    dp_row_writer rows(t, p_.sets, p_.lob_chunk);
    int segments = std::max(1, t.blocks);
    for (int s = 0; s < segments; ++s) {
        // Each range starts where the one before ended, so no row is lost or doubled: 10 rows in 3
        // segments give 0-3, 3-6 and 6-10, the end not included.
        uint64_t first = t.rows * s / segments, last = t.rows * (s + 1) / segments;
        // With more segments than rows some ranges are empty: 2 rows in 3 segments give 0-0, 0-1
        // and 1-2, and the first gets no segment at all.
        if (first == last) continue;
        dp_segment_header h = begin_dp_segment(out_, p_.block_size);
        // Aligning here makes the position read next the document's real start. write_document
        // aligns again, which adds nothing on a boundary; without this call the padding would
        // count as part of the document.
        start_dp_block(out_, p_.block_size);
        uint64_t doc = out_.position();  // the document's block, as the segment header counts it
        write_document(strmtable_t_document(t, p_.sets, ++object_number_), p_.xml == xml_form::utf16);
        uint64_t doc_end = out_.position();
        out_.pad_to(8);
        uint64_t data = out_.position();
        std::vector<const pooled_value*> picks;
        for (uint64_t i = first; i < last; ++i) {
            // A pooled row skips make_row and takes pointers to prepared values instead; the
            // manifest and the row writer get the same picks and row index, so both derive the
            // same row.
            if (t.pool) {
                t.pool->pick_row(i, picks);
                if (listed) m_.add_pooled_row(picks, i);
                rows.write_pooled_row(out_, picks, i);
                continue;
            }
            t.make_row(i, values);
            if (listed) m_.add_row(values);
            rows.write_row(out_, values);
        }
        // The lengths are known only now, so the header written ahead of the document is patched.
        // The end is read before the two zero bytes go out, which keeps them outside the data
        // length.
        finish_dp_segment(out_, h, doc, doc_end, data, out_.position());
        out_.put_zeros(2);  // the rows end at a byte that is no row marker
    }
}

// The job's master table: one row per table, its TABLE_T description as a
// UTF-16 CLOB value, as a real dump carries them; one row per index, with
// its INDEX_T description only when the metadata is not compressed (a real
// dump then keeps it, compressed, elsewhere: DUMP_LENGTH below
// DUMP_ORIG_LENGTH).
table_def dp_dump_writer::master_table(const dump_def& dump) const {
    table_def m;
    // A job without a dot becomes both owner and name: substr takes the whole text for the first,
    // and npos + 1 wraps to 0 for the second.
    const std::size_t dot = p_.job.find('.');
    m.owner = p_.job.substr(0, dot);
    m.name = p_.job.substr(dot + 1);
    m.tablespace = "SYSTEM";
    m.columns = {col("PROCESS_ORDER", col_kind::number),
                 col("OBJECT_TYPE", col_kind::varchar2, 30),
                 col("OBJECT_SCHEMA", col_kind::varchar2, 30),
                 col("OBJECT_NAME", col_kind::varchar2, 128),
                 col("BASE_OBJECT_SCHEMA", col_kind::varchar2, 30),
                 col("BASE_OBJECT_NAME", col_kind::varchar2, 30),
                 col("DUMP_LENGTH", col_kind::number),
                 col("DUMP_ORIG_LENGTH", col_kind::number),
                 col("XML_CLOB", col_kind::clob)};
    // Where the descriptions stand as documents of their own, the rows
    // only list them.
    const bool carries = p_.xml == xml_form::master_table;
    std::vector<std::vector<std::string>> rows;
    for (const auto& t : dump.tables) {
        // The table goes in with its keys even when constraint_docs is set, because no constraint
        // documents are written when the master table carries the descriptions.
        const std::string xml = table_t_document(t, p_.sets, p_.keys_first);
        const std::string length = std::to_string(xml.size());
        // The size is read before the row is added, so PROCESS_ORDER counts from 1 and runs on
        // into the indexes: after two tables the first index is 3.
        rows.push_back({std::to_string(rows.size() + 1), "TABLE", t.owner, t.name, "\\N", "\\N", length, length,
                        carries ? xml : "\\N"});
    }
    // Tests the bit that datapump_options_from sets for "metadata" and for "all" (0x06 holds
    // 0x02). An index description of 900 bytes is then listed with DUMP_LENGTH 300 and
    // DUMP_ORIG_LENGTH 900.
    const bool compressed = (p_.flags & 0x02) != 0;
    for (const auto& t : dump.tables)
        for (const auto& i : t.indexes) {
            const std::string xml = index_t_document(t, i);
            const std::string length = std::to_string(xml.size());
            rows.push_back({std::to_string(rows.size() + 1), "INDEX", t.owner, i.name, t.owner, t.name,
                            compressed ? std::to_string(xml.size() / 3) : length, length,
                            compressed || !carries ? "\\N" : xml});
        }
    // Must be read before the move below, which leaves the vector's size unspecified.
    m.rows = rows.size();
    m.make_row = fixed_rows(std::move(rows));
    return m;
}

void dp_dump_writer::write(const dump_def& dump) {
    dp_header_fields h;
    h.major = p_.major;
    h.minor = p_.minor;
    h.multipart_word = p_.multipart_word;
    h.block_size = p_.block_size;
    h.charset_id = p_.sets.db->id;
    h.charset_name = p_.sets.db->name;
    h.flags = p_.flags;
    // Leaves only the header without the name; the master table is still written as long as p_.job
    // is not empty.
    h.job = p_.job_named ? p_.job : std::string();
    write_dp_header(out_, h);
    if (p_.xml != xml_form::master_table) write_metadata(dump);
    for (const auto& t : dump.tables) write_table_data(t, datapump_table_key(dump, t));
    // The job's master table comes last, as an export writes it.
    if (!p_.job.empty()) {
        table_def master = master_table(dump);
        write_table_data(master, master.name, false);
    }
    // Fills up the last block, so the dump ends on a block boundary.
    start_dp_block(out_, p_.block_size);
}

}  // namespace

std::string datapump_options::version_text() const { return std::to_string(major) + "." + std::to_string(minor); }

datapump_options datapump_options_from(const options& o, const text_sets& sets) {
    datapump_options p;
    p.sets = sets;
    // An empty version keeps the default 4.1. Otherwise both parts are replaced, and a missing
    // minor is 0: "5" gives 5.0. The first from_chars stops at the dot by itself.
    if (!o.version.empty()) {
        unsigned major = 0, minor = 0;
        auto dot = o.version.find('.');
        std::from_chars(o.version.data(), o.version.data() + o.version.size(), major);
        if (dot != std::string::npos)
            std::from_chars(o.version.data() + dot + 1, o.version.data() + o.version.size(), minor);
        p.major = uint8_t(major);
        p.minor = uint8_t(minor);
    }
    if (o.multipart == "compound") throw std::invalid_argument("compound dumps are classic dumps only");
    p.multipart_word = o.multipart == "later" ? 2 : 1;
    if (o.multipart_word) p.multipart_word = *o.multipart_word;
    p.flags = uint8_t(flag_bits(o.compressed, 0x02, 0x04, 0x06) | flag_bits(o.encrypted, 0x20, 0x40, 0x60));
    p.xml = o.xml == "utf16" ? xml_form::utf16 : o.xml == "master" ? xml_form::master_table : xml_form::single_byte;
    p.constraint_docs = o.constraint_docs;
    p.keys_first = o.keys_first;
    p.large_text = o.large_text;
    p.large_text_bytes = o.large_text_bytes;
    // A block size given outright wins; without one the "big" preset takes 4096 and the others 16.
    p.block_size = o.block_size ? static_cast<uint32_t>(o.block_size) : o.preset == "big" ? 4096 : 16;
    p.job = o.job;
    p.job_named = o.job_named;
    return p;
}

std::string default_job_table(const dump_def& dump) {
    return (dump.tables.empty() ? std::string("SYSTEM") : dump.tables.front().owner) + ".SYS_EXPORT_SCHEMA_01";
}

std::string datapump_table_key(const dump_def& dump, const table_def& t) {
    std::map<std::string, std::string> owner_of;
    for (const auto& other : dump.tables) {
        auto [it, fresh] = owner_of.emplace(other.name, other.owner);
        if (&other == &t) return fresh || it->second == t.owner ? t.name : t.owner + "." + t.name;
    }
    return t.name;
}

void write_datapump_dump(const dump_def& dump, const datapump_options& options, byte_sink& out, manifest& m) {
    dump_def shown = dump;
    datapump_options chosen = options;
    // Has to come before the test for "none": the other way round, "none" would be cleared and
    // then replaced by the default job.
    if (chosen.job.empty()) chosen.job = default_job_table(dump);
    if (chosen.job == "none") chosen.job.clear();
    // guess: a descending index is over a hidden column of its own, which
    // the generator does not write.
    for (auto& t : shown.tables)
        std::erase_if(t.indexes, [](const index_def& i) {
            // One column entry with a space in it, such as "ID DESC", drops the whole index. As
            // this happens before writing, the index is missing from the documents and from the
            // master table's rows alike.
            return std::any_of(i.columns.begin(), i.columns.end(),
                               [](const std::string& c) { return c.find(' ') != std::string::npos; });
        });
    dp_dump_writer(chosen, out, m).write(shown);
}

}  // namespace dumpgen
