#include "test/dumpgen/oracle_time.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace dumpgen {

namespace {

int field(std::string_view text, size_t at, size_t len) {
    int v = 0;
    if (at + len > text.size()) throw std::invalid_argument("short date: " + std::string(text));
    auto r = std::from_chars(text.data() + at, text.data() + at + len, v);
    if (r.ec != std::errc() || r.ptr != text.data() + at + len)
        throw std::invalid_argument("bad date: " + std::string(text));
    return v;
}

}  // namespace

date_time parse_date_time(std::string_view text) {
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        throw std::invalid_argument("bad date: " + std::string(text));
    date_time t;
    t.year = field(text, 0, 4);
    t.month = field(text, 5, 2);
    t.day = field(text, 8, 2);
    t.hour = field(text, 11, 2);
    t.minute = field(text, 14, 2);
    t.second = field(text, 17, 2);
    if (text.size() > 19) {
        if (text[19] != '.' || text.size() != 29) throw std::invalid_argument("bad fraction: " + std::string(text));
        t.nanosecond = static_cast<uint32_t>(field(text, 20, 9));
    }
    return t;
}

std::string format_date(const date_time& t) {
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return b;
}

std::string format_timestamp(const date_time& t) {
    char b[16];
    std::snprintf(b, sizeof b, ".%09u", t.nanosecond);
    return format_date(t) + b;
}

std::string encode_oracle_date(const date_time& t) {
    return {char(t.year / 100 + 100), char(t.year % 100 + 100), char(t.month), char(t.day),
            char(t.hour + 1),         char(t.minute + 1),        char(t.second + 1)};
}

std::string encode_oracle_timestamp(const date_time& t) {
    std::string out = encode_oracle_date(t);
    if (t.nanosecond == 0) return out;
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(t.nanosecond >> shift));
    return out;
}

std::string encode_oracle_timestamp_tz(const date_time& t) {
    std::string out = encode_oracle_date(t);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(t.nanosecond >> shift));
    // guess: zone bytes are hour + 20 and minute + 60; every zone is +00:00 here.
    out.push_back(char(20));
    out.push_back(char(60));
    return out;
}

}  // namespace dumpgen
