/*
 * Builds column definitions and row makers for the presets.
 */
#include "test/dumpgen/preset_build.h"

namespace dumpgen {

column_def col(std::string name, col_kind k, int length, int precision, int scale) {
    column_def c;
    c.name = std::move(name);
    c.kind = k;
    c.length = length;
    c.precision = precision;
    c.scale = scale;
    return c;
}

column_def id_col() { return not_null(col("ID", col_kind::number, 0, 10, 0)); }

column_def not_null(column_def c) {
    c.not_null = true;
    return c;
}

row_maker fixed_rows(std::vector<std::vector<std::string>> rows) {
    // The closure owns the rows, so it outlives the caller's vector.
    return [rows = std::move(rows)](uint64_t i, row_values& out) {
        // Throws std::out_of_range past the last row, so a table's row count must not exceed the
        // list.
        const auto& r = rows.at(i);
        out.resize(r.size());
        for (size_t j = 0; j < r.size(); ++j) out[j] = r[j] == "\\N" ? cell() : cell(r[j]);
    };
}

}  // namespace dumpgen
