// ora_table: appending one row (the INSERT with its literals, the NOT NULL
// change a NULL may need, the LOB values) and updating one.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ORA/ora_colkind.h"
#include "ORA/ora_db.h"
#include "ORA/ora_literal.h"
#include "ORA/ora_report.h"
#include "ORA/ora_tab.h"
#include "ORA/ora_util.h"
#include "ORA/ora_value.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "UDB/udb_db.h"
#include "UDB/udb_rule.h"

namespace {

constexpr const char* structure_message = "The structure of data source does not conform to the destination table.";

// A field the reader left without a value (VT_EMPTY) is NULL as much as
// one marked NULL.
bool has_no_value(const udb_field* field) { return !field || field->is_null() || field->is_empty(); }

}  // namespace

ora_field_finder::ora_field_finder(const udb_record& record) : validator_(record) {
  names_.reserve(record.size());
  for (const auto& field : record) {
    names_.push_back(validator_.take_name(field ? field->name : u""));
    positions_.emplace(names_.back(), static_cast<int>(names_.size() - 1));
  }
}

int ora_field_finder::get_field_idx(const std::u16string& name) const {
  auto it = positions_.find(name);
  return it == positions_.end() ? -1 : it->second;
}

// Only CLOB, NCLOB and BLOB columns take their values through a locator:
// a VARCHAR2(4000), a LONG or an XMLTYPE takes a literal.
bool ora_table::is_lob_column(const t_ftd& column) { return is_locator_kind(ora_kind_of(column.native_type)); }

void ora_table::append_record(const udb_record& record) { slow_append(record); }

bool ora_table::same_layout(const udb_record& record) const {
  if (layout_names_.size() != record.size()) return false;
  // Checked for every row: byte comparison, not char16_t by char16_t, and
  // no empty string made for a missing field.
  for (std::size_t f = 0; f < record.size(); ++f) {
    const std::u16string& kept = layout_names_[f];
    const udb_field* field = record[f].get();
    const std::size_t size = field ? field->name.size() : 0;
    if (kept.size() != size) return false;
    if (size != 0 && std::memcmp(kept.data(), field->name.data(), size * sizeof(char16_t)) != 0) return false;
  }
  return true;
}

// The fields of every record of one table come in the same order: the
// match of columns and fields is made once and kept while it holds.
void ora_table::map_layout(const udb_record& record) {
  if (same_layout(record)) return;
  layout_names_.clear();
  for (const auto& field : record) layout_names_.push_back(field ? field->name : u"");
  layout_pairs_.clear();
  bound_shapes_.clear();
  column_kinds_.clear();
  for (const auto& column : schema) column_kinds_.push_back(insert_kind_of(*column));
  const ora_field_finder finder(record);
  if (schema.size() <= record.size()) {
    for (std::size_t c = 0; c < schema.size(); ++c) {
      const int field = finder.get_field_idx(schema[c]->name);
      if (field < 0) {
        tk_trace(1, "Field {} not found in appending record", schema[c]->name);
        layout_names_.clear();
        throw tk_exception(structure_message, tk_level::recoverable);
      }
      layout_pairs_.emplace_back(static_cast<int>(c), field);
    }
  } else {
    for (std::size_t f = 0; f < record.size(); ++f) {
      const int column = schema.get_field_idx(finder.mapped_name(static_cast<int>(f)));
      if (column < 0) {
        tk_trace(1, "Field {} not found", finder.mapped_name(static_cast<int>(f)));
        layout_names_.clear();
        throw tk_exception(structure_message, tk_level::recoverable);
      }
      layout_pairs_.emplace_back(column, static_cast<int>(f));
    }
  }
  // The LOB columns the INSERT carries, in schema order.
  lob_pairs_.clear();
  for (const auto& pair : layout_pairs_)
    if (is_locator_kind(column_kinds_[pair.first])) lob_pairs_.push_back(pair);
  std::sort(lob_pairs_.begin(), lob_pairs_.end());
}

// The embedded engine keys a CLOB (a long text of the dump): a key's CLOB
// value goes into the INSERT itself, so that a repeated key refuses the row
// before it is stored, not the LOB write after it.
ora_column_kind ora_table::insert_kind_of(const t_ftd& column) const {
  const ora_column_kind kind = ora_kind_of(column.native_type);
  if (!bind_values_ || kind != ora_column_kind::clob) return kind;
  for (const auto& index : indexes) {
    if (!index.unique && !index.primary) continue;
    if (std::find(index.columns.begin(), index.columns.end(), column.name) != index.columns.end())
      return ora_column_kind::plain;
  }
  return kind;
}

void ora_table::slow_append(const udb_record& record) {
  tk_trace(1, "ora_table::slow_append");
  cell_losses.clear();
  map_layout(record);
  // A traced run writes every value into the statement text, as it logs it.
  const std::u16string* row_id = nullptr;
  if (bind_values_ && !tk_log_wants(3)) row_id = insert_bound(record);
  if (!row_id) row_id = &insert_literal(record);
  std::vector<ora_lob_column> lobs;
  for (const auto& [column, field_at] : lob_pairs_) {
    // A NULL value went in as NULL: it has no locator to write to.
    if (has_no_value(record[field_at].get())) continue;
    lobs.push_back({column, field_at, schema[column]->vartype, schema[column]->name});
  }
  ora_lob_insert lob_insert(database->engine(), name, std::move(lobs));
  lob_insert.insert(*row_id, record);
  ++record_count;
}

const std::u16string& ora_table::insert_literal(const udb_record& record) {
  cell_losses.clear();  // every value is decided again
  long_values_.clear();
  std::u16string columns = u"INSERT /*+ APPEND */ INTO " + ora_quoted(name) + u" (";
  std::u16string values = u" VALUES(";
  bool first = true;
  for (const auto& [column, field] : layout_pairs_) {
    if (!first) {
      columns += u", ";
      values += u", ";
    }
    first = false;
    columns += ora_quoted(schema[column]->name);
    const udb_field* value = record[field].get();
    if (value && udb_custom_conversion::is_acceptable2(*value)) {
      values += udb_custom_conversion::handle2(*value);
      continue;
    }
    decide_value(column, value, schema[column].get(), literal_value_);
    if (!needs_bind(literal_value_)) {
      values += literal_of(literal_value_);
      continue;
    }
    // A value one literal cannot carry goes as a placeholder by name.
    long_values_.push_back(std::move(literal_value_));
    literal_value_ = ora_value();
    const std::string number = std::to_string(long_values_.size());
    values += u":L" + std::u16string(number.begin(), number.end());
  }
  // The statement handle now holds this text, not the bound one.
  bound_shapes_.clear();
  return rowid.do_insert(columns + u")" + values, long_values_);
}

// The values decided as for the text, then bound to a statement whose text
// changes only with the shapes of the row's values (a NULL fits any).
const std::u16string* ora_table::insert_bound(const udb_record& record) {
  row_values_.resize(layout_pairs_.size());
  row_shapes_.resize(layout_pairs_.size());
  for (std::size_t i = 0; i < layout_pairs_.size(); ++i) {
    const auto [column, field_at] = layout_pairs_[i];
    const udb_field* field = record[field_at].get();
    if (field && udb_custom_conversion::is_acceptable2(*field)) return nullptr;
    ora_value& value = row_values_[i];
    decide_value(column, field, schema[column].get(), value);
    if (!is_bindable(value)) return nullptr;
    char16_t shape = shape_of(value);
    if (shape == 0) {
      const char16_t before = i < bound_shapes_.size() ? bound_shapes_[i] : u'b';
      shape = takes_bind(before) ? before : u'b';
    }
    row_shapes_[i] = shape;
  }
  if (row_shapes_ != bound_shapes_) {
    std::u16string sql = u"INSERT /*+ APPEND */ INTO " + ora_quoted(name) + u" (";
    std::u16string values = u" VALUES(";
    int placeholders = 0;
    for (std::size_t i = 0; i < layout_pairs_.size(); ++i) {
      if (i > 0) {
        sql += u", ";
        values += u", ";
      }
      sql += ora_quoted(schema[layout_pairs_[i].first]->name);
      std::u16string placeholder;
      if (takes_bind(row_shapes_[i])) {
        const std::string number = std::to_string(++placeholders);
        placeholder = u":" + std::u16string(number.begin(), number.end());
      }
      values += expression_of(row_shapes_[i], placeholder);
    }
    rowid.prepare_bound(sql + u")" + values, placeholders);
    bound_shapes_ = row_shapes_;
  }
  return &rowid.execute_bound(row_values_, bound_shapes_);
}

void ora_table::decide_value(int column, const udb_field* field, const t_ftd* column_desc, ora_value& out) {
  const ora_column_kind kind = column >= 0 && static_cast<std::size_t>(column) < column_kinds_.size()
                                   ? column_kinds_[column]
                                   : ora_kind_of(column_desc->native_type);
  // A LOB value, empty included, goes in as an empty LOB its bytes are then
  // written into; a NULL one stays NULL.
  const bool is_null = has_no_value(field);
  if (is_locator_kind(kind) && !is_null) {
    out.kind = kind == ora_column_kind::clob ? ora_value::form::empty_clob : ora_value::form::empty_blob;
    return;
  }
  if (!is_null) {
    ora_value_of(kind, *field, *column_desc, out);
    if (out.kind != ora_value::form::null) return;
    if (out.beyond_range && keep_default_for(*column_desc, *field, out)) return;
  }
  if (column_desc->b_not_null && created_by_run && !indexes.is_idx_field(column_desc->name, true))
    reset_not_null_flag(column);
  out.kind = ora_value::form::null;
}

// A value beyond the column's range loses only its cell: the column's
// default where it is NOT NULL and has one, else NULL. True when the
// default is taken.
bool ora_table::keep_default_for(const t_ftd& column, const udb_field& field, ora_value& out) {
  std::u16string default_literal;
  if (column.b_not_null) default_literal = make_ora_def_val(&column);
  cell_losses.push_back("column \"" + tk_ucs2_to_utf8(column.name) + "\": the value " + field.to_string() +
                        " is beyond the range of NUMBER; " +
                        (default_literal.empty() ? "NULL" : "the column's default") + " is stored in its place");
  if (default_literal.empty()) return false;
  out.kind = ora_value::form::sql;
  out.text = default_literal;
  return true;
}

std::u16string ora_table::get_fld_append_wstr(int column, const udb_field* field, const t_ftd* column_desc) {
  ora_value value;
  decide_value(column, field, column_desc, value);
  return literal_of(value);
}

void ora_table::reset_not_null_flag(int column) {
  if (column < 0 || static_cast<std::size_t>(column) >= schema.size()) throw tk_mail_assertion("ora_tab", 982);
  // Only the constraint changes: restating the column's type would change
  // the type itself (DATE into TIMESTAMP, VARCHAR2 into NVARCHAR2) and fail
  // on a column that holds rows.
  const std::u16string sql =
      u"ALTER TABLE " + ora_quoted(name) + u" MODIFY " + ora_quoted(schema[column]->name) + u" NULL";
  tk_trace(3, "Run SQL query: {}\n", sql);
  ora_stmt stmt(database->engine());
  stmt.prepare(sql);
  stmt.execute(1, OCI_COMMIT_ON_SUCCESS);
  schema[column]->b_not_null = false;
  // The row arrives, but the table no longer holds what the dump declared:
  // said once, as later NULLs go straight through.
  ora_report_loss("Column \"" + tk_ucs2_to_utf8(schema[column]->name) +
                      "\" is NOT NULL in the dump, but a row holds NULL in it; the column is made nullable "
                      "on the target so that the row is stored",
                  name);
}

void ora_table::update(const udb_record& record) {
  tk_trace(2, "ora_table::update");
  if (key_index < 0 || static_cast<std::size_t>(key_index) >= indexes.size()) return;
  const udb_index& key = indexes[key_index];
  const ora_field_finder finder(record);
  std::u16string sets, where;
  for (std::size_t f = 0; f < record.size(); ++f) {
    const std::u16string& mapped = finder.mapped_name(static_cast<int>(f));
    const int column = schema.get_field_idx(mapped);
    if (column < 0 || !record[f]) continue;
    const std::u16string pair =
        ora_quoted(schema[column]->name) + u"=" + to_oracle_str(record[f].get(), schema[column].get());
    const bool is_key = std::find(key.columns.begin(), key.columns.end(), schema[column]->name) != key.columns.end();
    std::u16string& list = is_key ? where : sets;
    if (!list.empty()) list += is_key ? u" AND " : u", ";
    list += pair;
  }
  if (where.empty() || sets.empty()) return;
  try {
    database->query(u"UPDATE " + ora_quoted(name) + u" SET " + sets + u" WHERE " + where);
  } catch (const tk_exception& e) {
    tk_trace(2, "Update failed: {}", e.what());
  }
}
