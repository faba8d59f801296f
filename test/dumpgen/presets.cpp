/*
 * Turns a request into a dump definition by picking a preset by name, building its tables and then
 * dropping those not asked for. Generated tables share one seeded value generator per preset;
 * their row makers compute a row from its index when called, with hand-picked cells taking
 * precedence. The benchmark presets instead draw from a pool of values encoded beforehand. Columns
 * the requested format cannot hold are removed before row makers or pools are built, because both
 * address columns by position.
 */
#include "test/dumpgen/presets.h"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

#include "test/dumpgen/classic_statements.h"
#include "test/dumpgen/classic_version.h"
#include "test/dumpgen/manifest.h"
#include "test/dumpgen/preset_build.h"
#include "test/dumpgen/presets_fixed.h"

namespace dumpgen {

namespace {

using special_row = std::map<std::string, cell>;

// Data Pump takes every kind. For a classic dump the version decides, asked with minor 0, except
// that SDO_GEOMETRY is refused outright.
bool kind_exists(const preset_request& r, col_kind k) {
    if (r.datapump) return true;
    if (k == col_kind::sdo_geometry) return false;
    classic_version v;
    v.major = r.classic_major;
    v.minor = 0;
    return v.supports(k);
}

// A row maker: hand-picked rows first (columns they leave out are made as
// usual), then values from the generator.
row_maker generated(std::shared_ptr<const value_gen> gen, uint64_t table_no, std::vector<column_def> cols,
                    std::vector<special_row> specials = {}) {
    // Everything is captured by value and the generator is shared, so the maker stays usable after
    // the preset function has returned.
    return [gen, table_no, cols, specials](uint64_t i, row_values& out) {
        out.resize(cols.size());
        for (size_t j = 0; j < cols.size(); ++j) {
            // ID is settled before the hand-picked rows are looked at, so even an all-NULL row
            // keeps its key: row index 0 gets "1".
            if (cols[j].name == "ID") {
                out[j] = std::to_string(i + 1);
                continue;
            }
            if (i < specials.size()) {
                // A cell given by name wins over "*", which is why it is looked up first.
                auto it = specials[i].find(cols[j].name);
                if (it != specials[i].end()) {
                    out[j] = it->second;
                    continue;
                }
                // "*" turns the row's remaining columns into NULL in place of generated values.
                if (specials[i].count("*")) {
                    out[j] = std::nullopt;
                    continue;
                }
            }
            out[j] = gen->make(cols[j], table_no, i, j);
        }
    };
}

// Builds a table of SCOTT's with the columns this request can hold. The list must keep at least
// one column, since the first is examined for the key; the presets here put ID there.
table_def generated_table(const preset_request& r, std::shared_ptr<const value_gen> gen, uint64_t table_no,
                          std::string name, std::vector<column_def> cols, uint64_t rows,
                          std::vector<special_row> specials = {}) {
    table_def t;
    t.owner = "SCOTT";
    t.name = std::move(name);
    // Has to come before the columns are copied to the table and to the row maker, so that both
    // have the same columns at the same positions.
    std::erase_if(cols, [&](const column_def& c) { return !kind_exists(r, c.kind); });
    for (auto& s : specials)
        std::erase_if(s, [&](const auto& kv) {
            // "*" is no column name and would match none, so it is exempted; otherwise the
            // all-NULL row would turn into a generated one.
            return kv.first != "*" &&
                   std::none_of(cols.begin(), cols.end(), [&](const column_def& c) { return c.name == kv.first; });
        });
    // Copied, not moved, as the row maker still needs the list below.
    t.columns = cols;
    t.rows = rows;
    t.make_row = generated(std::move(gen), table_no, std::move(cols), std::move(specials));
    // Looks at t.columns because cols has been moved from by now.
    if (t.columns.front().name == "ID") t.primary_key = key_def{"PK_" + t.name, {"ID"}};
    return t;
}

std::vector<column_def> all_type_columns() {
    // The length of 10 counts characters, so a value may take more than 10 bytes.
    column_def vc_char = col("C_VC_CHAR", col_kind::varchar2, 10);
    vc_char.char_semantics = true;
    // N_PLAIN and N_WIDE leave precision and scale at their default of -1, while N_INT passes 0
    // for both and so is a different definition.
    return {id_col(),
            col("C_CHAR", col_kind::char_, 10),
            col("C_VC", col_kind::varchar2, 40),
            vc_char,
            col("C_NCHAR", col_kind::nchar, 10),
            col("C_NVC", col_kind::nvarchar2, 30),
            col("N_PLAIN", col_kind::number),
            col("N_WIDE", col_kind::number),
            col("N_38", col_kind::number, 0, 38, 0),
            col("N_10_2", col_kind::number, 0, 10, 2),
            col("N_INT", col_kind::number, 0, 0, 0),
            col("N_5", col_kind::number, 0, 5, 0),
            col("N_19", col_kind::number, 0, 19, 0),
            col("F_FLOAT", col_kind::float_, 0, 126),
            col("BF", col_kind::binary_float),
            col("BD", col_kind::binary_double),
            col("D_DATE", col_kind::date),
            col("TS", col_kind::timestamp),
            col("TSTZ", col_kind::timestamp_tz),
            col("TSLTZ", col_kind::timestamp_ltz),
            col("IYM", col_kind::interval_ym),
            col("IDS", col_kind::interval_ds),
            col("R_RAW", col_kind::raw, 16),
            col("CL", col_kind::clob),
            col("NCL", col_kind::nclob),
            col("BL", col_kind::blob)};
}

// Cells for the first three rows of ALL_TYPES, keyed by column name. With fewer rows requested,
// the later ones go unused.
std::vector<special_row> all_type_specials(const preset_request& r) {
    // Decides whether C_VC_CHAR is filled with ten emoji, 40 bytes in UTF-8 for ten characters, or
    // with ten ASCII characters.
    bool four_byte = r.sets.db->id == 873;
    special_row extremes = {
        {"C_VC", "O'Brien said \"hi\""},
        {"C_VC_CHAR", four_byte ? std::string("😀😀😀😀😀😀😀😀😀😀") : std::string("ten chars!")},
        // NUMBER holds 20 base-100 digits: computed values fill them (40 and
        // 39 digits), beyond the 38 a literal keeps.
        {"N_PLAIN", "1421.651162790697674418604651162790697674"},
        {"N_WIDE", "-123456789012345678901234567890.123456789"},
        {"N_38", "99999999999999999999999999999999999999"},
        {"N_10_2", "12345678.91"},
        {"N_INT", "3000000000"},
        {"N_5", "99999"},
        {"N_19", "1234567890123456789"},
        {"F_FLOAT", "123.45"},
        {"BF", "1.5"},
        {"BD", "-2.25"},
        {"D_DATE", "2010-01-01 00:00:00"},
        {"TS", "1980-12-31 23:59:59.123000000"},
        {"TSTZ", "2000-02-29 12:30:45.500000000 +05:30"},
        {"TSLTZ", "1999-12-31 23:59:59.999000000"},
        {"IYM", "+99-11"},
        {"IDS", "+99 23:59:59.999999000"},
        {"R_RAW", "00ff10"},
    };
    // Columns missing here, such as C_CHAR and R_RAW, come from the generator, since this row has
    // no "*".
    special_row small = {
        {"N_PLAIN", "0.0001"},
        {"N_WIDE", "-1.2345678901234567890123456789012345678"},
        {"C_VC", std::string("AB\0CD", 5)},  // a NUL inside a text value
        {"N_38", "-12345678901234567890123456789012345678"},
        {"N_10_2", "-0.5"},
        {"N_INT", "-7"},
        {"N_5", "0"},
        {"N_19", "-1234567890123456789"},
        {"F_FLOAT", "-0.00001"},
        {"BF", "-0.125"},
        {"BD", "1048576.5"},
        {"D_DATE", "1900-01-01 00:00:00"},
        {"TS", "2038-01-19 03:14:07.000000000"},
        {"TSTZ", "2007-10-03 13:54:22.000000000 -06:00"},
        {"TSLTZ", "1970-01-01 00:00:00.001000000"},
        {"IYM", "-01-02"},
        {"IDS", "-03 04:05:06.700000000"},
    };
    // Where the national set lacks Greek letters the cell stays out and the generator supplies
    // C_NVC.
    if (can_encode(*r.sets.national, "Ελλάδα")) small["C_NVC"] = "Ελλάδα";
    special_row nulls = {{"*", std::nullopt}};
    return {extremes, small, nulls};
}

// Sizes for the generator. A requested value_bytes replaces both defaults and also sets
// exact_bytes: with 5000, LONG and LOB values both get 5000, whatever the preset passed in.
value_limits limits_for(const preset_request& r, size_t long_bytes, size_t lob_bytes) {
    value_limits l;
    l.long_bytes = r.value_bytes.value_or(long_bytes);
    l.lob_bytes = r.value_bytes.value_or(lob_bytes);
    l.exact_bytes = r.value_bytes.has_value();
    // With the CLOB character set unknown, LOB text is restricted to ASCII.
    l.ascii_lobs = !r.clob_charset_known;
    return l;
}

dump_def types_preset(const preset_request& r) {
    auto gen = std::make_shared<const value_gen>(r.sets, r.seed, limits_for(r, 450, 250));
    // One row count for all tables; the default of 6 gives ALL_TYPES its three hand-picked rows
    // and three generated ones.
    uint64_t n = r.rows.value_or(6);
    dump_def d;
    table_def all = generated_table(r, gen, 1, "ALL_TYPES", all_type_columns(), n, all_type_specials(r));
    all.blocks = 2;
    d.tables.push_back(all);
    // Row 2's LONG holds a NUL inside, a character of the value as in any text.
    const std::vector<special_row> long_specials = {{}, {{"TXT", std::string("LONG\0TEXT", 9)}}};
    d.tables.push_back(generated_table(r, gen, 2, "T_LONG", {id_col(), col("TXT", col_kind::long_)}, n, long_specials));
    d.tables.push_back(generated_table(r, gen, 3, "T_LONG_RAW", {id_col(), col("BIN", col_kind::long_raw)}, n));
    // Table numbers are fixed, not counted: leaving out T_XML does not change the number, and so
    // the generator input, of T_GEOM.
    if (kind_exists(r, col_kind::xmltype))
        d.tables.push_back(generated_table(r, gen, 4, "T_XML", {id_col(), col("DOC", col_kind::xmltype)}, n));
    if (kind_exists(r, col_kind::sdo_geometry))
        d.tables.push_back(generated_table(r, gen, 5, "T_GEOM", {id_col(), col("GEOM", col_kind::sdo_geometry)}, n));
    return d;
}

dump_def lobs_preset(const preset_request& r) {
    auto gen = std::make_shared<const value_gen>(r.sets, r.seed, limits_for(r, 450, 1200));
    dump_def d;
    std::vector<column_def> cols = {id_col(), col("C", col_kind::clob), col("N", col_kind::nclob),
                                    col("B", col_kind::blob), col("NOTE", col_kind::varchar2, 20)};
    // Row 2 holds empty LOBs (EMPTY_CLOB(), EMPTY_BLOB()): a locator with a
    // LOB section of no bytes. Versions before 9 are left without them: where
    // LOB text sits in the row, Oracle's form of an empty one is not known.
    // Row 3's CLOB and NCLOB hold a NUL inside.
    std::vector<special_row> specials = {
        {}, {}, {{"C", std::string("CLOB\0TEXT", 9)}, {"N", std::string("NCLOB\0", 6)}}};
    // Index 1 is the row with ID 2. An empty string is a present value of no bytes, unlike the
    // nullopt that stands for NULL. When the condition fails the entry stays empty and the row is
    // generated.
    if (r.datapump || r.classic_major >= 9) specials[1] = {{"C", ""}, {"N", ""}, {"B", ""}};
    d.tables.push_back(generated_table(r, gen, 1, "T_LOBS", cols, r.rows.value_or(6), specials));
    return d;
}

// 512 values per column, encoded once.
value_pool pooled_values(const value_gen& gen, const std::vector<column_def>& cols, const text_sets& sets,
                         uint64_t seed) {
    value_pool pool;
    pool.seed = seed;
    // One slot per column, the ID's included, so that pool and table share the same positions.
    pool.columns.resize(cols.size());
    for (size_t j = 0; j < cols.size(); ++j) {
        if (cols[j].name == "ID") {
            // The ID gets no pooled values, as it must differ in each row; its slot stays empty
            // and its position is recorded.
            pool.id_column = j;
            continue;
        }
        for (uint64_t k = 0; k < 512; ++k) {
            // k stands in for the row number, so the generator is asked for rows 0 to 511 of table
            // 1.
            cell v = gen.make(cols[j], 1, k, j);
            // Keeps the canonical text beside the encoded bytes; a NULL has an empty string for
            // its bytes.
            pooled_value p{v, cell_field(v), v ? storage_bytes(cols[j], *v, sets) : std::string()};
            // Runs once the value's fields are filled and before it is moved into the pool.
            set_field_hash(p);
            pool.columns[j].push_back(std::move(p));
        }
    }
    return pool;
}

// The mixed columns of `big`, after its ID.
std::vector<column_def> big_columns() {
    return {col("NAME", col_kind::varchar2, 40),
            col("CODE", col_kind::char_, 8),
            col("AMOUNT", col_kind::number, 0, 12, 2),
            col("QTY", col_kind::number, 0, 9, 0),
            col("RATIO", col_kind::number),
            col("CREATED", col_kind::date),
            col("UPDATED", col_kind::timestamp),
            col("TAG", col_kind::raw, 8),
            col("LABEL", col_kind::nvarchar2, 20)};
}

// One table whose rows are drawn from a pool of encoded values, so that a
// dump of any size is written as fast as it streams.
dump_def pooled_preset(const preset_request& r, const std::string& name, std::vector<column_def> cols,
                       uint64_t default_rows) {
    // LONG and LOB limits are 100 unless value_bytes is given, and the share of NULLs is set to 5
    // percent.
    value_limits l = limits_for(r, 100, 100);
    l.null_percent = 5;
    auto gen = std::make_shared<const value_gen>(r.sets, r.seed, l);
    // ID goes first, which is what makes generated_table add the primary key.
    cols.insert(cols.begin(), id_col());
    dump_def d;
    // Called for its column filtering and key; the row maker it installs is replaced below.
    table_def t = generated_table(r, gen, 1, name, cols, r.rows.value_or(default_rows));
    // Built from t.columns, not cols: kinds the version lacks are gone from the former, and
    // positions in the pool must match the table.
    auto pool = std::make_shared<value_pool>(pooled_values(*gen, t.columns, r.sets, r.seed));
    t.pool = pool;
    // Holds the same pool as t.pool, so the texts made here belong to the encoded values kept
    // there.
    t.make_row = [pool](uint64_t i, row_values& out) {
        out.resize(pool->columns.size());
        for (size_t j = 0; j < out.size(); ++j)
            out[j] = j == pool->id_column ? cell(value_pool::id_text(i)) : pool->pick(i, j).canonical;
    };
    d.tables.push_back(t);
    return d;
}

dump_def big_preset(const preset_request& r) { return pooled_preset(r, "BIG", big_columns(), 100000); }

// `columns` columns in all: ID, then big's mixed columns over and over,
// each name numbered (NAME_2, CODE_3 ...).
dump_def wide_preset(const preset_request& r) {
    const std::vector<column_def> kinds = big_columns();
    std::vector<column_def> cols;
    // Starts at 1 because ID is the first column: 100 columns mean j from 1 to 99. The lower bound
    // of 2 leaves one column beside ID when 0 or 1 is requested.
    for (uint64_t j = 1; j < std::max<uint64_t>(r.columns, 2); ++j) {
        // Cycles through the nine kinds: j = 1 gives NAME_1, j = 2 CODE_2 and j = 10 NAME_10. The
        // number keeps repeated names apart.
        column_def c = kinds[(j - 1) % kinds.size()];
        c.name += "_" + std::to_string(j);
        cols.push_back(c);
    }
    return pooled_preset(r, "WIDE", cols, 10000);
}

// Long text: values of up to 4000 bytes in the database set and up to
// 2000 characters in the national one.
dump_def wide_text_preset(const preset_request& r) {
    return pooled_preset(r, "WIDE_TEXT",
                         {col("BODY", col_kind::varchar2, 4000), col("NOTE", col_kind::varchar2, 4000),
                          col("TITLE", col_kind::char_, 200), col("NBODY", col_kind::nvarchar2, 2000)},
                         10000);
}

// Many small tables, T000001 on, each with a primary key: what a
// conversion costs per table, apart from its rows.
dump_def many_preset(const preset_request& r) {
    auto gen = std::make_shared<const value_gen>(r.sets, r.seed, limits_for(r, 20, 20));
    const std::vector<column_def> cols = {id_col(), col("NAME", col_kind::varchar2, 20),
                                          col("AMOUNT", col_kind::number, 0, 12, 2)};
    dump_def d;
    d.tables.reserve(r.table_count);
    // i serves as both table number and name, so each table passes its own number to the shared
    // generator.
    for (uint64_t i = 1; i <= r.table_count; ++i) {
        std::string name = std::to_string(i);
        // Pads to six digits: 7 becomes T000007. The size is tested first because the unsigned
        // subtraction would wrap for longer numbers; 1234567 becomes T1234567.
        name = "T" + std::string(name.size() < 6 ? 6 - name.size() : 0, '0') + name;
        d.tables.push_back(generated_table(r, gen, i, name, cols, r.rows.value_or(4)));
    }
    return d;
}

// Names are compared exactly, case included, and without the owner, so "ORDERS" keeps the tables
// of that name in both schemas. A name the dump does not hold is ignored. Statements are left as
// they are.
void keep_tables(dump_def& d, const std::vector<std::string>& names) {
    if (names.empty()) return;
    std::erase_if(d.tables,
                  [&](const table_def& t) { return std::find(names.begin(), names.end(), t.name) == names.end(); });
}

}  // namespace

// Each name here needs a branch in make_preset, and a new preset has to be added in both places.
std::vector<std::string> preset_names() {
    return {"sample",        "types",   "lobs",     "keys",      "names", "statements",  "compound",
            "multipart",     "big",     "wide",     "wide_text", "many",  "destructive", "foreign_statements",
            "beyond_number", "schemas", "structure"};
}

// Throws std::invalid_argument for a name without a branch.
dump_def make_preset(const preset_request& r) {
    dump_def d;
    // These three get the same definition, and nothing in it tells which one was asked for.
    if (r.name == "sample" || r.name == "compound" || r.name == "multipart") d = sample_preset(r);
    else if (r.name == "statements") d = statements_preset(r);
    else if (r.name == "destructive") d = destructive_preset(r);
    else if (r.name == "foreign_statements") d = foreign_statements_preset(r);
    else if (r.name == "beyond_number") d = beyond_number_preset(r);
    else if (r.name == "keys") d = keys_preset(r);
    else if (r.name == "schemas") d = schemas_preset(r);
    else if (r.name == "structure") d = structure_preset(r);
    else if (r.name == "names") d = names_preset(r);
    else if (r.name == "types") d = types_preset(r);
    else if (r.name == "lobs") d = lobs_preset(r);
    else if (r.name == "big") d = big_preset(r);
    else if (r.name == "wide") d = wide_preset(r);
    else if (r.name == "wide_text") d = wide_text_preset(r);
    else if (r.name == "many") d = many_preset(r);
    else throw std::invalid_argument("unknown preset " + r.name);
    // Filtering comes after building, so a kept table has the same number and values as in the
    // full dump.
    keep_tables(d, r.tables);
    return d;
}

}  // namespace dumpgen
