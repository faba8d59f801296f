// ora_indexes_initializer: the primary key, unique keys and indexes of a new
// table.
#include "ORA/ora_create.h"
#include "ORA/ora_db.h"
#include "ORA/ora_excep.h"
#include "ORA/ora_report.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"

namespace {

constexpr int largest_sized_type = 2000;

// A long text or byte-data column, which no index may hold.
bool is_unindexable(const t_ftd& column) {
  const bool large = column.size == 0 || column.size > largest_sized_type;
  return large && (column.vartype == VT_BSTR || column.vartype == VT_BLOB || column.vartype == VT_BLOB_OBJECT ||
                   column.vartype == VT_ARRAY_UI1);
}

// How a report names an index; a key the dump holds without a name is
// named by its kind.
std::string describe(const udb_index& index) {
  if (!index.name.empty()) return "Index \"" + tk_ucs2_to_utf8(index.name) + "\"";
  return index.primary ? "The primary key" : "A unique key";
}

}  // namespace

ora_indexes_initializer::ora_indexes_initializer(const std::u16string& table_name, const udb_schema& columns,
                                                 const udb_indexes& source, const t_names_map& renames,
                                                 ora_in_validator& validator, bool any_length)
    : table(table_name), columns_(columns), renames_(renames), any_length_(any_length) {
  validator.load(source);
  for (const auto& index : source) {
    std::vector<std::u16string> mapped;
    if (!map_columns(index, mapped)) continue;
    // A key the dump holds without a name (Oracle named it itself) gets one
    // after its table; nothing of the dump is renamed, so nothing is said.
    const std::u16string accepted = index.name.empty() ? validator.take_name((index.primary ? u"PK_" : u"UK_") + table)
                                                       : validator.take_reported_name(index.name, u"Index", table);
    if (accepted != index.name) tk_trace(2, "Store generated index name '{}'", accepted);
    indexes.emplace_back(accepted, index.unique, index.primary, mapped);
    indexes.back().enabled = index.enabled;
    if (index.primary) primary_position = static_cast<int>(indexes.size()) - 1;
  }
}

bool ora_indexes_initializer::map_columns(const udb_index& source, std::vector<std::u16string>& mapped) const {
  for (const auto& column : source.columns) {
    const int position = columns_.get_field_idx(renames_.get_mapped_name(column, true));
    if (position < 0) {
      // A column the table does not have would reach SQL as the dump's own
      // text; the index is left out and the others still follow.
      tk_trace(2, "Index '{}': field '{}' is not a column of the table - skip the index", source.name, column);
      ora_report_loss(describe(source) + " of table \"" + tk_ucs2_to_utf8(table) + "\" is not created: its column \"" +
                          tk_ucs2_to_utf8(column) + "\" is not a column of the table",
                      table);
      return false;
    }
    const t_ftd& target = *columns_[position];
    // A LOB or LONG of the dump (size 0) had no key in Oracle either.
    if (is_unindexable(target) && (!any_length_ || target.size == 0)) {
      tk_trace(2, "Field '{}' cannot be part of index", target.name);
      ora_report_loss(describe(source) + " of table \"" + tk_ucs2_to_utf8(table) + "\" is not created: its column \"" +
                          tk_ucs2_to_utf8(target.name) + "\" is too long to be indexed",
                      table);
      return false;
    }
    mapped.push_back(target.name);
  }
  return true;
}

std::u16string ora_indexes_initializer::statement_of(const udb_index& index, bool as_index) const {
  std::u16string sql;
  if (index.primary && !as_index)
    sql = u"ALTER TABLE " + ora_quoted(table) + u" ADD CONSTRAINT " + ora_quoted(index.name) + u" PRIMARY KEY (";
  else if (index.unique && !as_index)
    sql = u"ALTER TABLE " + ora_quoted(table) + u" ADD CONSTRAINT " + ora_quoted(index.name) + u" UNIQUE (";
  else
    sql = std::u16string(index.unique && index.enabled ? u"CREATE UNIQUE INDEX " : u"CREATE INDEX ") +
          ora_quoted(index.name) + u" ON " + ora_quoted(table) + u" (";
  for (std::size_t i = 0; i < index.columns.size(); ++i) {
    if (i > 0) sql += u", ";
    sql += ora_quoted(index.columns[i]);
  }
  // A key the dump holds disabled keeps that state: the dump's rows may
  // break it, and all of them arrive.
  const bool key = (index.primary || index.unique) && !as_index;
  return sql + (key && !index.enabled ? u") DISABLE" : u")");
}

std::vector<std::size_t> ora_indexes_initializer::sending_order() const {
  // The primary key first: a unique index over its columns in another order
  // is then known to be an index, not a second key.
  std::vector<std::size_t> order;
  if (primary_position >= 0) order.push_back(static_cast<std::size_t>(primary_position));
  for (std::size_t i = 0; i < indexes.size(); ++i)
    if (static_cast<int>(i) != primary_position) order.push_back(i);
  return order;
}

void ora_indexes_initializer::build_indexes(ora_database& database) {
  std::vector<const udb_index*> keys;  // the keys created so far
  for (std::size_t position : sending_order()) {
    const udb_index& index = indexes[position];
    if (index.columns.empty()) {
      tk_trace(1, "Skip index '{}' as it is built on empty fields list", index.name);
      continue;
    }
    // The key's own index, under another name: the key made it already.
    if (!index.primary && primary_position >= 0 && index.columns == indexes[primary_position].columns) {
      tk_trace(2, "Skip index '{}', it is equal to PK", index.name);
      continue;
    }
    // Oracle takes one key per set of columns; a unique index over the same
    // set in another order is an index of its own.
    bool as_index = false;
    if (index.unique && !index.primary)
      for (const udb_index* key : keys)
        if (key->consists_of_fields(index.columns) && key->columns != index.columns) as_index = true;
    const std::u16string sql = statement_of(index, as_index);
    tk_trace(3, "Run SQL query: {}\n", sql);
    try {
      database.query(sql);
      if ((index.primary || index.unique) && !as_index) keys.push_back(&index);
    } catch (const ora_exception& e) {
      tk_trace(2, "Got error: {:08X}", e.oracle_error() & 0xFFFF);
      if (e.oracle_error() != 1408 && e.oracle_error() != 2261) throw;
      // The target holds one like it already: what the dump holds does not
      // arrive as it is, and the user hears of it.
      ora_report_loss(describe(index) + " of table \"" + tk_ucs2_to_utf8(table) +
                          "\" is not created: the target answers " + e.message,
                      table);
    }
  }
}
