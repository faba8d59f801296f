// Writes a whole Data Pump dump: the file header, the tables' XML
// descriptions, and per data segment a STRMTABLE_T description followed by
// the rows; the layout between documents follows a real 12c dump.
#pragma once

#include <cstdint>
#include <string>

#include "test/dumpgen/byte_sink.h"
#include "test/dumpgen/cell_codec.h"
#include "test/dumpgen/manifest.h"
#include "test/dumpgen/model.h"
#include "test/dumpgen/options.h"

namespace dumpgen {

enum class xml_form { single_byte, utf16, master_table };

struct datapump_options {
    uint8_t major = 4, minor = 1;
    text_sets sets;
    uint16_t multipart_word = 1;
    uint8_t flags = 0;  // header byte 51: compression 0x06, encryption 0x60
    xml_form xml = xml_form::single_byte;
    bool constraint_docs = false;
    bool keys_first = false;  // TABLE_T key lists before COL_LIST
    std::string large_text;   // where the first table's TABLE_T holds a large text (empty: none)
    uint64_t large_text_bytes = 0;
    size_t lob_chunk = 1000;   // bytes per LOB chunk
    uint32_t block_size = 16;  // documents and segments start at block boundaries (4096 in a real dump)
    // The export job's master table, OWNER.NAME, written last; empty: the
    // default one (default_job_table), "none": none. Its rows carry the
    // TABLE_T documents with --xml=master only.
    std::string job;
    bool job_named = true;  // the header names the job

    std::string version_text() const;
};

datapump_options datapump_options_from(const options& o, const text_sets& sets);
// The job's master table a dump of these tables gets by default, as Oracle
// names it: owned by the user who ran the export (the first table's owner).
std::string default_job_table(const dump_def& dump);

// The name a reader shows the table under: its name, or OWNER.NAME when an
// earlier table of another owner has that name.
std::string datapump_table_key(const dump_def& dump, const table_def& t);

void write_datapump_dump(const dump_def& dump, const datapump_options& options, byte_sink& out, manifest& m);

}  // namespace dumpgen
