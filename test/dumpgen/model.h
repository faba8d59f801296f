// The dump that dumpgen writes, independent of its format: tables with
// their columns, keys and indexes, the rows (made on demand, one at a time,
// so a dump of any size streams), and the SQL statements of a classic dump.
//
// Every value is carried as its canonical text (see README.md); the format
// writers turn it into the dump's bytes. A cell without text is NULL.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dumpgen {

enum class col_kind {
    char_,
    varchar2,
    nchar,
    nvarchar2,
    number,
    float_,
    binary_float,
    binary_double,
    date,
    timestamp,
    timestamp_tz,
    timestamp_ltz,
    interval_ym,
    interval_ds,
    raw,
    long_,
    long_raw,
    clob,
    nclob,
    blob,
    xmltype,
    sdo_geometry,
};

struct column_def {
    std::string name;
    col_kind kind = col_kind::varchar2;
    int length = 0;               // characters or bytes as the type says; RAW bytes
    int precision = -1;           // NUMBER/FLOAT: -1 when not given
    int scale = -1;               // NUMBER: -1 when not given; "*" precision is 0 with scale 0
    bool char_semantics = false;  // VARCHAR2(n CHAR)
    bool not_null = false;
    // A NOT NULL constraint with a name of its own: "C" CHAR(2) CONSTRAINT "N" NOT NULL ENABLE.
    std::string not_null_name{};
    std::optional<std::string> default_text{};  // the SQL text of the default, e.g. 'abc'
    // The default stands in the CREATE TABLE line ("C" CHAR(1) DEFAULT 'N' NOT NULL ENABLE), not in a
    // MODIFY DEFAULT record of its own.
    bool inline_default = false;
    // A column of a user-defined type (classic only): its CREATE TABLE line
    // names the type ("ADDR" "ADDRESS_T"), its column description gives that
    // type number (121 object, 122 nested table) with the type's and the
    // column's names, and its values, written as `kind` (RAW) writes them,
    // are the type's own bytes behind their length.
    std::string user_type{};
    int user_type_number = 0;
};

struct key_def {
    std::string name;
    std::vector<std::string> columns;
    // Oracle named the key itself (SYS_C...): a classic dump writes it
    // without a name, ALTER TABLE "T" ADD  UNIQUE ("C") USING INDEX ...
    bool system_named = false;
    // Its index is exported on a line of its own (CREATE UNIQUE INDEX with
    // the key's name) before the key; a system-named key's never is.
    bool index_line = true;
    // Declared disabled: Oracle keeps no index for it, and its rows may
    // break it (ENABLED 0 in Data Pump, DISABLE in a classic ALTER TABLE).
    bool enabled = true;
};

struct index_def {
    std::string name;
    bool unique = false;
    std::vector<std::string> columns;  // a column may read "NAME" DESC
};

// A CHECK constraint: no key and no index; a Data Pump description lists
// it beside the keys (CONTYPE 1) with the columns its condition names.
struct check_def {
    std::string name;
    std::vector<std::string> columns;
    std::string condition;
};

struct foreign_key_def {
    std::string name;
    std::vector<std::string> columns;
    std::string ref_table;
    std::vector<std::string> ref_columns;
};

using cell = std::optional<std::string>;
using row_values = std::vector<cell>;
// Fills `out` (one cell per column) with row number `i` (0-based).
using row_maker = std::function<void(uint64_t i, row_values& out)>;

// Values drawn from a fixed pool, for big dumps: row i takes column j's
// value from the pool by a hash of (i, j), except the id column, which is
// i + 1. Each pooled value carries its manifest field and its bytes in the
// dump, so big dumps stream without encoding every value again.
struct pooled_value {
    cell canonical;
    std::string field;         // as the manifest writes it
    std::string storage;       // Oracle's internal bytes (empty for NULL)
    uint64_t field_hash = 0;   // the manifest checksum of `field` alone
    uint64_t field_power = 1;  // the checksum's multiplier raised to field.size()
};

struct value_pool {
    size_t id_column = 0;
    std::vector<std::vector<pooled_value>> columns;  // empty for the id column
    uint64_t seed = 1;

    const pooled_value& pick(uint64_t row, size_t col) const;
    // Every column's pick for row i (nullptr for the id column).
    void pick_row(uint64_t row, std::vector<const pooled_value*>& out) const;
    // The id column's value of row i, and its manifest field.
    static std::string id_text(uint64_t row);
};

struct table_def {
    std::string owner = "SCOTT";
    std::string name;
    std::string tablespace = "USERS";
    std::vector<column_def> columns;
    std::optional<key_def> primary_key;
    std::vector<key_def> unique_keys;
    std::vector<index_def> indexes;
    std::vector<foreign_key_def> foreign_keys;
    // An index-organized table: its primary key stands inside the CREATE
    // TABLE line, followed by ORGANIZATION INDEX.
    bool index_organized = false;
    // A global temporary table: CREATE GLOBAL TEMPORARY TABLE ... ON COMMIT
    // <this> ("PRESERVE ROWS" or "DELETE ROWS"); it never has rows in a dump.
    std::string temporary_on_commit;
    std::vector<check_def> checks;  // Data Pump only: a classic dump keeps them among its statements
    uint64_t rows = 0;
    row_maker make_row;
    std::shared_ptr<const value_pool> pool;  // set when rows come from a pool (make_row agrees with it)
    // Rows are split into this many INSERT blocks (classic) or data
    // segments (Data Pump); the second classic block lists its columns in
    // reverse order.
    int blocks = 1;
};

// A collected statement of a classic dump, in one of the dump's forms.
enum class statement_form { line, view, format71, format92trig, format71trig };

struct statement_def {
    statement_form form = statement_form::line;
    std::string head;                 // the line (without its line end)
    std::vector<std::string> chunks;  // the chunk texts that follow, if any
    std::string expected;             // what a reader collects from it ("" = nothing)
};

struct dump_def {
    std::vector<table_def> tables;
    std::vector<statement_def> statements;
};

// The manifest's text of a column's type, e.g. NUMBER(10,2), VARCHAR2(20 CHAR),
// TIMESTAMP(6) WITH TIME ZONE.
std::string type_text(const column_def& c);
// The type as Oracle writes it in a CREATE TABLE line: a blank after the
// comma of NUMBER(10, 2) and before the parentheses of the datetime and
// interval types, TIMESTAMP (6) WITH TIME ZONE, INTERVAL DAY (2) TO SECOND (6).
std::string ddl_type_text(const column_def& c);
// Oracle's internal type number (Data Pump TYPE_NUM, classic column description).
int type_number(col_kind k);
// The type number a column description gives the column: its user type's,
// else its kind's.
int column_type_number(const column_def& c);
bool is_lob(col_kind k);       // CLOB, NCLOB, BLOB
bool is_national(col_kind k);  // NCHAR, NVARCHAR2, NCLOB
bool is_text(col_kind k);      // values are text (not bytes, numbers or dates)

}  // namespace dumpgen
