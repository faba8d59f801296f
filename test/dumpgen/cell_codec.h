// Turns a value's canonical text into Oracle's internal bytes for its
// column: NUMBER digits, DATE bytes, text in the dump's character set
// (national columns in the national set), raw bytes from hex. Both format
// writers use it; how the bytes are framed is theirs.
#pragma once

#include <string>
#include <string_view>

#include "test/dumpgen/charsets.h"
#include "test/dumpgen/model.h"

namespace dumpgen {

struct text_sets {
    const oracle_charset* db;
    const oracle_charset* national;
    // The exporting session's set, which a classic dump's DDL (names,
    // defaults) is written in; null: the database set.
    const oracle_charset* session = nullptr;
};

// The set DDL text is written in.
inline const oracle_charset& ddl_charset(const text_sets& sets) { return sets.session ? *sets.session : *sets.db; }

std::string storage_bytes(const column_def& c, std::string_view canonical, const text_sets& sets);

// The character set id a column's text is in (0 for columns without text).
uint16_t column_charset_id(col_kind k, const text_sets& sets);

// A column's largest value in bytes, as column descriptions give it: 22 for
// numbers, 4000 for LOB and XMLTYPE columns, 0 for LONG and LONG RAW.
int column_byte_length(const column_def& c, const text_sets& sets);

std::string to_hex(std::string_view bytes);
std::string from_hex(std::string_view hex);

}  // namespace dumpgen
