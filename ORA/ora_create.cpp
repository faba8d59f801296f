// ora_database::create_table and the table's columns, sequence and trigger.
#include "ORA/ora_create.h"

#include <algorithm>
#include <set>

#include "ORA/ora_colkind.h"
#include "ORA/ora_db.h"
#include "ORA/ora_engi.h"
#include "ORA/ora_excep.h"
#include "ORA/ora_report.h"
#include "ORA/ora_tab.h"
#include "ORA/ora_util.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "port/oci/oci_loader.h"

namespace {

constexpr int largest_sized_type = 2000;
constexpr int sequence_base_length = 28;

constexpr std::size_t largest_column_count = 1000;

// A column of a sized type (NVARCHAR2 up to 2000 characters, RAW up to 2000
// bytes), not a LOB or LONG.
bool sized(const t_ftd& column) { return column.size >= 1 && column.size <= largest_sized_type; }

bool ends_with(const std::u16string& text, const char16_t* tail) {
  const std::u16string t(tail);
  return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

// Whether a text column's length surely counts UTF-16 units or bytes (a
// national type, or BYTE semantics), which are never fewer than its UTF-16
// units. A length in characters (CHAR semantics, or not known) may hold
// characters beyond the Basic Multilingual Plane, two UTF-16 units each.
bool length_is_units(const std::u16string& native) {
  const auto sizes = native.find(u'(');
  if (sizes != std::u16string::npos && is_national_sized_text(native.substr(0, sizes))) return true;
  return !native.empty() && !ends_with(native, u"CHAR)");
}

// The type a column is made with: its own type text where the dump gave
// one, except for text of a length, which is made NVARCHAR2 (sized in UTF-16
// units, which the national character set counts, so that every value of
// the dump's column fits) or CLOB.
std::u16string type_text_of(const t_ftd& column) {
  const bool sized_text =
      column.vartype == VT_BSTR && (column.native_type.empty() || is_sized_text_type(column.native_type));
  if (!sized_text) return column.native_type.empty() ? get_ora_native_type(column, false) : column.native_type;
  if (!sized(column) || length_is_units(column.native_type)) return get_ora_native_type(column, false);
  t_ftd in_units(column);
  in_units.size = std::min(2 * column.size, largest_sized_type);
  return get_ora_native_type(in_units, false);
}

// The value types for which an Oracle type can be derived.
bool has_derived_type(VARTYPE type) {
  static const std::set<VARTYPE> types = {VT_I2, VT_UI1, VT_I4,      VT_UI2,  VT_INT,  VT_BOOL,
                                          VT_I1, VT_UI4, VT_I8,      VT_UI8,  VT_UINT, VT_R4,
                                          VT_R8, VT_CY,  VT_DECIMAL, VT_DATE, VT_BSTR, VT_BLOB};
  return types.count(type) != 0;
}

std::u16string type_name(oracle_code code) {
  const std::string_view name = oracle_type_of(code)->name;
  return std::u16string(name.begin(), name.end());
}

std::u16string decimal(int value) {
  std::u16string text;
  for (char ch : std::to_string(value)) text += static_cast<char16_t>(ch);
  return text;
}

}  // namespace

// Oracle's limit, before any column is named: a table of tens of thousands
// of columns would cost minutes only to be refused.
void ora_database::refuse_too_many_columns(const std::u16string& table_name, const udb_schema& schema) {
  if (schema.size() > largest_column_count)
    throw tk_exception(u"Table '" + table_name + u"': it has " + decimal(static_cast<int>(schema.size())) +
                           u" columns and Oracle allows at most 1000 (ORA-01792); it is not created",
                       tk_level::recoverable);
}

// The same CREATE TABLE the table would get, run under a name of its own
// and dropped at once: what the target refuses is learnt while the table
// of that name is still there.
void ora_database::check_creatable(const std::u16string& table_name, const udb_schema& schema) {
  tk_trace(2, "ora_database::check_creatable({})", table_name);
  refuse_too_many_columns(table_name, schema);
  const udb_indexes no_indexes;
  ora_schema_initializer initializer(table_name, schema, no_indexes, true);
  if (!makes_temporary_tables()) initializer.kind = udb_table_kind::ordinary;
  initializer.geometry_as_blob = !keeps_geometry_type();
  initializer.national_defaults = literals_pass_database_charset();
  // The target may hold the trial's name in another case (the embedded
  // engine compares names without case) or as another kind of object, which
  // the table list does not show: ORA-00955 moves on to the next name.
  constexpr int names_tried = 100;
  std::u16string trial;
  for (int n = 0, tried = 0;; ++n) {
    trial = n == 0 ? u"TESSALY$CHECK" : u"TESSALY$CHECK" + decimal(n);
    if (is_table_exist(trial)) continue;
    const std::u16string sql = initializer.create_statement(trial);
    tk_trace(3, "Run SQL query: {}\n", sql);
    try {
      query(sql);
      break;
    } catch (const ora_exception& e) {
      if (!is_oracle_error(e, 955) || ++tried == names_tried) throw;
    }
  }
  constexpr int oracle10 = 0xA0000;  // the first with a recycle bin to keep out of
  query(u"DROP TABLE " + ora_quoted(trial) + u" CASCADE CONSTRAINTS" +
        (engine().get_version() >= oracle10 ? u" PURGE" : u""));
}

std::unique_ptr<udb_recordset> ora_database::create_table(const std::u16string& table_name, const udb_schema& schema,
                                                          const udb_indexes& index_list) {
  tk_trace(2, "ora_database::create_table({})", table_name);
  const bool creates = !is_table_exist(table_name);
  if (creates) {
    refuse_too_many_columns(table_name, schema);
    ora_schema_initializer initializer(table_name, schema, index_list);
    if (!makes_temporary_tables()) initializer.kind = udb_table_kind::ordinary;
    initializer.geometry_as_blob = !keeps_geometry_type();
    initializer.national_defaults = literals_pass_database_charset();
    initializer.build_schema(*this);
    if (!index_list.empty()) {
      // SQLite keys a text of any length; Oracle keys no LOB.
      const auto library = port::current_oci_library();
      ora_indexes_initializer indexes(table_name, initializer.columns, index_list, initializer.renames, index_names(),
                                      library && library->embedded);
      indexes.build_indexes(*this);
    }
    table_names.push_back(table_name);
    names_map.add_fn_map(table_name, initializer.renames);
  }
  std::unique_ptr<udb_recordset> table = get_table(table_name, 2);
  if (auto* made = dynamic_cast<ora_table*>(table.get())) made->created_by_run = creates;
  return table;
}

bool ora_database::makes_temporary_tables() const {
  const auto library = port::current_oci_library();
  return !(library && library->embedded);
}

bool ora_database::keeps_geometry_type() const {
  const auto library = port::current_oci_library();
  return library && library->embedded;
}

bool ora_database::literals_pass_database_charset() const {
  const auto library = port::current_oci_library();
  return !(library && library->embedded);
}

ora_schema_initializer::ora_schema_initializer(const std::u16string& table_name, const udb_schema& source,
                                               const udb_indexes& indexes, bool quiet_trial)
    : table(table_name),
      kind(source.table_kind),
      quiet(quiet_trial),
      validator(source),
      source_indexes(indexes),
      source_columns(source) {
  for (const auto& column : source) {
    const std::u16string accepted =
        quiet ? validator.take_name(column->name) : validator.take_reported_name(column->name, u"Column", table_name);
    auto target = std::make_unique<t_ftd>(*column);
    target->name = accepted;
    if (column->auto_increment) {
      target->b_not_null = false;
      target->default_value = ole_variant();
      auto_increment_column = accepted;
    }
    if (accepted != column->name) {
      tk_trace(2, "Store generated column name '{}'", accepted);
      renames.add(column->name, accepted);
    }
    columns.push_back(std::move(target));
  }
}

namespace {

// A text of a length made CLOB keeps the dump's DEFAULT and NOT NULL, which
// a CLOB takes; a LOB or LONG of the dump (size 0) gets neither.
bool keeps_constraints(const t_ftd& column) { return sized(column) || (column.vartype == VT_BSTR && column.size > 0); }

}  // namespace

bool ora_schema_initializer::is_default_allowed(const t_ftd& column) {
  return !((column.vartype == VT_BSTR || column.vartype == VT_BLOB) && !keeps_constraints(column));
}

std::u16string ora_schema_initializer::column_clause(const t_ftd& column) const {
  if (column.native_type.empty() && !has_derived_type(column.vartype))
    throw tk_exception(u"Table '" + table + u"': column '" + column.name +
                           u"' has a type that cannot be created in Oracle (value type " + decimal(column.vartype) +
                           u")",
                       tk_level::recoverable);
  std::u16string clause = ora_quoted(column.name) + u" ";
  const bool geometry = geometry_as_blob && ora_kind_of(column.native_type) == ora_column_kind::geometry;
  const std::u16string type = geometry ? type_name(oracle_code::blob) : type_text_of(column);
  clause += type;
  const bool national = national_defaults && is_national_sized_text(type.substr(0, type.find(u'(')));
  const std::u16string default_literal = make_ora_def_val(&column, national);
  // An expression default was checked for the column's type already:
  // EMPTY_CLOB() on a CLOB is Oracle's own.
  if (!default_literal.empty() && (is_default_allowed(column) || column.default_is_expression))
    clause += u" DEFAULT " + default_literal;
  else report_dropped_default(column);
  // LOB and LONG columns keep it too: their values go in as empty LOBs, and
  // a NULL one lifts the constraint as in any other column.
  if (column.b_not_null) clause += u" NOT NULL";
  return clause;
}

void ora_schema_initializer::report_dropped_default(const t_ftd& column) const {
  if (quiet) return;
  const std::u16string text = column.default_value.to_wstring();
  if (text.empty()) return;
  const std::string shown =
      column.default_is_expression ? tk_ucs2_to_utf8(text) : tk_ucs2_to_utf8(to_oracle_str(text, VT_BSTR));
  ora_report_loss("The default " + shown + " of column \"" + tk_ucs2_to_utf8(column.name) +
                      "\" is left out: the target column cannot take it",
                  table);
}

std::u16string ora_schema_initializer::create_statement(const std::u16string& as_name) const {
  const bool temporary = kind != udb_table_kind::ordinary;
  std::u16string sql = (temporary ? u"CREATE GLOBAL TEMPORARY TABLE " : u"CREATE TABLE ") + ora_quoted(as_name) + u" (";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) sql += u", ";
    sql += column_clause(*columns[i]);
  }
  sql += u")";
  if (temporary)
    sql += kind == udb_table_kind::temporary_session ? u" ON COMMIT PRESERVE ROWS" : u" ON COMMIT DELETE ROWS";
  return sql;
}

void ora_schema_initializer::build_schema(ora_database& database) {
  const std::u16string sql = create_statement(table);
  tk_trace(3, "Run SQL query: {}\n", sql);
  database.query(sql);
  if (auto_increment_column.empty()) return;
  const std::u16string sequence = create_sequence(database);
  if (sequence.empty()) {
    tk_trace(2, "Failed to create a sequence");
    return;
  }
  const std::u16string& column = auto_increment_column;
  try {
    database.query(u"CREATE OR REPLACE TRIGGER " + table + u"__TRIGGER BEFORE INSERT ON " + table +
                   u" FOR EACH ROW WHEN (new." + column + u" IS NULL) BEGIN select " + sequence +
                   u".nextval into :new." + column + u" from dual; END;");
  } catch (const ora_exception& e) {
    tk_trace(2, "Error while creating index for trigger:\n{}\n", e.what());
  }
}

std::u16string ora_schema_initializer::create_sequence(ora_database& database) {
  std::u16string base = table;
  if (base.size() > sequence_base_length) base.resize(base.size() - 2);
  for (int n = 0; n <= 99; ++n) {
    const std::u16string sequence = base + u"_" + decimal(n);
    try {
      database.query(u"CREATE SEQUENCE " + ora_quoted(sequence) +
                     u" INCREMENT BY 1 START WITH 1 MAXVALUE 1.0E28 MINVALUE 1 NOCYCLE NOCACHE "
                     u"ORDER");
      return sequence;
    } catch (const ora_exception& e) {
      if (e.oracle_error() == 955) continue;
      if (e.oracle_error() == 1031)
        throw tk_exception("Insufficient privileges to create sequence.\nAuto increment will not be converted.",
                           tk_level::recoverable);
      throw;
    }
  }
  return {};
}
