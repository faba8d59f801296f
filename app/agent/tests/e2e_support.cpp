/*
 * Runs a program as a child process, reads the tab-separated manifest that goes with a dump, and
 * checks a SQLite database against it. A typical path is generate, then run for the conversion,
 * then read_manifest and compare. compare opens the database read-only and passes one list of
 * differences through the checks of columns, keys with indexes, and rows; an empty list means that
 * nothing checked differed. Mismatches are collected as text, while a database that cannot be
 * opened or a query that cannot be prepared throws. Nulls are written \N and blobs as lower-case
 * hex on the way out of the database.
 */
#include "app/agent/tests/e2e_support.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "testsupport/test_env.h"

namespace e2e {

// Binary mode keeps each byte as stored. A path that cannot be opened gives an empty string, not
// an error.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces what the file held. The temporary stream is closed at the end of the statement, so the
// bytes are written out before the caller goes on to use the file.
void write_file(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Output goes to files, not pipes, so the child can write any amount without blocking while the
// parent only waits for its end.
program_result run(const std::string& name, const std::vector<std::string>& args, const std::vector<std::string>& env) {
  const std::string dir = test_env::make_temp_dir("run");
  const std::string out_path = dir + "/out", err_path = dir + "/err";
  // An absolute path is run as it is; any other name is looked up under bin/.
  const std::string program = name.starts_with('/') ? name : test_env::binary_path("bin/" + name);
  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // Set after the fork, so the test's own environment stays unchanged. putenv keeps the pointer
    // it is given; the strings in env live until execv replaces the process.
    for (const std::string& entry : env) ::putenv(const_cast<char*>(entry.c_str()));
    // execv wants mutable pointers with a null pointer at the end. They point into argv_text,
    // which must not change from here on.
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int wait_status = 0;
  ::waitpid(pid, &wait_status, 0);
  program_result result;
  // A normal end gives the program's exit code, and 127 also stands for a failed execv. A child
  // ended by a signal has no exit code and gives -1.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

// ASSERT_EQ returns from this function only, so after a failed run the caller goes on unless it
// checks for a fatal failure itself.
void generate(const std::string& dump, const std::vector<std::string>& options) {
  std::vector<std::string> args{"--out=" + dump, "--manifest-rows=all"};
  args.insert(args.end(), options.begin(), options.end());
  const program_result r = run("dumpgen", args);
  ASSERT_EQ(r.status, 0) << r.err;
}

// --- the manifest ---------------------------------------------------------

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  // getline reports no empty last part, so it is added here: "a,b," gives "a", "b" and "". Without
  // it a manifest row whose last value is empty would be one field short. An empty text gives no
  // parts at all.
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

// Turns a manifest field back into its value. Only a field that is exactly \N is null; an empty
// field stays an empty string.
std::optional<std::string> unescape(const std::string& field) {
  if (field == "\\N") return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A backslash in the last position has nothing to escape and is kept as it is.
    if (field[i] != '\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    const char c = field[++i];
    // A character without a meaning of its own stands for itself, so two backslashes give one, and
    // two backslashes followed by t give a backslash and a t, not a tab.
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c == '0' ? '\0' : c;
  }
  return out;
}

// Field 2 is the name and the field at columns_at the comma-separated columns. An "index" line has
// its uniqueness in field 3, so its columns start one field later than those of a key.
manifest_index index_of(const std::vector<std::string>& f, bool unique, std::size_t columns_at) {
  // The field behind the columns is optional, hence the size check before it is read.
  const bool disabled = f.size() > columns_at + 1 && f[columns_at + 1] == "disabled";
  return manifest_index{f[2], unique, split(f[columns_at], ','), disabled};
}

}  // namespace

// The reference points into this manifest and holds only while its table list is unchanged.
const manifest_table& manifest::table(const std::string& key) const {
  for (const auto& t : tables)
    if (t.key == key) return t;
  throw std::runtime_error("no table " + key + " in the manifest");
}

// The lines depend on order: columns, keys, indexes and rows are added to the table read last, so
// a table's own line has to come before them.
manifest read_manifest(const std::string& path) {
  manifest m;
  std::istringstream in(read_file(path));
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = split(line, '\t');
    const std::string& kind = f[0];
    if (kind == "table") {
      manifest_table t;
      t.key = f[1];
      // The row count is found by its prefix, wherever it stands in the line: "rows=14" gives 14.
      for (const auto& field : f)
        if (field.starts_with("rows=")) t.rows = std::stol(field.substr(5));
      m.tables.push_back(t);
    } else if (kind == "column") {
      m.tables.back().columns.push_back({f[2], f[3], f[4] == "notnull"});
    } else if (kind == "pk") {
      m.tables.back().primary_key = index_of(f, true, 3);
    } else if (kind == "unique") {
      m.tables.back().unique_keys.push_back(index_of(f, true, 3));
    } else if (kind == "index") {
      m.tables.back().indexes.push_back(index_of(f, f[3] == "unique", 4));
    } else if (kind == "row") {
      manifest_row row;
      // Values start at field 2 and keep their order, because compare_rows pairs them with the
      // columns by position.
      for (std::size_t i = 2; i < f.size(); ++i) row.push_back(unescape(f[i]));
      m.tables.back().row_values.push_back(row);
    } else if (kind == "statement") {
      // Unescaping lets a statement with line breaks fit on one manifest line.
      m.statements.push_back(*unescape(f[1]));
    }
  }
  return m;
}

// --- the database -----------------------------------------------------------

namespace {

// Owns one read-only connection, so a check can neither change the database nor create a missing
// one. Copying is ruled out because two owners would close the same handle twice.
struct database {
  sqlite3* db = nullptr;
  explicit database(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + path);
  }
  ~database() { sqlite3_close(db); }
  database(const database&) = delete;
  database& operator=(const database&) = delete;
};

std::string hex(const void* data, int n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // Unsigned bytes keep the shift from giving a negative index: 0xAF gives digits 10 and 15, "af".
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (int i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// Runs one statement and returns its rows as text, the form the manifest's values are compared in.
// The binds fill the question marks from left to right.
std::vector<std::vector<std::string>> rows_of(sqlite3* db, const std::string& sql,
                                              const std::vector<std::string>& binds = {}) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in " + sql);
  // SQLite counts parameters from 1, the vector from 0.
  for (std::size_t i = 0; i < binds.size(); ++i)
    sqlite3_bind_text(stmt, static_cast<int>(i + 1), binds[i].c_str(), -1, SQLITE_TRANSIENT);
  std::vector<std::vector<std::string>> rows;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_NULL: row.emplace_back("\\N"); break;
        case SQLITE_BLOB: row.push_back(hex(sqlite3_column_blob(stmt, c), sqlite3_column_bytes(stmt, c))); break;
        default:
          // Numbers come as the text SQLite makes of them. The length is passed along so that text
          // holding a zero byte is not cut there.
          row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)), sqlite3_column_bytes(stmt, c));
      }
    }
    rows.push_back(row);
  }
  sqlite3_finalize(stmt);
  return rows;
}

// Makes a name usable as an SQL identifier whatever it contains: a quote inside is doubled, so A"B
// becomes "A""B".
std::string quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// The column name the target gives a dump column: characters an Oracle
// name cannot hold become "_".
std::string target_column(const std::string& name) {
  std::string out;
  // Bytes from 0x80 up are kept, so a UTF-8 character of several bytes stays whole, while "FIRST
  // NAME" becomes "FIRST_NAME". The unsigned type is needed because isalnum is undefined for
  // negative values.
  for (unsigned char c : name)
    out += (std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80) ? char(c) : '_';
  return out;
}

// The types the target may give a dump column: the dump's own, or the one
// derived where the dump names none (text of classic dumps) or Oracle has
// no such column type in the target.
std::vector<std::string> accepted_types(const std::string& type) {
  std::vector<std::string> types{type};
  const auto open = type.find('(');
  if (open != std::string::npos) {
    const std::string base = type.substr(0, open);
    if (base == "CHAR" || base == "VARCHAR2" || base == "NCHAR" || base == "NVARCHAR2") {
      std::string size;
      // Stops at the first character that is not a digit, so "VARCHAR2(20 CHAR)" gives "20".
      for (std::size_t i = open + 1; i < type.size() && std::isdigit(static_cast<unsigned char>(type[i])); ++i)
        size += type[i];
      // Text is made NVARCHAR2, whose length counts UTF-16 units: a length
      // in characters (or not told) gets two units a character, up to 2000;
      // above 2000 characters, a CLOB.
      const int n = size.empty() ? 0 : std::stoi(size);
      // A size of 20 accepts NVARCHAR2(20) and NVARCHAR2(40); 1500 accepts 1500 and, capped, 2000;
      // 2001 accepts CLOB. The dump's own type stays accepted in each case.
      if (n > 2000) {
        types.push_back("CLOB");
      } else {
        types.push_back("NVARCHAR2(" + size + ")");
        types.push_back("NVARCHAR2(" + std::to_string(std::min(2 * n, 2000)) + ")");
      }
    }
  }
  const std::map<std::string, std::string> derived{{"LONG", "CLOB"},
                                                   {"XMLTYPE", "CLOB"},
                                                   {"NCLOB", "CLOB"},
                                                   {"NUMBER(*,0)", "NUMBER(38,0)"},
                                                   {"TIMESTAMP(6) WITH TIME ZONE", "TIMESTAMP(6)"}};
  // The whole type text has to match: TIMESTAMP(3) WITH TIME ZONE gets no second choice here.
  if (auto it = derived.find(type); it != derived.end()) types.push_back(it->second);
  return types;
}

bool is_real_type(const std::string& type) { return type.starts_with("FLOAT") || type.starts_with("BINARY_"); }

// Fractions of a second to nine digits, as the manifest writes them.
std::string nine_digit_fraction(std::string text) {
  const auto dot = text.find('.');
  // Only text shaped like "2024-01-02 03:04:05", 19 characters with "-" at 4 and ":" at 13, is
  // touched.
  if (text.size() < 19 || text[4] != '-' || text[13] != ':') return text;
  if (dot == std::string::npos) return text;
  std::string fraction = text.substr(dot + 1);
  // Pads or cuts: ".5" becomes ".500000000". A zone has to be taken off first, or its characters
  // would count as part of the fraction.
  fraction.resize(9, '0');
  return text.substr(0, dot + 1) + fraction;
}

// Decides whether a database value, as rows_of writes it, stands for the manifest's value. Reals
// and timestamps have rules of their own; anything else, NUMBER included, must match character for
// character.
bool same_value(const std::string& type, const std::optional<std::string>& expected, const std::string& got) {
  if (!expected) return got == "\\N";
  if (got == "\\N") return expected->empty();  // Oracle keeps no empty text
  if (is_real_type(type)) {
    const double a = std::stod(*expected), b = std::stod(got);
    // The tolerance is relative above 1 and absolute below: 1000 may differ by 0.001, 0.5 by
    // 0.000001.
    return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a));
  }
  if (type.starts_with("TIMESTAMP")) {
    // The manifest leaves a zone of +00:00 out and writes any other after
    // the local time; the target shows every zone.
    auto split_zone = [](std::string text) {
      std::string zone = "+00:00";
      // Looks for a tail of seven characters such as " +09:00": the blank is seventh from the end,
      // the sign sixth, the colon third.
      if (text.size() > 26 && text[text.size() - 7] == ' ' && text[text.size() - 3] == ':' &&
          (text[text.size() - 6] == '+' || text[text.size() - 6] == '-')) {
        // The zone is copied before the text is cut, since both steps count from the end. Text
        // without a zone keeps +00:00 and so equals a target value that spells it out.
        zone = text.substr(text.size() - 6);
        text.resize(text.size() - 7);
      }
      return std::pair{nine_digit_fraction(text), zone};
    };
    return split_zone(*expected) == split_zone(got);
  }
  return *expected == got;
}

void compare_columns(sqlite3* db, const manifest_table& t, bool with_types, std::vector<std::string>& diffs) {
  const auto columns = rows_of(db,
                               "select column_name, type_source, nullable from _tessaly_columns where table_name = ? "
                               "order by column_id",
                               {t.key});
  // Columns are paired by position, so with unequal counts one missing column would make those
  // behind it look wrong too; only the counts are reported.
  if (columns.size() != t.columns.size()) {
    diffs.push_back(t.key + ": " + std::to_string(columns.size()) + " columns, expected " +
                    std::to_string(t.columns.size()));
    return;
  }
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const manifest_column& want = t.columns[i];
    const auto types = accepted_types(want.type);
    // The manifest has the dump's name, so it is converted before it is compared; the message
    // shows the name as the dump has it.
    if (columns[i][0] != target_column(want.name))
      diffs.push_back(t.key + ": column " + columns[i][0] + ", expected " + want.name);
    if (with_types && std::find(types.begin(), types.end(), columns[i][1]) == types.end())
      diffs.push_back(t.key + "." + want.name + ": type " + columns[i][1] + ", expected " + want.type);
    if ((columns[i][2] == "N") != want.not_null)
      diffs.push_back(t.key + "." + want.name + ": nullable " + columns[i][2]);
  }
}

// A unique key and a unique index read alike: the model carries one kind
// of unique entry, and the writer makes a dump's unique index a unique key
// unless a key over its columns exists (then a unique index). Their names,
// columns in order and uniqueness are compared.
std::string index_text(const std::string& kind, const manifest_index& index) {
  const bool unique_entry = kind == "U" || (kind == "I" && index.unique);
  std::string text = (unique_entry ? std::string("unique") : kind) + " " + index.name +
                     (index.unique && !unique_entry ? " unique" : "") + " (";
  // Names read from the target pass through target_column as well, which leaves converted names
  // unchanged. Each column is followed by a comma on both sides: a unique key K over A and B reads
  // "unique K (A,B,)".
  for (const std::string& column : index.columns) text += target_column(column) + ",";
  return text + ")" + (index.disabled ? " disabled" : "");
}

// Writes both sides as lists of texts and compares the lists, so a difference in name, column
// order, uniqueness or status shows as a different text.
void compare_indexes(sqlite3* db, const manifest_table& t, std::vector<std::string>& diffs) {
  std::vector<std::string> want, got;
  if (t.primary_key) want.push_back(index_text("P", *t.primary_key));
  for (const auto& u : t.unique_keys) want.push_back(index_text("U", u));
  for (const auto& i : t.indexes) want.push_back(index_text("I", i));
  auto columns_of = [&](const std::string& index) {
    std::vector<std::string> names;
    for (const auto& r : rows_of(db,
                                 "select column_name from _tessaly_ind_columns where index_name = ? "
                                 "and table_name = ? order by column_position",
                                 {index, t.key}))
      names.push_back(r[0]);
    return names;
  };
  // A key's columns are its own (a disabled key has no index).
  auto key_columns = [&](const std::string& key) {
    std::vector<std::string> names;
    for (const auto& r : rows_of(db,
                                 "select column_name from _tessaly_cons_columns where constraint_name = ? "
                                 "and table_name = ? order by position",
                                 {key, t.key}))
      names.push_back(r[0]);
    return names;
  };
  for (const auto& r : rows_of(db,
                               "select constraint_name, constraint_type, status from "
                               "_tessaly_constraints where table_name = ? and constraint_type in ('P','U')",
                               {t.key}))
    got.push_back(index_text(r[1], manifest_index{r[0], true, key_columns(r[0]), r[2] == "DISABLED"}));
  // Indexes that back a constraint are left out, as their key is already listed above. The inner
  // "is not null" matters: with a null in its list, NOT IN is true for no row, and each index
  // would drop out of the comparison.
  for (const auto& r : rows_of(db,
                               "select index_name, uniqueness from _tessaly_indexes where table_name = ? "
                               "and index_name not in (select index_name from _tessaly_constraints "
                               "where index_name is not null)",
                               {t.key}))
    got.push_back(index_text("I", manifest_index{r[0], r[1] == "UNIQUE", columns_of(r[0])}));
  // Sorted because the order in which keys and indexes are listed carries no meaning; duplicates
  // still count.
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  if (want != got) {
    std::string text = t.key + ": keys and indexes differ; got:";
    for (const auto& g : got) text += " [" + g + "]";
    text += " expected:";
    for (const auto& w : want) text += " [" + w + "]";
    diffs.push_back(text);
  }
}

// Pairs rows by position, taking rowid order as the order of the dump.
void compare_rows(sqlite3* db, const manifest_table& t, std::vector<std::string>& diffs) {
  const auto rows = rows_of(db, "select * from " + quoted(t.key) + " order by rowid");
  if (static_cast<long>(rows.size()) != t.rows) {
    diffs.push_back(t.key + ": " + std::to_string(rows.size()) + " rows, expected " + std::to_string(t.rows));
    return;
  }
  // The total is checked against the manifest's count above; values are compared only for the rows
  // the manifest lists, which may be fewer. Each listed row needs a value for each column.
  for (std::size_t r = 0; r < t.row_values.size() && r < rows.size(); ++r) {
    for (std::size_t c = 0; c < t.columns.size() && c < rows[r].size(); ++c) {
      if (same_value(t.columns[c].type, t.row_values[r][c], rows[r][c])) continue;
      diffs.push_back(t.key + " row " + std::to_string(r + 1) + " " + t.columns[c].name + ": got '" + rows[r][c] +
                      "', expected '" + t.row_values[r][c].value_or("NULL") + "'");
    }
  }
}

}  // namespace

// An empty "only" selects all tables of the manifest. Tables that only the database holds are not
// reported.
std::vector<std::string> compare(const std::string& db_path, const manifest& m, const std::vector<std::string>& only,
                                 compare_options options) {
  database db(db_path);
  std::vector<std::string> diffs;
  const std::vector<std::string> present = tables_of(db_path);
  for (const manifest_table& t : m.tables) {
    if (!only.empty() && std::find(only.begin(), only.end(), t.key) == only.end()) continue;
    // The binary search relies on tables_of returning sorted names, and it tells upper from lower
    // case. A missing table gives one message, and its other checks are skipped.
    if (!std::binary_search(present.begin(), present.end(), t.key)) {
      diffs.push_back(t.key + ": missing");
      continue;
    }
    compare_columns(db.db, t, options.types, diffs);
    if (options.indexes) compare_indexes(db.db, t, diffs);
    if (options.rows) compare_rows(db.db, t, diffs);
  }
  return diffs;
}

std::vector<std::string> tables_of(const std::string& db_path) {
  database db(db_path);
  std::vector<std::string> names;
  // An underscore matches any one character in LIKE, so it is escaped; otherwise a user's table
  // such as SQLITES1 would be hidden along with SQLite's own tables.
  for (const auto& r : rows_of(db.db,
                               "select name from sqlite_master where type = 'table' and name not "
                               "like '\\_tessaly\\_%' escape '\\' and name not like 'sqlite\\_%' escape '\\'"))
    names.push_back(r[0]);
  // compare and row_count search this list with binary_search and need this order.
  std::sort(names.begin(), names.end());
  return names;
}

// Returns -1 for a table that does not exist, which sets it apart from an empty one with 0.
long row_count(const std::string& db_path, const std::string& table) {
  const auto names = tables_of(db_path);
  if (!std::binary_search(names.begin(), names.end(), table)) return -1;
  database db(db_path);
  return std::stol(rows_of(db.db, "select count(*) from " + quoted(table))[0][0]);
}

// Opens a new connection for each call, so it sees what a run that has ended left behind.
// Statements that write fail on the read-only connection.
std::vector<std::vector<std::string>> query(const std::string& db_path, const std::string& sql) {
  database db(db_path);
  return rows_of(db.db, sql);
}

}  // namespace e2e
