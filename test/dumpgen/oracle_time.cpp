/*
 * Reads the canonical date and interval texts into numbers and packs them into internal bytes.
 * Texts pass a check of length and separators before their numbers are cut out at fixed offsets,
 * and a misfit throws std::invalid_argument. The zoned form goes through the plain parser and the
 * DATE encoder once its offset is split off.
 */
#include "test/dumpgen/oracle_time.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace dumpgen {

namespace {

// Reads exactly len characters at a fixed offset.
int field(std::string_view text, size_t at, size_t len) {
    int v = 0;
    if (at + len > text.size()) throw std::invalid_argument("short date: " + std::string(text));
    auto r = std::from_chars(text.data() + at, text.data() + at + len, v);
    // The end pointer has to match as well: for "1 " the conversion succeeds but stops after one
    // character, which is refused here.
    if (r.ec != std::errc() || r.ptr != text.data() + at + len)
        throw std::invalid_argument("bad date: " + std::string(text));
    return v;
}

}  // namespace

date_time parse_date_time(std::string_view text) {
    // The length test comes first, so the indexed reads stay inside the text.
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        throw std::invalid_argument("bad date: " + std::string(text));
    date_time t;
    t.year = field(text, 0, 4);
    t.month = field(text, 5, 2);
    t.day = field(text, 8, 2);
    t.hour = field(text, 11, 2);
    t.minute = field(text, 14, 2);
    t.second = field(text, 17, 2);
    if (text.size() > 19) {
        // 29 is the 19 characters of the date, a dot and nine digits; shorter fractions are
        // refused, not padded.
        if (text[19] != '.' || text.size() != 29) throw std::invalid_argument("bad fraction: " + std::string(text));
        t.nanosecond = static_cast<uint32_t>(field(text, 20, 9));
    }
    return t;
}

std::string format_date(const date_time& t) {
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return b;
}

// Writes nine digits even for zero nanoseconds, so the result has the 29 characters the zoned
// encoder expects.
std::string format_timestamp(const date_time& t) {
    char b[16];
    std::snprintf(b, sizeof b, ".%09u", t.nanosecond);
    return format_date(t) + b;
}

std::string encode_oracle_date(const date_time& t) {
    return {char(t.year / 100 + 100), char(t.year % 100 + 100), char(t.month),     char(t.day),
            char(t.hour + 1),         char(t.minute + 1),       char(t.second + 1)};
}

std::string encode_oracle_timestamp(const date_time& t) {
    std::string out = encode_oracle_date(t);
    if (t.nanosecond == 0) return out;
    // High byte first: 123000000 becomes 07 54 D4 C0.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(t.nanosecond >> shift));
    return out;
}

std::string encode_oracle_timestamp_tz(std::string_view canonical) {
    int offset = 0;  // minutes east of UTC
    if (canonical.size() == 29 + 7) {
        const std::string_view zone = canonical.substr(30);
        if (canonical[29] != ' ' || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':')
            throw std::invalid_argument("bad zone: " + std::string(canonical));
        // The sign covers hours and minutes alike: "-06:30" is -390.
        offset = (field(zone, 1, 2) * 60 + field(zone, 4, 2)) * (zone[0] == '-' ? -1 : 1);
        canonical = canonical.substr(0, 29);
    }
    // Local time minus the offset is UTC: 12:30:45 at +05:30 is stored as 07:00:45.
    const std::optional<date_time> utc = add_minutes(parse_date_time(canonical), -offset);
    if (!utc) throw std::invalid_argument("zone moves the date out of range: " + std::string(canonical));
    std::string out = encode_oracle_date(*utc);
    // Written here and not through encode_oracle_timestamp, which leaves out zero nanoseconds.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(utc->nanosecond >> shift));
    // Division truncates toward zero and the remainder keeps the sign, so -390 gives 20 - 6 = 14
    // and 60 - 30 = 30.
    out.push_back(char(20 + offset / 60));
    out.push_back(char(60 + offset % 60));
    return out;
}

namespace {

void put_biased32(std::string& out, int64_t v) {
    // The sum is made in 64 bits, where adding 2^31 cannot overflow an int; -1 becomes 7F FF FF
    // FF.
    const uint32_t biased = static_cast<uint32_t>(v + (int64_t{1} << 31));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(biased >> shift));
}

}  // namespace

std::string encode_oracle_interval_ym(std::string_view canonical) {
    if (canonical.size() != 6 || (canonical[0] != '+' && canonical[0] != '-') || canonical[3] != '-')
        throw std::invalid_argument("bad interval: " + std::string(canonical));
    const int sign = canonical[0] == '-' ? -1 : 1;
    std::string out;
    put_biased32(out, sign * field(canonical, 1, 2));
    // The one leading sign applies to the months too: "-01-02" ends in 60 - 2 = 58.
    out.push_back(char(60 + sign * field(canonical, 4, 2)));
    return out;
}

std::string encode_oracle_interval_ds(std::string_view canonical) {
    if (canonical.size() != 22 || (canonical[0] != '+' && canonical[0] != '-') || canonical[3] != ' ' ||
        canonical[6] != ':' || canonical[9] != ':' || canonical[12] != '.')
        throw std::invalid_argument("bad interval: " + std::string(canonical));
    const int sign = canonical[0] == '-' ? -1 : 1;
    std::string out;
    put_biased32(out, sign * field(canonical, 1, 2));
    out.push_back(char(60 + sign * field(canonical, 4, 2)));
    out.push_back(char(60 + sign * field(canonical, 7, 2)));
    out.push_back(char(60 + sign * field(canonical, 10, 2)));
    // Nanoseconds carry the sign as well, and take four bytes even when zero.
    put_biased32(out, sign * static_cast<int64_t>(field(canonical, 13, 9)));
    return out;
}

}  // namespace dumpgen
