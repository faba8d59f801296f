/*
 * Turns a column definition into type text or a type number, and picks pooled values for generated
 * rows. The manifest spelling and the CREATE TABLE spelling share their helpers: ddl_type_text
 * treats the types that differ and falls back on type_text for the rest. column_type_number falls
 * back on type_number in the same way. Nothing here changes a definition or a pool, so equal input
 * gives equal output in whatever order the calls come.
 */
#include "test/dumpgen/model.h"

namespace dumpgen {

namespace {

std::string sized(const char* word, int n, const char* suffix = "") {
    return std::string(word) + "(" + std::to_string(n) + suffix + ")";
}

// Precision picks the form: -1 gives NUMBER, 0 gives the star form, where a missing scale becomes
// 0, as in NUMBER(*,0). With precision 10, scale -1 gives NUMBER(10) and scale 2 gives
// NUMBER(10,2). A negative scale thus counts as not given.
std::string number_text(const column_def& c) {
    if (c.precision < 0) return "NUMBER";
    if (c.precision == 0) return "NUMBER(*," + std::to_string(c.scale < 0 ? 0 : c.scale) + ")";
    if (c.scale < 0) return sized("NUMBER", c.precision);
    return "NUMBER(" + std::to_string(c.precision) + "," + std::to_string(c.scale) + ")";
}

}  // namespace

// The hash depends on row, column and seed alone, so a row can be made again at will instead of
// being stored. Changing a constant, or the order of the pooled values, changes what a seed
// produces. The column needs at least one value, because the modulo divides by their count.
const pooled_value& value_pool::pick(uint64_t row, size_t col) const {
    uint64_t h = (row + 1) * 0x9E3779B97F4A7C15ULL ^ (col + seed) * 0xC2B2AE3D27D4EB4FULL;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 32;
    const auto& values = columns[col];
    return values[h % values.size()];
}

void value_pool::pick_row(uint64_t row, std::vector<const pooled_value*>& out) const {
    out.resize(columns.size());
    // The id column has no pooled values, so it must not reach pick. The other pointers lead into
    // the pool itself and hold while its vectors stay alive and unchanged.
    for (size_t j = 0; j < columns.size(); ++j) out[j] = j == id_column ? nullptr : &pick(row, j);
}

std::string value_pool::id_text(uint64_t row) { return std::to_string(row + 1); }

std::string type_text(const column_def& c) {
    switch (c.kind) {
    case col_kind::char_: return sized("CHAR", c.length, c.char_semantics ? " CHAR" : "");
    case col_kind::varchar2: return sized("VARCHAR2", c.length, c.char_semantics ? " CHAR" : "");
    case col_kind::nchar: return sized("NCHAR", c.length);
    case col_kind::nvarchar2: return sized("NVARCHAR2", c.length);
    case col_kind::number: return number_text(c);
    case col_kind::float_: return c.precision > 0 ? sized("FLOAT", c.precision) : "FLOAT";
    case col_kind::binary_float: return "BINARY_FLOAT";
    case col_kind::binary_double: return "BINARY_DOUBLE";
    case col_kind::date: return "DATE";
    case col_kind::timestamp: return "TIMESTAMP(6)";
    case col_kind::timestamp_tz: return "TIMESTAMP(6) WITH TIME ZONE";
    case col_kind::timestamp_ltz: return "TIMESTAMP(6) WITH LOCAL TIME ZONE";
    case col_kind::interval_ym: return "INTERVAL YEAR(2) TO MONTH";
    case col_kind::interval_ds: return "INTERVAL DAY(2) TO SECOND(6)";
    case col_kind::raw: return sized("RAW", c.length);
    case col_kind::long_: return "LONG";
    case col_kind::long_raw: return "LONG RAW";
    case col_kind::clob: return "CLOB";
    case col_kind::nclob: return "NCLOB";
    case col_kind::blob: return "BLOB";
    case col_kind::xmltype: return "XMLTYPE";
    case col_kind::sdo_geometry: return "SDO_GEOMETRY";
    }
    return "?";
}

// A user type wins over the kind, which then describes how the values are written and not what the
// column is called.
std::string ddl_type_text(const column_def& c) {
    if (!c.user_type.empty()) return "\"" + c.user_type + "\"";
    switch (c.kind) {
    case col_kind::number:
        // NUMBER(*,0) keeps its form; a given precision and scale take a blank.
        if (c.precision > 0 && c.scale >= 0)
            return "NUMBER(" + std::to_string(c.precision) + ", " + std::to_string(c.scale) + ")";
        return number_text(c);
    // A FLOAT without a precision is spelled out as FLOAT(126) here, while type_text leaves it as
    // plain FLOAT.
    case col_kind::float_: return sized("FLOAT", c.precision > 0 ? c.precision : 126);
    case col_kind::timestamp: return "TIMESTAMP (6)";
    case col_kind::timestamp_tz: return "TIMESTAMP (6) WITH TIME ZONE";
    case col_kind::timestamp_ltz: return "TIMESTAMP (6) WITH LOCAL TIME ZONE";
    case col_kind::interval_ym: return "INTERVAL YEAR (2) TO MONTH";
    case col_kind::interval_ds: return "INTERVAL DAY (2) TO SECOND (6)";
    default: return type_text(c);
    }
}

int column_type_number(const column_def& c) {
    return c.user_type_number != 0 ? c.user_type_number : type_number(c.kind);
}

// Several kinds share a number: CHAR and NCHAR are both 96, NUMBER and FLOAT both 2. The number
// alone therefore cannot give the kind back; is_national tells the character pairs apart.
int type_number(col_kind k) {
    switch (k) {
    case col_kind::char_:
    case col_kind::nchar: return 96;
    case col_kind::varchar2:
    case col_kind::nvarchar2: return 1;
    case col_kind::number:
    case col_kind::float_: return 2;
    case col_kind::binary_float: return 100;
    case col_kind::binary_double: return 101;
    case col_kind::date: return 12;
    case col_kind::timestamp: return 180;
    case col_kind::timestamp_tz: return 181;
    case col_kind::timestamp_ltz: return 231;
    case col_kind::interval_ym: return 182;
    case col_kind::interval_ds: return 183;
    case col_kind::raw: return 23;
    case col_kind::long_: return 8;
    case col_kind::long_raw: return 24;
    case col_kind::clob:
    case col_kind::nclob: return 112;
    case col_kind::blob: return 113;
    case col_kind::xmltype: return 58;
    case col_kind::sdo_geometry: return 121;
    }
    return 0;
}

bool is_lob(col_kind k) { return k == col_kind::clob || k == col_kind::nclob || k == col_kind::blob; }

bool is_national(col_kind k) { return k == col_kind::nchar || k == col_kind::nvarchar2 || k == col_kind::nclob; }

// A new kind counts as not text until it is listed here.
bool is_text(col_kind k) {
    switch (k) {
    case col_kind::char_:
    case col_kind::varchar2:
    case col_kind::nchar:
    case col_kind::nvarchar2:
    case col_kind::long_:
    case col_kind::clob:
    case col_kind::nclob:
    case col_kind::xmltype: return true;
    default: return false;
    }
}

}  // namespace dumpgen
