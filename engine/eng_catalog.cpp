#include "engine/eng_catalog.h"

#include "engine/eng_error.h"
#include "engine/eng_lexer.h"
#include "engine/eng_sqlite.h"
#include "engine/eng_text.h"

namespace engine {

namespace {

const char* const catalog_tables = R"(
CREATE TABLE _tessaly_meta(key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE _tessaly_objects(object_id INTEGER PRIMARY KEY, object_name TEXT NOT NULL UNIQUE,
  object_type TEXT NOT NULL);
CREATE TABLE _tessaly_columns(table_name TEXT NOT NULL, column_id INTEGER NOT NULL,
  column_name TEXT NOT NULL, type_source TEXT NOT NULL, data_type TEXT NOT NULL,
  data_length INTEGER, data_precision INTEGER, data_scale INTEGER, nullable TEXT NOT NULL,
  data_default TEXT, char_length INTEGER, char_used TEXT, PRIMARY KEY(table_name, column_id));
CREATE TABLE _tessaly_constraints(constraint_name TEXT PRIMARY KEY, constraint_type TEXT NOT NULL,
  table_name TEXT NOT NULL, r_constraint_name TEXT, delete_rule TEXT, index_name TEXT,
  generated TEXT NOT NULL DEFAULT 'USER NAME', status TEXT NOT NULL DEFAULT 'ENABLED');
CREATE TABLE _tessaly_cons_columns(constraint_name TEXT NOT NULL, table_name TEXT NOT NULL,
  column_name TEXT NOT NULL, position INTEGER);
CREATE TABLE _tessaly_indexes(index_name TEXT PRIMARY KEY, table_name TEXT NOT NULL,
  uniqueness TEXT NOT NULL, generated TEXT NOT NULL, sqlite_name TEXT NOT NULL);
CREATE TABLE _tessaly_ind_columns(index_name TEXT NOT NULL, table_name TEXT NOT NULL,
  column_name TEXT NOT NULL, column_position INTEGER NOT NULL);
CREATE TABLE _tessaly_views(view_name TEXT PRIMARY KEY, text TEXT NOT NULL);
CREATE TABLE _tessaly_sequences(sequence_name TEXT PRIMARY KEY, min_value TEXT, max_value TEXT,
  increment_by INTEGER NOT NULL, last_number INTEGER NOT NULL);
CREATE TABLE _tessaly_triggers(trigger_name TEXT PRIMARY KEY, table_name TEXT NOT NULL,
  column_name TEXT, sequence_name TEXT, text TEXT);
CREATE TABLE _tessaly_comments(table_name TEXT NOT NULL, column_name TEXT NOT NULL,
  comments TEXT, PRIMARY KEY(table_name, column_name));
)";

// Every look-up of the catalog by table, key or index name goes through an
// index: without them each new table scanned the entries of all the others,
// and a conversion cost grew with the square of its tables. Files made
// before these indexes get them when next opened.
const char* const catalog_indexes = R"(
CREATE INDEX IF NOT EXISTS _tessaly_constraints_table ON _tessaly_constraints(table_name);
CREATE INDEX IF NOT EXISTS _tessaly_constraints_ref ON _tessaly_constraints(r_constraint_name);
CREATE INDEX IF NOT EXISTS _tessaly_cons_columns_name ON _tessaly_cons_columns(constraint_name, position);
CREATE INDEX IF NOT EXISTS _tessaly_cons_columns_table ON _tessaly_cons_columns(table_name);
CREATE INDEX IF NOT EXISTS _tessaly_indexes_table ON _tessaly_indexes(table_name);
CREATE INDEX IF NOT EXISTS _tessaly_ind_columns_name ON _tessaly_ind_columns(index_name, column_position);
CREATE INDEX IF NOT EXISTS _tessaly_ind_columns_table ON _tessaly_ind_columns(table_name);
CREATE INDEX IF NOT EXISTS _tessaly_triggers_table ON _tessaly_triggers(table_name, column_name);
)";

const char* const dictionary_views = R"(
CREATE TEMP VIEW V$VERSION AS SELECT
  'Tessaly embedded engine, compatible with Oracle Database 11g Release 11.2.0.4.0 - SQLite '
  || sqlite_version() AS BANNER;
CREATE TEMP VIEW DUAL AS SELECT 'X' AS DUMMY;
CREATE TEMP VIEW USER_TABLES AS SELECT object_name AS TABLE_NAME, NULL AS TABLESPACE_NAME,
  NULL AS IOT_TYPE, 'N' AS TEMPORARY, 'NO' AS NESTED, 'VALID' AS STATUS
  FROM main._tessaly_objects WHERE object_type = 'TABLE';
CREATE TEMP VIEW USER_OBJECTS AS SELECT object_name AS OBJECT_NAME, object_id AS OBJECT_ID,
  object_type AS OBJECT_TYPE, 'VALID' AS STATUS FROM main._tessaly_objects
  UNION ALL SELECT index_name, NULL, 'INDEX', 'VALID' FROM main._tessaly_indexes;
CREATE TEMP VIEW USER_TAB_COLUMNS AS SELECT table_name AS TABLE_NAME, column_name AS COLUMN_NAME,
  data_type AS DATA_TYPE, data_length AS DATA_LENGTH, data_precision AS DATA_PRECISION,
  data_scale AS DATA_SCALE, nullable AS NULLABLE, column_id AS COLUMN_ID,
  data_default AS DATA_DEFAULT, char_length AS CHAR_LENGTH, char_used AS CHAR_USED
  FROM main._tessaly_columns;
CREATE TEMP VIEW USER_CONSTRAINTS AS SELECT
  (SELECT value FROM main._tessaly_meta WHERE key = 'owner') AS OWNER,
  constraint_name AS CONSTRAINT_NAME, constraint_type AS CONSTRAINT_TYPE,
  table_name AS TABLE_NAME, r_constraint_name AS R_CONSTRAINT_NAME, delete_rule AS DELETE_RULE,
  status AS STATUS, generated AS GENERATED, index_name AS INDEX_NAME
  FROM main._tessaly_constraints;
CREATE TEMP VIEW USER_CONS_COLUMNS AS SELECT
  (SELECT value FROM main._tessaly_meta WHERE key = 'owner') AS OWNER,
  constraint_name AS CONSTRAINT_NAME, table_name AS TABLE_NAME, column_name AS COLUMN_NAME,
  position AS POSITION FROM main._tessaly_cons_columns;
CREATE TEMP VIEW USER_INDEXES AS SELECT index_name AS INDEX_NAME, 'NORMAL' AS INDEX_TYPE,
  table_name AS TABLE_NAME, 'TABLE' AS TABLE_TYPE, uniqueness AS UNIQUENESS,
  generated AS GENERATED, 'VALID' AS STATUS FROM main._tessaly_indexes;
CREATE TEMP VIEW USER_IND_COLUMNS AS SELECT index_name AS INDEX_NAME, table_name AS TABLE_NAME,
  column_name AS COLUMN_NAME, column_position AS COLUMN_POSITION, 'ASC' AS DESCEND
  FROM main._tessaly_ind_columns;
CREATE TEMP VIEW USER_VIEWS AS SELECT view_name AS VIEW_NAME, length(text) AS TEXT_LENGTH,
  text AS TEXT FROM main._tessaly_views;
CREATE TEMP VIEW USER_SEQUENCES AS SELECT sequence_name AS SEQUENCE_NAME, min_value AS MIN_VALUE,
  max_value AS MAX_VALUE, increment_by AS INCREMENT_BY, last_number AS LAST_NUMBER
  FROM main._tessaly_sequences;
CREATE TEMP VIEW USER_TRIGGERS AS SELECT trigger_name AS TRIGGER_NAME, table_name AS TABLE_NAME,
  'ENABLED' AS STATUS FROM main._tessaly_triggers;
CREATE TEMP VIEW USER_TAB_COMMENTS AS SELECT table_name AS TABLE_NAME, comments AS COMMENTS
  FROM main._tessaly_comments WHERE column_name = '';
CREATE TEMP VIEW USER_COL_COMMENTS AS SELECT table_name AS TABLE_NAME, column_name AS COLUMN_NAME,
  comments AS COMMENTS FROM main._tessaly_comments WHERE column_name <> '';
)";

}  // namespace

catalog::kept_use catalog::keep(std::string_view sql) {
  auto it = statements_.find(std::string(sql));
  if (it == statements_.end()) it = statements_.emplace(std::string(sql), sqlite_stmt(db_, sql, true)).first;
  if (sqlite3_stmt_busy(it->second.get())) return kept_use(sqlite_stmt(db_, sql));
  return kept_use(it->second);
}

void catalog::run(std::string_view sql, std::initializer_list<std::string_view> texts) {
  kept_use s = keep(sql);
  int i = 1;
  for (std::string_view t : texts) s.bind(i++, t);
  s.step();
}

bool catalog::is_dictionary_view(const std::string& name) {
  static const char* const views[] = {"V$VERSION",         "DUAL",
                                      "USER_TABLES",       "USER_OBJECTS",
                                      "USER_TAB_COLUMNS",  "USER_CONSTRAINTS",
                                      "USER_CONS_COLUMNS", "USER_INDEXES",
                                      "USER_IND_COLUMNS",  "USER_VIEWS",
                                      "USER_SEQUENCES",    "USER_TRIGGERS",
                                      "USER_TAB_COMMENTS", "USER_COL_COMMENTS"};
  for (const char* v : views)
    if (name == v) return true;
  return false;
}

namespace {

bool column_takes(const std::vector<column_info>& columns, std::string_view name) {
  for (const column_info& c : columns)
    if (iequals_ascii(c.name, name)) return true;
  return false;
}

constexpr std::string_view sqlite_row_names[] = {"rowid", "_rowid_", "oid"};
constexpr std::string_view extra_row_column = "_TESSALY_ROW";

}  // namespace

std::string row_handle_for(const std::vector<column_info>& columns) {
  for (std::string_view name : sqlite_row_names)
    if (!column_takes(columns, name)) return std::string(name);
  std::string name(extra_row_column);
  for (int n = 1; column_takes(columns, name); ++n) name = std::string(extra_row_column) + std::to_string(n);
  return name;
}

bool is_extra_row_column(const std::string& handle) {
  for (std::string_view name : sqlite_row_names)
    if (handle == name) return false;
  return !handle.empty();
}

int table_info::find_column(const std::string& name) const {
  if (positions_.size() == columns.size() && !positions_.empty()) {
    auto it = positions_.find(name);
    return it == positions_.end() ? -1 : it->second;
  }
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].name == name) return static_cast<int>(i);
  return -1;
}

void table_info::index_columns() {
  positions_.clear();
  for (std::size_t i = 0; i < columns.size(); ++i) positions_.emplace(columns[i].name, static_cast<int>(i));
}

void catalog::install() {
  sqlite_stmt probe(db_, "SELECT 1 FROM sqlite_schema WHERE name = '_tessaly_meta'");
  const bool installed = probe.step();
  probe = sqlite_stmt();
  int rc = installed ? SQLITE_OK : sqlite3_exec(db_, catalog_tables, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, catalog_indexes, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw_sqlite(db_, rc);
}

void catalog::create_dictionary_views() {
  int rc = sqlite3_exec(db_, dictionary_views, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw_sqlite(db_, rc);
}

std::string catalog::owner() {
  kept_use s = keep("SELECT value FROM _tessaly_meta WHERE key = 'owner'");
  return s.step() ? s.text(0) : std::string{};
}

void catalog::set_owner(const std::string& user) {
  run("INSERT OR REPLACE INTO _tessaly_meta(key, value) VALUES('owner', ?)", {user});
}

std::optional<std::string> catalog::object_kind(const std::string& name) {
  kept_use s = keep("SELECT object_type FROM _tessaly_objects WHERE object_name = ?");
  s.bind(1, name);
  if (!s.step()) return std::nullopt;
  return s.text(0);
}

bool catalog::sqlite_name_taken(const std::string& name) {
  if (iequals_ascii(std::string_view(name).substr(0, catalog_prefix.size()), catalog_prefix)) return true;
  // Asked of SQLite's own schema hashes, main and temp, as SQLite compares
  // names (ASCII case ignored): a scan of sqlite_schema would cost as much
  // as the file has objects. Trigger names are apart from these in SQLite.
  if (sqlite3_table_column_metadata(db_, nullptr, name.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) ==
      SQLITE_OK)
    return true;
  kept_use s = keep("SELECT 1 FROM pragma_index_info(?1)");
  s.bind(1, name);
  return s.step();
}

std::shared_ptr<const table_info> catalog::find_table(const std::string& name) {
  auto it = tables_.find(name);
  if (it != tables_.end()) return it->second;
  auto kind = object_kind(name);
  if (!kind || (*kind != "TABLE" && *kind != "VIEW")) return nullptr;
  auto t = std::make_shared<const table_info>(load_table(name));
  tables_.emplace(name, t);
  return t;
}

std::shared_ptr<const table_info> catalog::require_table(const std::string& name) {
  auto t = find_table(name);
  if (!t) throw ora_error(942);
  return t;
}

table_info catalog::load_table(const std::string& name) {
  table_info t;
  t.name = name;
  kept_use o = keep("SELECT object_id, object_type FROM _tessaly_objects WHERE object_name = ?");
  o.bind(1, name);
  if (o.step()) t.object_id = o.integer(0), t.is_view = o.text(1) == "VIEW";
  kept_use s = keep(
      "SELECT column_name, type_source, nullable, data_default FROM _tessaly_columns "
      "WHERE table_name = ? ORDER BY column_id");
  s.bind(1, name);
  while (s.step()) {
    column_info c;
    c.name = s.text(0);
    token_reader in(tokenize(s.text(1)));
    c.type = parse_type(in);
    c.nullable = s.text(2) != "N";
    c.default_text = s.text(3);
    t.autofill.push_back(autofill_sequence(name, c.name).value_or(""));
    t.columns.push_back(std::move(c));
  }
  t.index_columns();
  if (!t.is_view) {
    t.row_handle = row_handle_for(t.columns);
    // A table made before the engine added that column has no name for its
    // rowid: its rows can be read, not addressed one by one.
    if (is_extra_row_column(t.row_handle) &&
        sqlite3_table_column_metadata(db_, "main", name.c_str(), t.row_handle.c_str(), nullptr, nullptr, nullptr,
                                      nullptr, nullptr) != SQLITE_OK)
      t.row_handle.clear();
  }
  return t;
}

std::int64_t catalog::add_object(const std::string& name, const std::string& kind) {
  run("INSERT INTO _tessaly_objects(object_name, object_type) VALUES(?, ?)", {name, kind});
  return sqlite3_last_insert_rowid(db_);
}

void catalog::remove_object(const std::string& name) {
  run("DELETE FROM _tessaly_objects WHERE object_name = ?", {name});
  run("DELETE FROM _tessaly_views WHERE view_name = ?", {name});
  run("DELETE FROM _tessaly_sequences WHERE sequence_name = ?", {name});
  tables_.erase(name);
}

void catalog::add_column(const std::string& table, int position, const column_info& c) {
  kept_use s = keep(
      "INSERT INTO _tessaly_columns(table_name, column_id, column_name, type_source, data_type,"
      " data_length, data_precision, data_scale, nullable, data_default, char_length, char_used)"
      " VALUES(?,?,?,?,?,?,?,?,?,?,?,?)");
  s.bind(1, table).bind(2, std::int64_t{position}).bind(3, c.name).bind(4, type_source(c.type));
  s.bind(5, dictionary_type(c.type)).bind(6, std::int64_t{dictionary_length(c.type)});
  bool numeric = c.type.kind == ora_kind::number || c.type.kind == ora_kind::float_;
  if (numeric && c.type.precision >= 0) s.bind(7, std::int64_t{c.type.precision});
  if (c.type.kind == ora_kind::number && c.type.scale != -1 && c.type.precision >= 0)
    s.bind(8, std::int64_t{c.type.scale});
  if (c.type.kind == ora_kind::timestamp) s.bind(8, std::int64_t{c.type.fraction});
  s.bind(9, c.nullable ? "Y" : "N");
  if (!c.default_text.empty()) s.bind(10, c.default_text);
  s.bind(11, std::int64_t{dictionary_char_length(c.type)});
  if (c.type.is_character()) s.bind(12, c.type.char_semantics ? "C" : "B");
  s.step();
  tables_.erase(table);
}

void catalog::update_column(const std::string& table, const column_info& c) {
  kept_use s = keep(
      "UPDATE _tessaly_columns SET type_source = ?, data_type = ?, data_length = ?, nullable = ?,"
      " data_default = ?, char_length = ? WHERE table_name = ? AND column_name = ?");
  s.bind(1, type_source(c.type)).bind(2, dictionary_type(c.type));
  s.bind(3, std::int64_t{dictionary_length(c.type)}).bind(4, c.nullable ? "Y" : "N");
  if (!c.default_text.empty()) s.bind(5, c.default_text);
  s.bind(6, std::int64_t{dictionary_char_length(c.type)}).bind(7, table).bind(8, c.name);
  s.step();
  tables_.erase(table);
}

void catalog::remove_table_entries(const std::string& table) {
  // Foreign keys of other tables that point at this table's keys go too
  // (CASCADE CONSTRAINTS).
  run("DELETE FROM _tessaly_cons_columns WHERE constraint_name IN (SELECT constraint_name FROM "
      "_tessaly_constraints WHERE r_constraint_name IN (SELECT constraint_name FROM "
      "_tessaly_constraints WHERE table_name = ?1))",
      {table});
  run("DELETE FROM _tessaly_constraints WHERE r_constraint_name IN (SELECT constraint_name FROM "
      "_tessaly_constraints WHERE table_name = ?1)",
      {table});
  for (const char* sql :
       {"DELETE FROM _tessaly_columns WHERE table_name = ?1", "DELETE FROM _tessaly_constraints WHERE table_name = ?1",
        "DELETE FROM _tessaly_cons_columns WHERE table_name = ?1", "DELETE FROM _tessaly_indexes WHERE table_name = ?1",
        "DELETE FROM _tessaly_ind_columns WHERE table_name = ?1", "DELETE FROM _tessaly_comments WHERE table_name = ?1",
        "DELETE FROM _tessaly_triggers WHERE table_name = ?1"})
    run(sql, {table});
  tables_.erase(table);
}

std::vector<key_info> catalog::load_keys(const char* sql, const std::string& key) {
  std::vector<key_info> out;
  kept_use s = keep(sql);
  s.bind(1, key);
  while (s.step()) {
    if (out.empty() || out.back().name != s.text(0)) {
      key_info k;
      k.name = s.text(0);
      k.table = s.text(1);
      k.type = s.text(2);
      k.index_name = s.text(3);
      out.push_back(std::move(k));
    }
    out.back().columns.push_back(s.text(4));
  }
  return out;
}

namespace {
const char* const constraints_sql =
    "SELECT c.constraint_name, c.table_name, c.constraint_type, ifnull(c.index_name, ''),"
    " k.column_name FROM _tessaly_constraints c JOIN _tessaly_cons_columns k"
    " ON k.constraint_name = c.constraint_name WHERE c.%s = ?1"
    " ORDER BY c.constraint_name, k.position";
const char* const indexes_sql =
    "SELECT i.index_name, i.table_name, i.uniqueness, i.sqlite_name, k.column_name"
    " FROM _tessaly_indexes i JOIN _tessaly_ind_columns k ON k.index_name = i.index_name"
    " WHERE i.%s = ?1 ORDER BY i.index_name, k.column_position";

std::string with_key(const char* sql, const char* column) {
  std::string out(sql);
  out.replace(out.find("%s"), 2, column);
  return out;
}
}  // namespace

std::optional<key_info> catalog::find_constraint(const std::string& name) {
  auto keys = load_keys(with_key(constraints_sql, "constraint_name").c_str(), name);
  if (keys.empty()) return std::nullopt;
  return keys.front();
}

std::optional<key_info> catalog::find_index(const std::string& name) {
  auto keys = load_keys(with_key(indexes_sql, "index_name").c_str(), name);
  if (keys.empty()) return std::nullopt;
  return keys.front();
}

std::vector<key_info> catalog::constraints_of(const std::string& table) {
  return load_keys(with_key(constraints_sql, "table_name").c_str(), table);
}

std::vector<key_info> catalog::indexes_of(const std::string& table) {
  return load_keys(with_key(indexes_sql, "table_name").c_str(), table);
}

void catalog::add_constraint(const key_info& k, bool generated) {
  run("INSERT INTO _tessaly_constraints(constraint_name, constraint_type, table_name,"
      " index_name, generated, status) VALUES(?, ?, ?, nullif(?, ''), ?, ?)",
      {k.name, k.type, k.table, k.index_name, generated ? "GENERATED NAME" : "USER NAME",
       k.enabled ? "ENABLED" : "DISABLED"});
  int position = 1;
  for (const std::string& c : k.columns)
    run("INSERT INTO _tessaly_cons_columns VALUES(?, ?, ?, ?)", {k.name, k.table, c, std::to_string(position++)});
}

void catalog::add_index(const key_info& k, bool generated) {
  run("INSERT INTO _tessaly_indexes VALUES(?, ?, ?, ?, ?)",
      {k.name, k.table, k.type, generated ? "Y" : "N", k.index_name});
  int position = 1;
  for (const std::string& c : k.columns)
    run("INSERT INTO _tessaly_ind_columns VALUES(?, ?, ?, ?)", {k.name, k.table, c, std::to_string(position++)});
}

void catalog::add_view(const std::string& name, const std::string& text) {
  run("INSERT OR REPLACE INTO _tessaly_views VALUES(?, ?)", {name, text});
}

void catalog::set_comment(const std::string& table, const std::string& column, const std::string& text) {
  run("INSERT OR REPLACE INTO _tessaly_comments VALUES(?, ?, ?)", {table, column, text});
}

void catalog::add_sequence(const std::string& name, std::int64_t start, std::int64_t increment,
                           const std::string& min_value, const std::string& max_value) {
  kept_use s = keep("INSERT INTO _tessaly_sequences VALUES(?, ?, ?, ?, ?)");
  s.bind(1, name).bind(2, min_value).bind(3, max_value).bind(4, increment).bind(5, start - increment);
  s.step();
}

std::int64_t catalog::next_sequence_value(const std::string& name) {
  kept_use s = keep(
      "UPDATE _tessaly_sequences SET last_number = last_number + increment_by"
      " WHERE sequence_name = ? RETURNING last_number");
  s.bind(1, name);
  if (!s.step()) throw ora_error(2289);
  std::int64_t v = s.integer(0);
  while (s.step()) {
  }
  return v;
}

void catalog::add_trigger(const std::string& name, const std::string& table, const std::string& column,
                          const std::string& sequence, const std::string& text) {
  run("INSERT OR REPLACE INTO _tessaly_triggers VALUES(?, ?, ?, ?, ?)", {name, table, column, sequence, text});
}

std::optional<std::string> catalog::autofill_sequence(const std::string& table, const std::string& column) {
  kept_use s = keep("SELECT sequence_name FROM _tessaly_triggers WHERE table_name = ? AND column_name = ?");
  s.bind(1, table).bind(2, column);
  if (!s.step()) return std::nullopt;
  return s.text(0);
}

}  // namespace engine
