// ora_database: foreign keys, and the name lookups that follow the renames
// table creation recorded.
#include "ORA/ora_db.h"
#include "ORA/ora_excep.h"
#include "ORA/ora_report.h"
#include "ORA/ora_tab.h"
#include "ORA/ora_vali.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "UDB/udb_text.h"

namespace {

constexpr int append_mode = 8;

// Names keep the order given, since the referencing and referenced columns of a foreign key pair
// up by position. The calls here pass `table` as its mapped name.
std::u16string quoted_list(ora_database& db, const std::u16string& table, const std::vector<std::u16string>& columns) {
  std::u16string list;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) list += u", ";
    list += ora_quoted(db.get_fn_mapped_name_ex(table, columns[i]));
  }
  return list;
}

// " ON DELETE ..." for the two rules Oracle takes, else nothing.
std::u16string delete_clause(const std::u16string& rule) {
  // Trimmed for the comparison only; the clause carries the rule as given. A rule such as NO
  // ACTION yields nothing, since Oracle has no clause for it.
  const std::u16string trimmed = tk_trim(rule);
  if (udb_same_name_nocase(trimmed, u"ON DELETE SET NULL") || udb_same_name_nocase(trimmed, u"ON DELETE CASCADE"))
    return u" " + rule;
  return {};
}

}  // namespace

std::u16string ora_database::get_tn_mapped_name_ex(const std::u16string& table) {
  const std::u16string mapped = names_map.get_tn_mapped_name(table, true);
  // The exact-case result is taken only if its table exists in the target. The case-insensitive
  // one below is returned unchecked, so create_relationships tests the name again.
  if (is_table_exist(mapped)) return mapped;
  tk_trace(1, "Cannot find table {}", mapped);
  tk_trace(1, "Try to search case insensitive...");
  return names_map.get_tn_mapped_name(table, false);
}

std::u16string ora_database::get_fn_mapped_name_ex(const std::u16string& table, const std::u16string& column) {
  return names_map.get_fn_mapped_name(table, column, true);
}

// Oracle takes a foreign key only if the referenced columns have a primary or unique key, so this
// runs on the parent before the child's ALTER TABLE.
void ora_database::create_fk_index_if(const std::u16string& table, const std::vector<std::u16string>& columns) {
  const auto opened = get_table(table, 1);
  for (const auto& index : opened->indexes) {
    if (!index.starts_with_fields(columns)) continue;
    if (index.unique) {
      tk_trace(2, "FK index for table '{}' exists", table);
      return;
    }
    break;
  }
  ora_in_validator& validator = index_names();
  // For a table ORDERS the first choice is ORDERS_UI; the validator supplies another name when
  // that one is not acceptable.
  std::u16string key = table + u"_UI";
  if (!validator.is_acceptable(key)) key = validator.get_safe_name(key);
  // Recorded before the statement runs, so the name stays registered even if the ALTER TABLE
  // fails.
  validator.add_existing_name(key);
  validator.restricted_names.push_back(key);
  try {
    query(u"ALTER TABLE " + ora_quoted(table) + u" ADD CONSTRAINT " + ora_quoted(key) + u" UNIQUE(" +
          quoted_list(*this, table, columns) + u")");
  } catch (const ora_exception& e) {
    // Not fatal: the foreign key is still tried, and if that statement fails too,
    // create_relationships reports it. Exceptions other than ora_exception pass on to the handler
    // there.
    tk_trace(2, "Error while creating index for FK:\n{}\n", e.what());
  }
}

void ora_database::create_relationships(const udb_relationships& list) {
  tk_trace(3, "Converting foreign keys");
  if (mode == append_mode) {
    tk_trace(3, "Foreign Keys are not converted in append mode");
    return;
  }
  for (const auto& key : list) {
    tk_trace(3, "Processing '{}'", key.name);
    const std::u16string parent = get_tn_mapped_name_ex(key.referenced_table);
    const std::u16string child = get_tn_mapped_name_ex(key.referencing_table);
    if (!is_table_exist(parent) || !is_table_exist(child)) {
      tk_trace(2, "Table '{}' does not exist", is_table_exist(parent) ? child : parent);
      continue;
    }
    // A key without a name is reported under its child table's name as the dump has it, not the
    // mapped one.
    const std::u16string context = u"Foreign key '" + (key.name.empty() ? key.referencing_table : key.name) + u"'";
    try {
      create_fk_index_if(parent, key.referenced_columns);
      query(u"ALTER TABLE " + ora_quoted(child) + u" ADD FOREIGN KEY (" +
            quoted_list(*this, child, key.referencing_columns) + u") REFERENCES " + ora_quoted(parent) + u"(" +
            quoted_list(*this, parent, key.referenced_columns) + u")" + delete_clause(key.delete_rule));
    } catch (const tk_exception& e) {
      // Caught for each key, so one that fails is reported and the next ones are still tried.
      tk_trace(2, "Error while creating foreign key:\n{}\n", e.what());
      ora_report_failure("Can't create foreign key", context);
    }
  }
}
