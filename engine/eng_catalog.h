#pragma once
// The engine's catalog: the tables in the database file that hold what SQLite
// does not know of an Oracle schema (the owner, every object's name and kind,
// each column's Oracle type, nullability and default text, constraints,
// indexes, views, sequences, comments), and the Oracle dictionary views that
// the writer reads (USER_TABLES, USER_TAB_COLUMNS, ...), made per connection
// as temporary SQLite views over those tables. The catalog object caches the
// description of tables it has read; any DDL calls `invalidate`.
// Owned by the session; used on the session's thread only.

#include "engine/eng_sqlite.h"
#include "engine/eng_types.h"

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

struct column_info {
  std::string name;
  ora_type type;
  bool nullable = true;
  std::string default_text;  // the DEFAULT clause as written, or empty
};

struct table_info {
  std::string name;
  std::int64_t object_id = 0;
  bool is_view = false;
  std::vector<column_info> columns;
  // Per column: the sequence an auto-increment trigger fills it from, or "".
  std::vector<std::string> autofill;
  // The name through which SQLite's rowid of a table is reached
  // (row_handle_for); empty when no name reaches it.
  std::string row_handle;

  // Position of the column named exactly `name`, or -1.
  int find_column(const std::string& name) const;
  // Fills the name index that find_column uses for a table of many columns.
  void index_columns();

 private:
  std::unordered_map<std::string, int> positions_;
};

struct key_info {  // a constraint (P, U, R, C) or an index
  std::string name;
  std::string table;
  std::string type;  // constraint: P U R C; index: UNIQUE / NONUNIQUE
  std::vector<std::string> columns;
  std::string index_name;  // constraint: its index; index: its SQLite name
  bool enabled = true;     // constraint: DISABLED in the catalog when false
};

// Prefix of the engine's own tables; no Oracle object may take it.
inline constexpr std::string_view catalog_prefix = "_TESSALY";

// SQLite lets a column named rowid, _rowid_ or oid (in any case) hide the
// rowid behind that name, so a table's rows are addressed through the first
// of the three that no column takes. A table whose columns take all three
// gets one column more when it is made: an INTEGER PRIMARY KEY (the rowid
// itself) under the first of _TESSALY_ROW, _TESSALY_ROW1, ... that no column
// takes. That column is no Oracle column: the dictionary does not list it
// and SELECT * leaves it out.
std::string row_handle_for(const std::vector<column_info>& columns);
// True when `handle` is such an extra column, not one of SQLite's names.
bool is_extra_row_column(const std::string& handle);

class catalog {
 public:
  explicit catalog(sqlite3* db) : db_(db) {}
  catalog(const catalog&) = delete;
  catalog& operator=(const catalog&) = delete;

  // Creates the catalog tables in a new file (inside the caller's transaction).
  void install();
  // The dictionary views of this connection.
  void create_dictionary_views();

  std::string owner();
  void set_owner(const std::string& user);

  // True for the names of the dictionary views (USER_TABLES, V$VERSION...).
  static bool is_dictionary_view(const std::string& name);

  // TABLE, VIEW or SEQUENCE for a name of the table namespace, or nothing.
  std::optional<std::string> object_kind(const std::string& name);
  // True when SQLite already has a table, view or index of this name in any
  // case (SQLite compares names ignoring case), or the name is the engine's.
  bool sqlite_name_taken(const std::string& name);

  // A table's description; callers hold it while the catalog changes (the
  // cache lets go of a changed table, the holder keeps its copy).
  std::shared_ptr<const table_info> find_table(const std::string& name);
  std::shared_ptr<const table_info> require_table(const std::string& name);  // else ORA-00942
  void invalidate() { tables_.clear(); }

  std::int64_t add_object(const std::string& name, const std::string& kind);
  void remove_object(const std::string& name);
  void add_column(const std::string& table, int position, const column_info& column);
  void update_column(const std::string& table, const column_info& column);
  // Removes the table's columns, constraints (and the foreign keys that point
  // at them), indexes, comments and triggers.
  void remove_table_entries(const std::string& table);

  std::optional<key_info> find_constraint(const std::string& name);
  std::optional<key_info> find_index(const std::string& name);
  std::vector<key_info> constraints_of(const std::string& table);
  std::vector<key_info> indexes_of(const std::string& table);
  void add_constraint(const key_info& constraint, bool generated = false);
  void add_index(const key_info& index, bool generated);

  void add_view(const std::string& name, const std::string& text);
  void set_comment(const std::string& table, const std::string& column, const std::string& text);
  void add_sequence(const std::string& name, std::int64_t start, std::int64_t increment, const std::string& min_value,
                    const std::string& max_value);
  std::int64_t next_sequence_value(const std::string& name);  // else ORA-02289
  void add_trigger(const std::string& name, const std::string& table, const std::string& column,
                   const std::string& sequence, const std::string& text);
  // The sequence that fills `column` of `table` when it is NULL, if any.
  std::optional<std::string> autofill_sequence(const std::string& table, const std::string& column);

  sqlite3* db() const { return db_; }

 private:
  table_info load_table(const std::string& name);
  std::vector<key_info> load_keys(const char* sql, const std::string& key);

  // One use of a statement the catalog keeps prepared (SQLite prepares it
  // again by itself when the schema changed); reset when the use ends. A
  // statement already in use (a look-up inside another) is prepared afresh.
  class kept_use {
   public:
    explicit kept_use(sqlite_stmt& kept) : s_(&kept) {}
    explicit kept_use(sqlite_stmt&& fresh) : own_(std::move(fresh)), s_(&own_) {}
    ~kept_use() {
      if (s_ != &own_) s_->reset();
    }
    kept_use(const kept_use&) = delete;
    kept_use& operator=(const kept_use&) = delete;
    kept_use& bind(int index, std::string_view text) {
      s_->bind(index, text);
      return *this;
    }
    kept_use& bind(int index, std::int64_t value) {
      s_->bind(index, value);
      return *this;
    }
    bool step() { return s_->step(); }
    std::string text(int column) const { return s_->text(column); }
    std::int64_t integer(int column) const { return s_->integer(column); }
    bool is_null(int column) const { return s_->is_null(column); }
    sqlite3_stmt* get() const { return s_->get(); }

   private:
    sqlite_stmt own_;
    sqlite_stmt* s_;
  };
  kept_use keep(std::string_view sql);
  void run(std::string_view sql, std::initializer_list<std::string_view> texts);

  sqlite3* db_;
  std::map<std::string, std::shared_ptr<const table_info>> tables_;
  std::unordered_map<std::string, sqlite_stmt> statements_;
};

}  // namespace engine
