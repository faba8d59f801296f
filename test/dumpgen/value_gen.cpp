/*
 * Turns a column definition and a cell's position into the text of one value. make() folds seed,
 * table, row and column into a local random state, may settle on NULL, and otherwise passes that
 * state by reference to the builder for the column's kind. Each draw advances it, so an extra or
 * missing draw alters the rest of that cell but no other cell. Text is joined from word pools that
 * the constructor filters once by what each character set can encode.
 */
#include "test/dumpgen/value_gen.h"

#include <algorithm>
#include <cstdio>

#include "test/dumpgen/charsets.h"
#include "test/dumpgen/oracle_float.h"
#include "test/dumpgen/oracle_number.h"
#include "test/dumpgen/oracle_time.h"

namespace dumpgen {

namespace {

// A word's position counts: text_up_to picks by index modulo the pool size, so adding, dropping or
// moving a word changes the text made from the same seed.
const char* const ascii_pool[] = {
    "alpha", "bravo", "charlie", "delta",   "echo",        "foxtrot",   "golf",       "hotel", "india", "juliet",
    "kilo",  "lima",  "mike",    "O'Brien", "x\"quoted\"", "tab\there", "semi;colon", "100%",  "a,b",   "(paren)",
};

// Text beyond ASCII; each dump keeps the words its character set can hold.
const char* const world_pool[] = {
    "Grüße",  "Zürich", "café", "naïve",  "Øre",    "€uro", "Łódź",  "Ελλάδα",
    "Москва", "日本語", "東京", "한국어", "中文字", "שלום", "Ärger", "😀smile",
};

uint64_t mix(uint64_t a, uint64_t b) {
    uint64_t s = a ^ (b + 0x9E3779B97F4A7C15ULL + (a << 6) + (a >> 2));
    return next_random(s);
}

std::string digits(uint64_t& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out.push_back(char('0' + next_random(s) % 10));
    return out;
}

}  // namespace

// SplitMix64: the state steps by an odd constant and the output is a scrambled copy of it, so any
// start value works, 0 included. The caller has to carry the state from draw to draw.
uint64_t next_random(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

value_gen::value_gen(const text_sets& sets, uint64_t seed, value_limits limits)
    : sets_(sets),
      seed_(seed),
      limits_(limits),
      db_words_(words_for(*sets.db, false, false)),
      // National columns count UTF-16 units as characters: no surrogate pairs.
      national_words_(words_for(*sets.national, false, true)),
      ascii_words_(words_for(*sets.db, true, false)) {}

std::vector<value_gen::word> value_gen::words_for(const oracle_charset& cs, bool ascii_only, bool bmp_only) {
    std::vector<word> out;
    auto add = [&](const char* w) {
        std::string utf8 = std::string(" ") + w;  // every word is joined after a blank
        // For " 😀smile" this is 8 units against 7 characters, so the word stays out of the
        // national pool.
        if (bmp_only && utf16_units(utf8) != utf8_length(utf8)) return;
        if (!can_encode(cs, utf8)) return;
        out.push_back({utf8, encode_text(cs, utf8).size(), utf8_length(utf8)});
    };
    for (const char* w : ascii_pool) add(w);
    if (!ascii_only)
        for (const char* w : world_pool) add(w);
    return out;
}

cell value_gen::make(const column_def& c, uint64_t table, uint64_t row, size_t col) const {
    uint64_t s = mix(mix(mix(seed_, table), row), col);
    // A NOT NULL column skips this draw, so changing its nullability changes its values as well.
    // With 10 percent, draws of 0 to 9 out of 0 to 99 become NULL.
    if (!c.not_null && next_random(s) % 100 < static_cast<uint64_t>(limits_.null_percent)) return std::nullopt;
    switch (c.kind) {
    case col_kind::number:
    case col_kind::float_: return number_value(c, s);
    case col_kind::binary_float:
        // Multiples of 1/8 from -12500 to 12500; a float holds each of them exactly.
        return canonical_float(static_cast<float>(static_cast<int64_t>(next_random(s) % 200001) - 100000) / 8.0f);
    case col_kind::binary_double:
        return canonical_double(static_cast<double>(static_cast<int64_t>(next_random(s) % 2000000001) - 1000000000) /
                                1024.0);
    case col_kind::date: return date_value(s, false);
    case col_kind::timestamp:
    case col_kind::timestamp_tz:
    case col_kind::timestamp_ltz: return date_value(s, true);
    case col_kind::interval_ym:
    case col_kind::interval_ds: return interval_value(c, s);
    case col_kind::raw: return to_hex(bytes_value(s, c.length));
    case col_kind::long_raw: return to_hex(bytes_value(s, limits_.long_bytes, limits_.exact_bytes));
    case col_kind::blob: return to_hex(bytes_value(s, limits_.lob_bytes, limits_.exact_bytes));
    case col_kind::sdo_geometry: return to_hex(bytes_value(s, 64));
    default: return text_value(c, s);
    }
}

std::string value_gen::number_value(const column_def& c, uint64_t& s) const {
    // FLOAT precisions count bits; 38 decimal digits is what any NUMBER holds.
    int precision = std::min(c.precision > 0 ? c.precision : c.precision == 0 ? 9 : 38, 38);
    int scale = c.scale < 0 ? 0 : c.scale;
    if (c.kind == col_kind::float_ || c.precision < 0) scale = static_cast<int>(next_random(s) % 8);
    if (scale > precision) scale = precision;
    int int_digits = precision - scale;
    // Mostly short values, sometimes every digit the column allows.
    bool full = next_random(s) % 8 == 0;
    // For NUMBER(7,2) int_digits is 5: a full value takes 5 + 2 digits, another one 0 to 5 before
    // the point and 0 to 2 after it. Wider columns also stop at 5 integer digits unless full.
    int n_int = full ? int_digits : static_cast<int>(next_random(s) % (int_digits < 6 ? int_digits + 1 : 6));
    int n_frac = full ? scale : static_cast<int>(next_random(s) % (scale + 1));
    std::string text = next_random(s) % 4 == 0 ? "-" : "";
    text += n_int ? digits(s, n_int) : "0";
    if (n_frac) text += "." + digits(s, n_frac);
    return canonical_decimal(text);
}

std::string value_gen::date_value(uint64_t& s, bool with_fraction) const {
    date_time t;
    t.year = 1950 + static_cast<int>(next_random(s) % 100);
    t.month = 1 + static_cast<int>(next_random(s) % 12);
    // Stopping at 28 makes the day valid in every month without a calendar.
    t.day = 1 + static_cast<int>(next_random(s) % 28);
    t.hour = static_cast<int>(next_random(s) % 24);
    t.minute = static_cast<int>(next_random(s) % 60);
    t.second = static_cast<int>(next_random(s) % 60);
    if (!with_fraction) return format_date(t);
    t.nanosecond = static_cast<uint32_t>(next_random(s) % 1000) * 1000000u;  // whole milliseconds
    return format_timestamp(t);
}

std::string value_gen::interval_value(const column_def& c, uint64_t& s) const {
    const char sign = next_random(s) % 4 == 0 ? '-' : '+';
    char b[32];
    if (c.kind == col_kind::interval_ym) {
        std::snprintf(b, sizeof b, "%c%02d-%02d", sign, static_cast<int>(next_random(s) % 100),
                      static_cast<int>(next_random(s) % 12));
    } else {
        // INTERVAL DAY(2) TO SECOND(6): whole microseconds.
        std::snprintf(b, sizeof b, "%c%02d %02d:%02d:%02d.%06u000", sign, static_cast<int>(next_random(s) % 100),
                      static_cast<int>(next_random(s) % 24), static_cast<int>(next_random(s) % 60),
                      static_cast<int>(next_random(s) % 60), static_cast<unsigned>(next_random(s) % 1000000));
    }
    std::string text = b;
    // Oracle has no negative zero: an interval of nothing is "+".
    if (text.find_first_not_of("-+0 :.") == std::string::npos) text[0] = '+';
    return text;
}

std::string value_gen::bytes_value(uint64_t& s, size_t max, bool exact) const {
    // At least one byte comes back, even for a max of 0; an empty RAW would be NULL in Oracle.
    size_t n = exact && max ? max : 1 + next_random(s) % (max ? max : 1);
    std::string out(n, '\0');
    for (auto& b : out) b = static_cast<char>(next_random(s));
    return out;
}

size_t value_gen::text_units(const std::string& utf8, bool national) const {
    return encode_text(national ? *sets_.national : *sets_.db, utf8).size();
}

// Appends random words until the next one would pass max_units, counted in characters or in
// encoded bytes. With 10 bytes, "alpha" uses 5 and " kilo" the other 5, and any further word ends
// the loop. The chosen pool must hold at least one word, as its size is the divisor of the draw.
std::string value_gen::text_up_to(uint64_t& s, size_t max_units, bool national, bool ascii_only,
                                  bool units_are_chars) const {
    const auto& pool = ascii_only ? ascii_words_ : national ? national_words_ : db_words_;
    size_t blank_bytes = national && is_utf16(*sets_.national) ? 2 : 1;
    std::string out;
    size_t used = 0;
    for (int tries = 0; tries < 64; ++tries) {
        const word& w = pool[next_random(s) % pool.size()];
        size_t units = units_are_chars ? w.chars : w.bytes;
        // In UTF-16 " alpha" takes 12 bytes, 2 of them for the blank.
        if (out.empty()) units -= units_are_chars ? 1 : blank_bytes;  // the first word has no blank
        if (used + units > max_units) {
            // Nothing has fitted yet, so another word is tried. The cap of 64 tries ends the
            // search when the limit is below every word.
            if (out.empty()) continue;
            break;
        }
        out += out.empty() ? w.utf8.substr(1) : w.utf8;
        used += units;
        // Short limits stop after a word one time in three, which varies the length; from 200
        // units up the text runs on until a word no longer fits or the tries are used up.
        if (next_random(s) % 3 == 0 && max_units < 200) break;
    }
    // Reached with a limit of 2 bytes, for example, which no pool word fits. Empty text would be
    // NULL in Oracle.
    if (out.empty()) out = "z";
    return out;
}

std::string value_gen::pad_char(const column_def& c, std::string text) const {
    bool national = is_national(c.kind);
    bool in_chars = national || c.char_semantics;
    size_t units = in_chars ? utf8_length(text) : text_units(text, false);
    // Each blank counts as one unit. "café" in a CHAR(10) of a UTF-8 dump is 5 bytes and gets 5
    // blanks; with CHAR semantics it is 4 characters and gets 6.
    if (units < static_cast<size_t>(c.length)) text.append(c.length - units, ' ');
    return text;
}

std::string value_gen::text_value(const column_def& c, uint64_t& s) const {
    bool national = is_national(c.kind);
    switch (c.kind) {
    case col_kind::long_: return text_up_to(s, limits_.long_bytes, false, true, false);
    case col_kind::xmltype: {
        std::string body = text_up_to(s, 60, false, true, false);
        std::string escaped;
        // No word of the ASCII pool holds < or >, so neither has a case here; a new word with one
        // would need it. The bound of 60 applies before the replacement, so the escaped text can
        // be longer.
        for (char ch : body) escaped += ch == '"' ? "&quot;" : ch == '&' ? "&amp;" : std::string(1, ch);
        return "<doc><item>" + escaped + "</item></doc>";
    }
    case col_kind::clob:
    case col_kind::nclob: return text_up_to(s, limits_.lob_bytes, national, limits_.ascii_lobs, false);
    default: break;
    }
    // VARCHAR2, CHAR and the national types. National and CHAR-semantics
    // lengths count characters; for a UTF8 national set the reader's bound
    // is two bytes per character, so keep to it.
    bool in_chars = national || c.char_semantics;
    size_t limit = static_cast<size_t>(c.length);
    // NCHAR(10): 5 characters of at most 3 bytes plus 5 blanks make 20 bytes, twice the length.
    // NVARCHAR2(10): 6 characters make at most 18. No character takes more than 3 bytes, as words
    // with surrogate pairs were left out of the pool.
    if (national && sets_.national->id == 871)  // NCHAR's blank padding counts too
        limit = c.kind == col_kind::nchar ? limit / 2 : limit * 2 / 3;
    std::string text = text_up_to(s, limit, national, false, in_chars);
    if (c.kind == col_kind::char_ || c.kind == col_kind::nchar) text = pad_char(c, text);
    return text;
}

}  // namespace dumpgen
