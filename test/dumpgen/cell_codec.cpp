/*
 * Chooses by column kind how a value's text becomes stored bytes, and reports the character set id
 * and byte length that go with the column. Text kinds go through encode_text with the database or
 * national set, binary kinds through from_hex, and the rest through the Oracle number, float and
 * time encoders. Nothing is kept between calls.
 */
#include "test/dumpgen/cell_codec.h"

#include <stdexcept>

#include "test/dumpgen/oracle_float.h"
#include "test/dumpgen/oracle_number.h"
#include "test/dumpgen/oracle_time.h"

namespace dumpgen {

std::string storage_bytes(const column_def& c, std::string_view canonical, const text_sets& sets) {
    switch (c.kind) {
    case col_kind::number:
    case col_kind::float_: return encode_oracle_number(canonical);
    case col_kind::binary_float: return encode_binary_float(parse_float(canonical));
    case col_kind::binary_double: return encode_binary_double(parse_double(canonical));
    case col_kind::date: return encode_oracle_date(parse_date_time(canonical));
    case col_kind::timestamp: return encode_oracle_timestamp(parse_date_time(canonical));
    case col_kind::timestamp_tz: return encode_oracle_timestamp_tz(canonical);
    // Shares the plain timestamp's encoder; only the kind with a time zone has an encoder of its
    // own.
    case col_kind::timestamp_ltz: return encode_oracle_timestamp(parse_date_time(canonical));
    case col_kind::interval_ym: return encode_oracle_interval_ym(canonical);
    case col_kind::interval_ds: return encode_oracle_interval_ds(canonical);
    case col_kind::nchar:
    case col_kind::nvarchar2:
    case col_kind::nclob: return encode_text(*sets.national, canonical);
    case col_kind::char_:
    case col_kind::varchar2:
    case col_kind::long_:
    case col_kind::clob:
    case col_kind::xmltype: return encode_text(*sets.db, canonical);
    case col_kind::raw:
    case col_kind::long_raw:
    case col_kind::blob:
    case col_kind::sdo_geometry: return from_hex(canonical);
    }
    // A new kind needs a case above, or its values end here. In column_byte_length it would get
    // 4000 without an error.
    throw std::logic_error("unknown column kind");
}

uint16_t column_charset_id(col_kind k, const text_sets& sets) {
    // National columns are tested first, so they get the national id whatever is_text says of
    // them.
    if (is_national(k)) return sets.national->id;
    return is_text(k) ? sets.db->id : 0;
}

int column_byte_length(const column_def& c, const text_sets& sets) {
    switch (c.kind) {
    case col_kind::char_:
    // A length of 10 in characters gives 40 in a set of at most 4 bytes per character; in bytes it
    // stays 10.
    case col_kind::varchar2: return c.char_semantics ? c.length * sets.db->max_bytes : c.length;
    case col_kind::nchar:
    // National lengths count characters: 20 gives 40 bytes in UTF-16 and 60 otherwise.
    case col_kind::nvarchar2: return c.length * (is_utf16(*sets.national) ? 2 : 3);
    case col_kind::number:
    case col_kind::float_: return 22;
    case col_kind::binary_float: return 4;
    case col_kind::binary_double: return 8;
    case col_kind::date: return 7;
    case col_kind::timestamp: return 11;
    case col_kind::timestamp_tz: return 13;
    case col_kind::timestamp_ltz: return 11;
    case col_kind::interval_ym: return 5;
    case col_kind::interval_ds: return 11;
    case col_kind::raw: return c.length;
    case col_kind::long_:
    case col_kind::long_raw: return 0;
    case col_kind::sdo_geometry: return 1;
    default: return 4000;
    }
}

std::string to_hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out(bytes.size() * 2, '0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        // A plain char may be negative, and the shift would then index outside the digits.
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        out[2 * i] = digits[b >> 4];
        out[2 * i + 1] = digits[b & 15];
    }
    return out;
}

std::string from_hex(std::string_view hex) {
    auto nibble = [&](char ch) {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        throw std::invalid_argument("not hex: " + std::string(hex));
    };
    // An even length keeps the index 2 * i + 1 below inside the text.
    if (hex.size() % 2) throw std::invalid_argument("odd hex: " + std::string(hex));
    std::string out(hex.size() / 2, '\0');
    // "3f" gives 3 * 16 + 15 = 63.
    for (size_t i = 0; i < out.size(); ++i) out[i] = char(nibble(hex[2 * i]) * 16 + nibble(hex[2 * i + 1]));
    return out;
}

}  // namespace dumpgen
