// The dumps dumpgen knows how to make, by name:
//   sample      SCOTT's DEPT, EMP, SALGRADE and BONUS with their keys
//   types       a table of every column type the format/version holds, with
//               hand-picked extremes, plus LONG, LONG RAW, XMLTYPE and
//               SDO_GEOMETRY tables
//   lobs        CLOB, NCLOB and BLOB values of several chunks
//   keys        primary, unique and foreign keys, indexes (unique, DESC,
//               composite), defaults, and two tables of the same name
//   structure   keys as exp writes them without index lines (unnamed and
//               named ADD UNIQUE), an index-organized table's inline key, a
//               global temporary table, lengths in characters
//   statements  sample tables plus views, triggers, sequences and grants
//   compound    sample, written as a compound dump (classic)
//   multipart   sample, written as the first part of a multi-part dump
//   big         one table of ten mixed columns for the benchmark
//   wide        big's columns repeated to `columns` columns (benchmark)
//   wide_text   long text values in both character sets (benchmark)
//   many        `table_count` small tables with a key each (benchmark)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "test/dumpgen/cell_codec.h"
#include "test/dumpgen/model.h"
#include "test/dumpgen/value_gen.h"

namespace dumpgen {

struct preset_request {
    std::string name = "sample";
    bool datapump = false;
    int classic_major = 10;               // which column types exist (classic)
    bool clob_charset_known = true;       // false for classic 7 and 8: LOB text stays ASCII
    std::optional<uint64_t> rows;         // rows of generated tables (preset default when unset)
    std::optional<uint64_t> value_bytes;  // upper bound of LONG, LONG RAW and LOB values
    uint64_t columns = 100;               // columns of the wide preset, ID included
    uint64_t table_count = 1000;          // tables of the many preset
    uint64_t seed = 1;
    text_sets sets;
    std::vector<std::string> tables;  // keep only these tables (all when empty)
};

dump_def make_preset(const preset_request& r);
std::vector<std::string> preset_names();

}  // namespace dumpgen
