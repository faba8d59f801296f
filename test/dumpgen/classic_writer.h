// Writes a whole classic export dump: the header of the chosen export
// version (with the compound and multi-part forms), then per table its
// TABLE, CREATE TABLE, default, INSERT (description and rows), index and key
// lines, then the foreign keys and the collected statements. Rows stream
// from each table's row maker straight into the sink.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "test/dumpgen/byte_sink.h"
#include "test/dumpgen/cell_codec.h"
#include "test/dumpgen/classic_rows.h"
#include "test/dumpgen/classic_version.h"
#include "test/dumpgen/manifest.h"
#include "test/dumpgen/model.h"

namespace dumpgen {

enum class multipart_kind { single, first_part, later_part, compound };

struct classic_options {
    classic_version version;
    text_sets sets;
    classic_row_options rows;
    multipart_kind multipart = multipart_kind::single;
    std::optional<uint16_t> multipart_word;  // overrides the word the kind implies
    std::string user = "SCOTT";
    std::string version_word;   // replaces the version's header word when not empty
    bool schema_twice = false;  // the tables (and their foreign keys) written twice, as one real dump holds them
    // The first table holds a column TAGS of the collection type TAG_LIST_T,
    // stored as Oracle stores a nested table: its CREATE TABLE line ends
    // NESTED TABLE "TAGS" STORE AS "<TABLE>_TAGS_NT"(...) RETURN AS VALUE,
    // and after its rows comes the storage table: an INSERT block and an
    // index, no CREATE TABLE line. Neither the column nor the storage table
    // is in the manifest (its three rows are fixed: IDs 5A1B...E8F0 to
    // ...E8F2, values "tag 0" to "tag 2", the owner's first three rows'
    // TAGS; the others' are NULL).
    bool nested_storage = false;
    // The first table holds, after its first column, a column ADDR of the
    // object type ADDRESS_T (not in the manifest): "ADDR" "ADDRESS_T" in
    // its CREATE TABLE line, the type's name in the column description, and
    // values that are the type's attributes behind their own length (row 3's
    // is NULL).
    bool object_columns = false;
    // After each block of rows, the METRICST line (the table's name in the
    // session's set right behind the word) and a METRICET line (V10 on).
    bool metric_lines = false;
    std::string broken_definition;  // this table's first column type is written as no reader parses it
};

void write_classic_dump(const dump_def& dump, const classic_options& options, byte_sink& out, manifest& m);

}  // namespace dumpgen
