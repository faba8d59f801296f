// ora_table: appending one row (the INSERT with its literals, the NOT NULL
// change a NULL may need, the LOB values) and updating one.
#include <algorithm>
#include <cmath>

#include "ORA/ora_colkind.h"
#include "ORA/ora_db.h"
#include "ORA/ora_literal.h"
#include "ORA/ora_tab.h"
#include "ORA/ora_util.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "UDB/udb_db.h"
#include "UDB/udb_rule.h"

namespace {

constexpr double largest_number = 1e126;
constexpr const char* structure_message =
    "The structure of data source does not conform to the destination table.";

// A field the reader left without a value (VT_EMPTY) is NULL as much as
// one marked NULL.
bool has_no_value(const udb_field* field) {
  return !field || field->is_null() || field->is_empty();
}

// NaN and the infinities are out of range too: NUMBER has no such values.
bool out_of_number_range(double value) { return !(std::fabs(value) <= largest_number); }

bool is_floating(VARTYPE type) { return type == VT_R4 || type == VT_R8; }

std::u16string hex_of(const std::vector<std::uint8_t>& bytes) {
  static const char16_t digits[] = u"0123456789ABCDEF";
  std::u16string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// The literal the column's type asks for, straight from the typed value;
// empty when the value's own literal serves.
std::u16string typed_literal(ora_column_kind kind, const udb_field& field, const t_ftd& column) {
  using k = ora_column_kind;
  const VARTYPE type = field.vt();
  if (type == VT_BSTR && field.get_bstr().empty()) return u"''";  // Oracle's NULL
  switch (kind) {
    case k::number:
      if (!is_floating(type)) return {};
      if (out_of_number_range(field.to_double()))
        throw tk_exception("Column \"" + tk_ucs2_to_utf8(column.name) + "\": the value " +
                               field.to_string() + " is beyond the range of NUMBER", tk_level::recoverable);
      return shortest_number_literal(field.to_double(), type == VT_R4);
    case k::binary_float:
    case k::binary_double:
      if (!ole_variant::is_numeric_vartype(type)) return {};
      return binary_floating_literal(field.to_double(), kind == k::binary_float);
    case k::date:
      if (type != VT_DATE) return {};
      return date_value_literal(field.get_systemtime());
    case k::timestamp:
      if (type != VT_DATE) return {};
      return timestamp_value_literal(field.get_systemtime(), field.get_nanoseconds(), std::nullopt);
    case k::timestamp_tz:
      if (type != VT_DATE) return {};
      return timestamp_value_literal(field.get_systemtime(), field.get_nanoseconds(),
                                     field.get_zone_minutes());
    case k::interval_ym:
    case k::interval_ds:
      if (type != VT_BSTR) return {};
      return (kind == k::interval_ym ? u"TO_YMINTERVAL(" : u"TO_DSINTERVAL(") +
             quoted_literal(field.get_bstr()) + u")";
    case k::xml:
      if (type != VT_BSTR) return {};
      return u"XMLTYPE(" + clob_literal(field.get_bstr()) + u")";
    case k::geometry:
      if (type != VT_ARRAY_UI1) return {};
      return u"HEXTORAW('" + hex_of(field.get_byte_array()) + u"')";
    case k::national:
      if (type != VT_BSTR) return {};
      return quoted_literal(field.get_bstr(), true);
    default:
      return {};
  }
}

// The literal of a value as the hook gives it, or as the table writes it.
std::u16string value_text(ora_table& table, int column, const udb_field* field) {
  if (field && udb_custom_conversion::is_acceptable2(*field))
    return udb_custom_conversion::handle2(*field);
  return table.get_fld_append_wstr(column, field, table.schema[column].get());
}

}  // namespace

ora_field_finder::ora_field_finder(const udb_record& record) : validator_(record) {
  names_.reserve(record.size());
  for (const auto& field : record) names_.push_back(validator_.take_name(field ? field->name : u""));
}

int ora_field_finder::get_field_idx(const std::u16string& name) const {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<int>(i);
  return -1;
}

// Only CLOB, NCLOB and BLOB columns take their values through a locator:
// a VARCHAR2(4000), a LONG or an XMLTYPE takes a literal.
bool ora_table::is_lob_column(const t_ftd& column) {
  return is_locator_kind(ora_kind_of(column.native_type));
}

void ora_table::append_record(const udb_record& record) { slow_append(record); }

bool ora_table::same_layout(const udb_record& record) const {
  if (layout_names_.size() != record.size()) return false;
  for (std::size_t f = 0; f < record.size(); ++f)
    if (layout_names_[f] != (record[f] ? record[f]->name : std::u16string())) return false;
  return true;
}

// The fields of every record of one table come in the same order: the
// match of columns and fields is made once and kept while it holds.
void ora_table::map_layout(const udb_record& record) {
  if (same_layout(record)) return;
  layout_names_.clear();
  for (const auto& field : record) layout_names_.push_back(field ? field->name : u"");
  layout_pairs_.clear();
  column_kinds_.clear();
  for (const auto& column : schema) column_kinds_.push_back(ora_kind_of(column->native_type));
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
}

void ora_table::slow_append(const udb_record& record) {
  tk_trace(1, "ora_table::slow_append");
  map_layout(record);
  std::u16string columns = u"INSERT /*+ APPEND */ INTO " + ora_quoted(name) + u" (";
  std::u16string values = u" VALUES(";
  std::vector<int> field_of_column(schema.size(), -1);
  bool first = true;
  for (const auto& [column, field] : layout_pairs_) {
    if (!first) {
      columns += u", ";
      values += u", ";
    }
    first = false;
    columns += ora_quoted(schema[column]->name);
    values += value_text(*this, column, record[field].get());
    field_of_column[column] = field;
  }
  std::vector<ora_lob_column> lobs;
  for (std::size_t c = 0; c < schema.size(); ++c) {
    if (field_of_column[c] < 0 || !is_lob_column(*schema[c])) continue;
    // A NULL value went in as NULL: it has no locator to write to.
    const udb_field* field = record[field_of_column[c]].get();
    if (has_no_value(field)) continue;
    lobs.push_back({static_cast<int>(c), field_of_column[c], schema[c]->vartype, schema[c]->name});
  }
  const std::u16string row_id = rowid.do_insert(columns + u")" + values);
  ora_lob_insert lob_insert(name, std::move(lobs));
  lob_insert.insert(row_id, record);
  ++record_count;
}

std::u16string ora_table::get_fld_append_wstr(int column, const udb_field* field,
                                              const t_ftd* column_desc) {
  const ora_column_kind kind = column >= 0 && static_cast<std::size_t>(column) < column_kinds_.size()
                                   ? column_kinds_[column]
                                   : ora_kind_of(column_desc->native_type);
  // A LOB value, empty included, goes in as an empty LOB its bytes are then
  // written into; a NULL one stays NULL.
  const bool is_null = has_no_value(field);
  if (is_locator_kind(kind) && !is_null)
    return kind == ora_column_kind::clob ? u"EMPTY_CLOB()" : u"EMPTY_BLOB()";
  if (!is_null) {
    std::u16string literal = typed_literal(kind, *field, *column_desc);
    if (literal.empty()) literal = to_oracle_str(field, column_desc);
    if (!literal.empty() && literal != u"''" && literal != u"\"\"") return literal;
  }
  if (column_desc->b_not_null && !indexes.is_idx_field(column_desc->name, true))
    reset_not_null_flag(column);
  return u"NULL";
}

void ora_table::reset_not_null_flag(int column) {
  if (column < 0 || static_cast<std::size_t>(column) >= schema.size())
    throw tk_mail_assertion("ora_tab", 982);
  // Only the constraint changes: restating the column's type would change
  // the type itself (DATE into TIMESTAMP, VARCHAR2 into NVARCHAR2) and fail
  // on a column that holds rows.
  const std::u16string sql =
      u"ALTER TABLE " + ora_quoted(name) + u" MODIFY " + ora_quoted(schema[column]->name) + u" NULL";
  tk_trace(3, "Run SQL query: {}\n", sql);
  ora_stmt stmt;
  stmt.prepare(sql);
  stmt.execute(1, OCI_COMMIT_ON_SUCCESS);
  schema[column]->b_not_null = false;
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
    const std::u16string pair = ora_quoted(schema[column]->name) + u"=" +
                                to_oracle_str(record[f].get(), schema[column].get());
    const bool is_key = std::find(key.columns.begin(), key.columns.end(), schema[column]->name) !=
                        key.columns.end();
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
