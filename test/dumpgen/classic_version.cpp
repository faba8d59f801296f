/*
 * Turns a short version text into three numbers, filling in those left out, and formats them back
 * as the padded header word. Which column types a version can hold depends on the major number
 * alone, so minor and patch do not affect supports.
 */
#include "test/dumpgen/classic_version.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace dumpgen {

std::string classic_version::text() const {
    char b[16];
    // Pads each number to two digits: 10, 2, 1 gives "10.02.01".
    std::snprintf(b, sizeof b, "%02d.%02d.%02d", major, minor, patch);
    return b;
}

std::string classic_version::header_word() const { return "EXPORT:V" + text(); }

bool classic_version::supports(col_kind k) const {
    switch (k) {
    case col_kind::char_:
    case col_kind::varchar2:
    case col_kind::number:
    case col_kind::float_:
    case col_kind::date:
    case col_kind::raw:
    case col_kind::long_:
    case col_kind::long_raw: return true;
    case col_kind::nchar:
    case col_kind::nvarchar2:
    case col_kind::clob:
    case col_kind::blob: return major >= 8;
    case col_kind::nclob:
    case col_kind::timestamp:
    case col_kind::timestamp_tz:
    case col_kind::xmltype:
    case col_kind::timestamp_ltz:
    case col_kind::interval_ym:
    case col_kind::interval_ds: return major >= 9;
    case col_kind::binary_float:
    case col_kind::binary_double: return major >= 10;
    case col_kind::sdo_geometry: return false;  // object columns are not written into classic dumps
    }
    return false;
}

classic_version parse_classic_version(std::string_view text) {
    std::vector<int> parts;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        int v = 0;
        auto r = std::from_chars(p, end, v);
        // Also reached when a number is too large for an int.
        if (r.ec != std::errc()) throw std::invalid_argument("bad version " + std::string(text));
        parts.push_back(v);
        p = r.ptr;
        // Steps over the dot, so the next pass starts at a digit; any other character throws.
        if (p < end && *p++ != '.') throw std::invalid_argument("bad version " + std::string(text));
    }
    // This range check also keeps the index major - 7 within the two default tables below.
    if (parts.empty() || parts[0] < 7 || parts[0] > 12)
        throw std::invalid_argument("classic versions run from 7 to 12: " + std::string(text));
    classic_version v;
    v.major = parts[0];
    // Defaults: a late patch of each release.
    static const int default_minor[] = {3, 1, 2, 2, 2, 1};  // 7 8 9 10 11 12
    static const int default_patch[] = {4, 7, 0, 1, 0, 0};
    // "8" becomes 8.1.7 and "10" becomes 10.2.1; parts after the third are parsed but not used.
    v.minor = parts.size() > 1 ? parts[1] : default_minor[v.major - 7];
    v.patch = parts.size() > 2 ? parts[2] : default_patch[v.major - 7];
    // The default patch 7 belongs to 8.1, so "8.0" becomes 8.0.6, while "8.0.5" has three parts
    // and keeps its 5.
    if (v.major == 8 && parts.size() == 2 && v.minor == 0) v.patch = 6;
    return v;
}

}  // namespace dumpgen
