// A small walker over classic dumps for dumpgen's own tests: it follows the
// reading rules of classic rows (column descriptions of each version, the
// service lengths, chunked values, the LOB section, the table end) and
// returns each INSERT block's values as raw bytes, so a test can check that
// what dumpgen framed reads back value for value.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dumpgen::testing {

struct walked_block {
    std::string table;
    std::vector<std::string> columns;                           // as the INSERT line lists them
    std::vector<std::vector<std::optional<std::string>>> rows;  // raw value bytes
};

struct walked_dump {
    int major = 0, minor = 0, patch = 0;
    uint16_t charset = 0, ncharset = 0, multipart_word = 0;
    uint64_t first_length = 0;  // when the multi-part word is not 0x0020
    std::vector<walked_block> blocks;
};

// Throws std::runtime_error where the bytes break the rules.
// `types` maps TABLE.COLUMN to its type word (LONG, LONG RAW, BLOB, CLOB, NCLOB ...).
walked_dump walk_classic(const std::string& bytes, const std::map<std::string, std::string>& types);

}  // namespace dumpgen::testing
