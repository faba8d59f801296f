// Deterministic values for generated rows.
//
// The value of row i, column j depends only on (seed, table, i, j), so rows
// can be made one at a time in any order and a dump of any size streams.
// Values respect their column: text fits its length in the dump's bytes and
// has a form in the dump's character set, numbers fit precision and scale,
// CHAR values are blank-padded as Oracle stores them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "test/dumpgen/cell_codec.h"
#include "test/dumpgen/model.h"

namespace dumpgen {

struct value_limits {
    int null_percent = 10;     // NULLs in nullable columns
    size_t long_bytes = 300;   // upper bound of LONG and LONG RAW values
    size_t lob_bytes = 300;    // upper bound of CLOB, NCLOB and BLOB values
    bool exact_bytes = false;  // LONG RAW and BLOB values are as long as their bound
    bool ascii_lobs = false;   // CLOB and NCLOB text in ASCII only
};

class value_gen {
public:
    value_gen(const text_sets& sets, uint64_t seed, value_limits limits = {});

    cell make(const column_def& c, uint64_t table, uint64_t row, size_t col) const;

    // Building blocks, also used by presets for hand-picked rows.
    std::string text_up_to(uint64_t& state, size_t max_units, bool national, bool ascii_only,
                           bool units_are_chars) const;
    std::string pad_char(const column_def& c, std::string text) const;

private:
    std::string number_value(const column_def& c, uint64_t& s) const;
    std::string interval_value(const column_def& c, uint64_t& s) const;
    std::string date_value(uint64_t& s, bool with_fraction) const;
    std::string bytes_value(uint64_t& s, size_t max, bool exact = false) const;
    std::string text_value(const column_def& c, uint64_t& s) const;
    size_t text_units(const std::string& utf8, bool national) const;

    // A word of the text pools with its size in the dump's bytes.
    struct word {
        std::string utf8;
        size_t bytes;  // in the set the pool is for
        size_t chars;
    };
    static std::vector<word> words_for(const oracle_charset& cs, bool ascii_only, bool bmp_only);

    text_sets sets_;
    uint64_t seed_;
    value_limits limits_;
    std::vector<word> db_words_;
    std::vector<word> national_words_;
    std::vector<word> ascii_words_;
};

uint64_t next_random(uint64_t& state);

}  // namespace dumpgen
