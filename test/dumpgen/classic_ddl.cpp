/*
 * Builds the SQL lines of a classic dump from a table's definition. Each function returns finished
 * text and writes nothing itself; the line builders end theirs with a line feed and return an
 * empty string when the table has no such key. Names pass through quoted, and the small helpers
 * above supply the column, key and storage parts that the lines share. Only modify_default_clause
 * encodes its text into a character set; the others return it as the definition holds it.
 */
#include "test/dumpgen/classic_ddl.h"

#include "test/dumpgen/byte_sink.h"

namespace dumpgen {

namespace {

std::string column_text(const column_def& c) {
    std::string s = quoted(c.name) + " " + ddl_type_text(c);
    // Oracle writes the default's text as it was given, trailing blanks kept.
    if (c.default_text && c.inline_default) s += " DEFAULT " + *c.default_text;
    // An unnamed NOT NULL leaves out the CONSTRAINT part; the rest of the clause is the same.
    if (c.not_null) s += (c.not_null_name.empty() ? "" : " CONSTRAINT " + quoted(c.not_null_name)) + " NOT NULL ENABLE";
    return s;
}

// ADD  CONSTRAINT "N" or, for a key Oracle named itself, ADD  alone.
std::string add_key(const table_def& t, const key_def& k) {
    return "ALTER TABLE " + quoted(t.name) + " ADD  " + (k.system_named ? "" : "CONSTRAINT " + quoted(k.name) + " ");
}

// An index-organized table's primary key, inside the column list.
std::string inline_primary_key(const key_def& k) {
    return (k.system_named ? "" : "CONSTRAINT " + quoted(k.name) + " ") + "PRIMARY KEY (" + quoted_list(k.columns) +
           ") ENABLE";
}

std::string storage_clause(const table_def& t) {
    // The sizes are fixed; only the tablespace comes from the table.
    return "PCTFREE 10 PCTUSED 40 INITRANS 1 MAXTRANS 255 STORAGE(INITIAL 65536 NEXT 1048576 MINEXTENTS 1 "
           "FREELISTS 1 FREELIST GROUPS 1 BUFFER_POOL DEFAULT) TABLESPACE " +
           quoted(t.tablespace) + " LOGGING";
}

std::string lob_clauses(const table_def& t) {
    std::string s;
    for (const auto& c : t.columns)
        if (is_lob(c.kind))
            s += " LOB (" + quoted(c.name) + ") STORE AS  (TABLESPACE " + quoted(t.tablespace) +
                 " ENABLE STORAGE IN ROW CHUNK 8192 PCTVERSION 10 NOCACHE LOGGING)";
    return s;
}

std::string add_constraint(const table_def& t, const std::string& name) {
    // Foreign keys are always written with their name, unlike the keys that go through add_key.
    return "ALTER TABLE " + quoted(t.name) + " ADD  CONSTRAINT " + quoted(name);
}

}  // namespace

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

std::string quoted_list(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : ", ") + quoted(n);
    return s;
}

std::string table_line(const table_def& t) { return "TABLE " + quoted(t.name) + "\n"; }

std::string create_table_line(const table_def& t, const classic_version& v) {
    std::string cols;
    for (const auto& c : t.columns) cols += (cols.empty() ? "" : ", ") + column_text(c);
    // Returns before the storage and LOB clauses are added, so a temporary table's line has
    // neither.
    if (!t.temporary_on_commit.empty())
        return "CREATE GLOBAL TEMPORARY TABLE " + quoted(t.name) + " (" + cols + ") ON COMMIT " +
               t.temporary_on_commit + " \n";
    // The key has to stand inside the column list here, because Oracle creates an index-organized
    // table only with its primary key. primary_key_lines therefore skips such tables.
    if (t.index_organized && t.primary_key)
        return "CREATE TABLE " + quoted(t.name) + " (" + cols + ",  " + inline_primary_key(*t.primary_key) +
               " ) ORGANIZATION INDEX  PCTFREE 10 INITRANS 2 MAXTRANS 255 STORAGE(INITIAL 65536) TABLESPACE " +
               quoted(t.tablespace) + " PCTTHRESHOLD 50\n";
    std::string line = "CREATE TABLE " + quoted(t.name) + " (" + cols + ")  " + storage_clause(t);
    // The LOB clauses are written only from major version 9 on.
    if (v.major >= 9) line += lob_clauses(t);
    return line + "\n";
}

std::string insert_line(const table_def& t, const std::vector<const column_def*>& cols) {
    std::string names, binds;
    for (size_t i = 0; i < cols.size(); ++i) {
        names += (i ? ", " : "") + quoted(cols[i]->name);
        // Binds are numbered from 1 in the order of cols: two columns give ":1, :2". Values must
        // follow in that same order.
        binds += (i ? ", :" : ":") + std::to_string(i + 1);
    }
    return "INSERT INTO " + quoted(t.name) + " (" + names + ") VALUES (" + binds + ")\n";
}

std::string create_index_line(const table_def& t, const index_def& i) {
    std::string cols;
    for (const auto& c : i.columns) {
        // A column may carry a sort order: NAME DESC.
        auto blank = c.find(' ');
        // Only the part before the blank is quoted: NAME DESC becomes "NAME" DESC. Quoted whole,
        // the sort order would become part of the column's name.
        cols += (cols.empty() ? "" : ", ") +
                (blank == std::string::npos ? quoted(c) : quoted(c.substr(0, blank)) + c.substr(blank));
    }
    return std::string("CREATE ") + (i.unique ? "UNIQUE " : "") + "INDEX " + quoted(i.name) + " ON " + quoted(t.name) +
           " (" + cols +
           " )  PCTFREE 10 INITRANS 2 MAXTRANS 255 STORAGE(INITIAL 65536) "
           "TABLESPACE " +
           quoted(t.tablespace) + " LOGGING\n";
}

std::string primary_key_lines(const table_def& t) {
    // An index-organized table already has its key in the CREATE TABLE line, and a second one
    // would be refused.
    if (!t.primary_key || t.index_organized) return "";
    const key_def& k = *t.primary_key;
    // The index line takes the key's name, so a key that Oracle named itself gets none, even when
    // index_line is set.
    const bool index_line = k.index_line && !k.system_named;
    if (!k.enabled) return add_key(t, k) + "PRIMARY KEY (" + quoted_list(k.columns) + ") DISABLE\n";
    // The index is described on the spot as a unique one with the key's name and columns, and its
    // line comes before the constraint's.
    return (index_line ? create_index_line(t, {k.name, true, k.columns}) : "") + add_key(t, k) + "PRIMARY KEY (" +
           quoted_list(k.columns) + ") USING INDEX PCTFREE 10 INITRANS 2 MAXTRANS 255 TABLESPACE " +
           quoted(t.tablespace) + " LOGGING ENABLE\n";
}

std::string unique_key_lines(const table_def& t) {
    std::string s;
    for (const auto& k : t.unique_keys) {
        const bool index_line = k.index_line && !k.system_named;
        // A disabled key has no index: Oracle writes it bare, DISABLE last.
        if (!k.enabled) {
            s += add_key(t, k) + "UNIQUE (" + quoted_list(k.columns) + ") DISABLE NOVALIDATE\n";
            continue;
        }
        // Differs from the primary key's line: no transaction settings, tablespace or LOGGING, so
        // the two cannot share one builder as they stand.
        s += (index_line ? create_index_line(t, {k.name, true, k.columns}) : "") + add_key(t, k) + "UNIQUE (" +
             quoted_list(k.columns) + ") USING INDEX PCTFREE 10 ENABLE\n";
    }
    return s;
}

std::string foreign_key_lines(const table_def& t) {
    std::string s;
    // Each foreign key gives two lines: one adds it without checking the existing rows, the other
    // enables it by name.
    for (const auto& f : t.foreign_keys)
        s += add_constraint(t, f.name) + " FOREIGN KEY (" + quoted_list(f.columns) + ") REFERENCES " +
             quoted(f.ref_table) + " (" + quoted_list(f.ref_columns) + ") ENABLE NOVALIDATE\n" + "ALTER TABLE " +
             quoted(t.name) + " ENABLE CONSTRAINT " + quoted(f.name) + "\n";
    return s;
}

// The column must have a default text, which is read here without a test.
std::string modify_default_clause(const table_def& t, const column_def& c, const oracle_charset& cs) {
    // As Oracle writes it: the length counts the statement alone, and a
    // line feed follows it.
    std::string statement = encode_text(
        cs, "ALTER TABLE " + quoted(t.name) + " MODIFY (" + quoted(c.name) + " DEFAULT " + *c.default_text + ")");
    // The count is taken after encoding, so it is in bytes of the dump's set, not characters. It
    // is binary, low byte first: 300 bytes give 2C 01. Two bytes hold at most 65535. The statement
    // is already encoded and must not be encoded again.
    return encode_text(cs, "ALTER TABLE " + quoted(t.name) + " MODIFY DEFAULT\n") + le16(uint16_t(statement.size())) +
           statement + "\n";
}

}  // namespace dumpgen
