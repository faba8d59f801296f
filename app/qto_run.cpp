// The conversion run: every listed table from the dump into the target,
// record by record, then the dump's SQL statements (qto_sql.cpp).
#include <memory>

#include "KXR/kexo_file.h"
#include "ORA/ora_excep.h"
#include "ORA/ora_vali.h"
#include "TK/tk_errh.h"
#include "TK/tk_front.h"
#include "TK/tk_log.h"
#include "app/qto_conv.h"
#include "app/qto_init.h"
#include "app/qto_stream.h"

namespace {

const char* const no_target_message =
    "There is no connection to the Oracle database, so the conversion did not start. Connect "
    "to the database and start the conversion again.";

const char* const compound_notice =
    "This is a compound dump file (several dumps merged together). The program can extract only "
    "first dump.";
const char* const first_part_notice =
    "This is the first part of multifile dump. The program extracts data stored in this file "
    "only, other parts of the dump will not be processed. See 'Troubleshooting' article of the "
    "product documentation for solution.";

std::u16string number_text(std::int64_t n) {
  const std::string narrow = std::to_string(n);
  return std::u16string(narrow.begin(), narrow.end());
}

}  // namespace

void quarto_convertor::operator()() {
  tk_trace(2, "quarto_convertor::operator()");
  finished = false;
  run_started_ = false;
  init_conversion scope(&finished, 0);
  try {
    // A failed connect (the wizard's profile mode) must not reach the run.
    if (!database) throw tk_exception(no_target_message, 1);
    ora_in_validator index_names;
    if (is_console()) {
      opener();
      if (opener.reader.m_compound_dump) qto_err(std::string(compound_notice) + "\n");
      if (opener.reader.m_first_multifile_part) qto_err(std::string(first_part_notice) + "\n");
    }
    run_started_ = true;
    run_tables();
    run_sql_statements();
  } catch (const tk_final_exception&) {
    tk_trace(2, "The conversion was stopped");
  } catch (const tk_exception& e) {
    error_handler::instance().handle(e, true);
  } catch (const std::exception& e) {
    report_unexpected(e);
  }
}

void quarto_convertor::report_unexpected(const std::exception& e) {
  tk_trace(3, "ERROR:\n{}", e.what());
  if (!is_console()) {
    tk_front_end::instance().error(e.what());
  } else if (!silent) {
    qto_err(std::string(e.what()) + "\n");
  }
}

void quarto_convertor::check_stop() const {
  if (stop_requested()) throw tk_final_exception();
}

void quarto_convertor::run_tables() {
  kexo_file* dump = opener.source();
  if (!dump) throw tk_mail_assertion("qto_conv", 168);
  dump->set_store_native_type(true);
  tk_trace(2, "After initializing DBs");
  if (is_console() && table_list.empty()) table_list = dump->get_tables();
  tables_total = static_cast<int>(table_list.size());
  tk_trace(3, "Converting file '{}' ({} tables)\n", source, tables_total.load());
  if (!is_console()) {
    tk_front_end::instance().write_log(u"Converting file '" + source + u"' (" +
                                       number_text(tables_total) + u" tables)\n");
  } else if (!silent) {
    qto_out("Converting Oracle dump file (" + std::to_string(tables_total) + " tables)\n");
  }
  ora_tn_validator validator(table_list, database->get_tables());
  error_handler& handler = error_handler::instance();
  const std::vector<std::u16string> names = table_list;
  for (const std::u16string& name : names) {
    check_stop();
    set_current_table(name);
    try {
      convert_table(validator);
    } catch (const tk_exception& e) {
      handler.set_context(name);
      handler.handle(e, false);
    }
    ++tables_done;
  }
  handler.clear_context();
  tables_done = 0;
  tables_total = 0;
}

void quarto_convertor::convert_table(ora_tn_validator& validator) {
  const std::u16string name = get_current_table();
  records_total = 0;
  records_done = 0;
  kexo_file& source = *opener.source();
  if (is_console() && !source.is_table_exist(name)) {
    if (!silent) qto_err(u"Table " + name + u" not exists\n");
    return;
  }
  std::unique_ptr<udb_recordset> dump_table = source.get_table(name, 1);
  if (!dump_table || dump_table->schema.empty()) return;
  const bool acceptable = validator.is_acceptable(name);
  const std::u16string target_name = acceptable ? name : validator.get_safe_name(name);
  if (!acceptable) validator.report_rename(u"Table", name, name, target_name);
  if (!prepare_target(target_name)) return;
  std::unique_ptr<udb_recordset> target;
  {
    udb_indexes indexes;
    if (!skip_indexes) indexes = dump_table->indexes;
    target = database->create_table(target_name, dump_table->schema, indexes);
  }
  tk_trace(2, "Right after creating table");
  if (!acceptable) {
    tk_trace(2, "Store generated table name '{}'", target_name);
    tk_wtrace(1, u"udb_validator::add_existing_name({})", target_name);
    validator.add_existing_name(target_name);
  }
  validator.restricted_names.push_back(target_name);
  records_total = dump_table->record_count;
  tk_wtrace(3, u"Converting table {}", name);
  if (is_console() && !silent) qto_out(u"Converting table " + name);
  if (only_definitions) {
    if (is_console() && !silent) qto_out("\n");
    return;
  }
  convert_rows(*dump_table, *target);
  tk_wtrace(3, u"Table '{}' ({} records) is converted\n", name, records_done.load());
  if (!is_console()) {
    tk_front_end::instance().write_log(u"Table '" + name + u"' (" + number_text(records_done) +
                                       u" records) is converted\n");
  } else if (!silent) {
    qto_out(" (" + std::to_string(records_done) + " records)\n");
  }
  target.reset();  // the target table goes before the dump table
}

bool quarto_convertor::prepare_target(const std::u16string& target_name) {
  if (!database->is_table_exist(target_name)) return true;
  if (mode == 2) return false;
  if (mode != 0) return true;
  try {
    database->delete_tab(target_name);
  } catch (const ora_exception& e) {
    if (e.oracle_error() == 54)
      throw tk_exception("Cannot delete table because it is busy with another process", 0);
    throw;
  }
  return true;
}

void quarto_convertor::convert_rows(udb_recordset& source, udb_recordset& target) {
  error_handler& handler = error_handler::instance();
  const std::u16string name = get_current_table();
  source.reset();
  while (!source.is_eof()) {
    check_stop();
    tk_trace(1, "Converting record #{}", records_done + 1);
    const udb_record* record = source.get_item();
    if (!record) break;
    try {
      target.append_record(*record);
    } catch (const tk_exception& e) {
      handler.set_record_context(name, static_cast<int>(records_done + 1));
      handler.handle(e, false);
    }
    source.next();
    ++records_done;
  }
}
