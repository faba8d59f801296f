// The conversion run: every listed table from the dump into the target,
// record by record, then the dump's SQL statements (qto_sql.cpp). Every
// outcome is counted in the run's summary; every loss is reported through
// the error handler, which counts it too. A table's failure ends that
// table, never the run; only a target that cannot take more stops it.
#include <algorithm>
#include <chrono>
#include <memory>
#include <set>

#include <fmt/format.h>

#include "KXR/classic/kexo_sql.h"
#include "KXR/datapump/kexo_pump_index_list.h"
#include "KXR/kexo_file.h"
#include "KXR/kexo_row_errors.h"
#include "ORA/ora_db.h"
#include "ORA/ora_excep.h"
#include "ORA/ora_tab.h"
#include "ORA/ora_vali.h"
#include "TK/tk_errh.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "app/qto_conv.h"
#include "app/qto_init.h"
#include "app/qto_row_report.h"
#include "app/qto_run_stop.h"
#include "app/qto_table_match.h"
#include "port/sys/files.h"
#include "port/sys/process.h"

namespace {

// The run's target: the writer's database, whatever the connection made.
ora_database& oracle_target(udb_database& database) { return dynamic_cast<ora_database&>(database); }

// Lends the run's key and index names to the target while the run lasts.
class index_names_in_use {
 public:
  index_names_in_use(ora_database& target, ora_in_validator& names) : target_(target) {
    target_.use_index_names(&names);
  }
  ~index_names_in_use() { target_.use_index_names(nullptr); }
  index_names_in_use(const index_names_in_use&) = delete;
  index_names_in_use& operator=(const index_names_in_use&) = delete;

 private:
  ora_database& target_;
};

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

// A loss the user must hear of, with the table as its context.
void handler_report(const std::u16string& table, const std::u16string& message) {
  error_handler& handler = error_handler::instance();
  handler.set_context(table);
  handler.handle(tk_exception(message, tk_level::recoverable), false);
}

// The dump's table a list entry names; the entry itself when the dump has
// none (its table reports that, once).
std::u16string list_entry_table(const qto_table_match& dump_names, std::u16string_view entry) {
  try {
    return dump_names.dump_name(std::u16string(entry));
  } catch (const tk_exception&) {
    return std::u16string(entry);
  }
}

// A failure inside one table ends that table only: whatever its level, it is
// reported as a recoverable one.
tk_exception as_table_failure(const tk_exception& e) {
  tk_exception failure = e;
  failure.level = tk_level::recoverable;
  return failure;
}

}  // namespace

void quarto_convertor::operator()() {
  tk_trace(2, "quarto_convertor::operator()");
  finished = false;
  run_started_ = false;
  summary_ = qto_run_summary{};
  foreign_keys_seen_.clear();
  check_statements_.clear();
  checks_left_out_ = 0;
  tables_created_.clear();
  interrupted_table_.clear();
  walked_list_ = nullptr;
  summary_.destination = tk_ucs2_to_utf8(destination);
  const auto started = std::chrono::steady_clock::now();
  {
    init_conversion scope(&finished, 0);
    run_guarded();
    make_rows_durable();
    report_log_losses();
    summary_.reports = error_handler::instance().reports();
    summary_.elapsed_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::lock_guard<std::mutex> lock(summary_mutex_);
    published_summary_ = summary_;
  }
  for (const std::string& line : qto_summary_lines(summary_)) tk_trace(3, "{}", line);
  if (run_started_) events_->ended(summary_);
}

void quarto_convertor::run_guarded() {
  try {
    // A failed connect (the wizard's profile mode) must not reach the run.
    if (!database) throw tk_exception(no_target_message, tk_level::ends_operation);
    ora_database& target = oracle_target(*database);
    ora_in_validator index_names(target.engine());
    index_names_in_use lent(target, index_names);
    if (is_console()) {
      // The console opens the dump before it connects; a run of its own opens it here.
      if (!opener.source()) opener();
      write_dump_notices();
    }
    run_started_ = true;
    run_tables();
    report_indexes_not_read();
    note_foreign_keys();
    note_checks_left_out();
    note_statements_not_collected();
    run_sql_statements();
  } catch (const qto_run_stop& stop) {
    summary_.stopped = stop.what() + statements_not_run_text();
    tk_trace(3, "The run stopped: {}", stop.what());
  } catch (const tk_final_exception&) {
    summary_.stopped = stop_description();
    tk_trace(2, "The conversion was stopped");
  } catch (const tk_exception& e) {
    error_handler::instance().handle(e, true);
  } catch (const std::exception& e) {
    report_unexpected(e);
  }
}

void quarto_convertor::report_log_losses() {
  tk_logger* logger = tk_logger::instance_or_null();
  if (!logger || !logger->enabled()) return;
  const tk_logger::write_losses losses = logger->take_write_losses();
  if (losses.lines == 0) return;
  error_handler& handler = error_handler::instance();
  handler.clear_context();
  handler.handle(tk_exception(fmt::format("The log file {} could not be written ({}): {} of its lines are lost, "
                                          "the log is not complete",
                                          logger->path(), port::error_text(losses.error_number), losses.lines),
                              tk_level::recoverable),
                 false);
}

void quarto_convertor::write_dump_notices() {
  // Both mean that part of the data is not read: losses, never silenced.
  for (const auto& [flag, notice] : {std::pair{opener.reader.m_compound_dump, compound_notice},
                                     std::pair{opener.reader.m_first_multifile_part, first_part_notice}}) {
    if (!flag) continue;
    error_handler::instance().count_report();
    events_->dump_notice(notice);
  }
}

void quarto_convertor::report_indexes_not_read() {
  kexo_file* dump = opener.source();
  if (!dump || skip_indexes) return;  // without indexes, as asked
  for (const kexo_index_not_read& missing : dump->indexes_not_read()) {
    // A table left in place (skip or merge mode) was given no index anyway.
    if (!tables_created_.count(missing.table)) continue;
    check_stop();
    handler_report(missing.table, tk_utf8_to_ucs2(missing.message));
  }
  error_handler::instance().clear_context();
}

void quarto_convertor::take_foreign_keys(const udb_relationships& keys) {
  for (const udb_relationship& key : keys) {
    // A key is the same key however often its table is read.
    std::u16string id = key.referencing_table + u'\0' + key.name + u'\0' + key.referenced_table;
    for (const auto* columns : {&key.referencing_columns, &key.referenced_columns})
      for (const std::u16string& column : *columns) id += u'\0' + column;
    foreign_keys_seen_.insert(std::move(id));
  }
}

void quarto_convertor::note_run(const std::string& note) {
  tk_trace(3, "{}", note);
  std::string kept = note;
  while (!kept.empty() && kept.back() == '\n') kept.pop_back();
  summary_.notes.push_back(std::move(kept));
  events_->note(note);
}

void quarto_convertor::note_foreign_keys() {
  if (const kexo_file* dump = opener.source()) take_foreign_keys(dump->relationships);
  if (foreign_keys_seen_.empty()) return;
  const std::string note = "Note: the dump holds " + std::to_string(foreign_keys_seen_.size()) +
                           " foreign key(s); the run creates none in the target.\n";
  note_run(note);
}

void quarto_convertor::note_checks_left_out() {
  if (checks_left_out_ == 0) return;
  const std::string note = "Note: the dump holds " + std::to_string(checks_left_out_) +
                           " CHECK constraint(s); the run creates them only when it converts the dump's statements.\n";
  note_run(note);
}

void quarto_convertor::note_statements_not_collected() {
  // Left out by the user's choice, as the CHECK constraints are: noted, not a loss.
  const auto& kinds = opener.reader.m_statements_not_collected;
  if (kinds.empty()) return;
  int total = 0;
  std::string counted;
  for (const auto& [kind, count] : kinds) {
    total += count;
    counted += (counted.empty() ? "" : ", ") + counted_kind(kind, count);
  }
  const std::string note = "Note: the dump holds " + std::to_string(total) + " statement(s) (" + counted +
                           "); the run sends them to the target only when it converts the dump's statements.\n";
  note_run(note);
}

void quarto_convertor::note_temporary_table(const std::u16string& target_name, udb_table_kind kind, bool existed) {
  if (kind == udb_table_kind::ordinary || existed || oracle_target(*database).makes_temporary_tables()) return;
  const std::string note = "Note: table \"" + tk_ucs2_to_utf8(target_name) +
                           "\" is a global temporary table in the dump (ON COMMIT " +
                           (kind == udb_table_kind::temporary_session ? "PRESERVE" : "DELETE") +
                           " ROWS); the embedded database keeps it as an ordinary table.\n";
  note_run(note);
}

void quarto_convertor::note_nested_storage(const std::u16string& target_name, const udb_schema& schema) {
  if (schema.nested_table_owner.empty()) return;
  const std::string note =
      "Note: table \"" + tk_ucs2_to_utf8(target_name) + "\" is the storage table of the nested table column \"" +
      tk_ucs2_to_utf8(schema.nested_table_column) + "\" of table \"" + tk_ucs2_to_utf8(schema.nested_table_owner) +
      "\"; the dump gives it no definition of its own, so it is made from its INSERT line.\n";
  note_run(note);
}

// A key the dump declares disabled is created disabled: its rows arrive,
// and the user hears that the key does not hold them to it.
void quarto_convertor::note_disabled_keys(const std::u16string& target_name, const udb_indexes& keys, bool existed) {
  if (existed || skip_indexes) return;
  for (const udb_index& key : keys) {
    if (key.enabled || (!key.primary && !key.unique)) continue;
    const std::string named = key.name.empty() ? std::string() : " \"" + tk_ucs2_to_utf8(key.name) + "\"";
    const std::string note = "Note: " + std::string(key.primary ? "primary" : "unique") + " key" + named +
                             " of table \"" + tk_ucs2_to_utf8(target_name) +
                             "\" is disabled in the dump; it is created disabled and is not enforced.\n";
    note_run(note);
  }
}

void quarto_convertor::report_unexpected(const std::exception& e) {
  tk_trace(3, "ERROR:\n{}", e.what());
  error_handler::instance().count_report();
  events_->failed(e.what());
}

void quarto_convertor::check_stop() const {
  // Held here while the wizard asks whether to stop; a console run stops on
  // SIGINT or SIGTERM as on the wizard's Stop.
  pause_point();
  if (stop_requested() || port::stop_signal_caught() != 0) throw tk_final_exception();
}

std::string quarto_convertor::stop_description() const {
  const int signal_number = port::stop_signal_caught();
  std::string text = signal_number != 0 ? std::string("interrupted by ") + port::stop_signal_name(signal_number)
                                        : "stopped at the user's request";
  std::size_t next = static_cast<std::size_t>(tables_done.load());
  if (!interrupted_table_.empty()) {
    text += fmt::format("; table {} was under way: {} rows handled, the rest not stored",
                        tk_ucs2_to_utf8(interrupted_table_), records_done.load());
    ++next;
  }
  if (walked_list_ && next < walked_list_->size()) {
    // The first names, and how many more: a list of thousands stays one readable line.
    constexpr std::size_t most_named = 20;
    const udb_table_list& walked = *walked_list_;
    const std::size_t left = walked.size() - next;
    std::string names;
    for (std::size_t i = next; i < walked.size() && i < next + most_named; ++i)
      names += (names.empty() ? "" : ", ") + tk_ucs2_to_utf8(std::u16string(walked[i]));
    if (left > most_named) names += fmt::format(" and {} more", left - most_named);
    text += fmt::format("; {} {} not converted: {}", left, left == 1 ? "table" : "tables", names);
  }
  return text + statements_not_run_text();
}

std::string quarto_convertor::statements_not_run_text() const {
  const int left = summary_.statements_not_run;
  if (left <= 0) return {};
  // The statements are run in order: those not run follow the ones handled.
  const int first = statements_handled() + 1, last = first + left - 1;
  if (left == 1) return fmt::format("; 1 statement of the dump not run (#{})", first);
  return fmt::format("; {} statements of the dump not run (#{} to #{})", left, first, last);
}

void quarto_convertor::run_tables() {
  kexo_file* dump = opener.source();
  if (!dump) throw tk_mail_assertion("qto_conv", 168);
  dump->set_store_native_type(true);
  tk_trace(2, "After initializing DBs");
  if (is_console() && table_list.empty()) table_list = dump->get_tables();
  // The wizard converts only what was selected: an empty list is said as such.
  summary_.nothing_selected = table_list.empty() && !is_console();
  tables_total = static_cast<int>(table_list.size());
  const qto_table_match dump_names(dump->get_tables());
  // The tables the run takes: a name the list repeats counts once.
  std::set<std::u16string> distinct;
  for (std::u16string_view name : table_list) distinct.insert(list_entry_table(dump_names, name));
  tk_trace(3, "Converting file '{}' ({} tables)\n", source, distinct.size());
  events_->tables_found(source, static_cast<int>(distinct.size()));
  distinct.clear();
  ora_tn_validator validator(table_list, database->get_tables());
  summary_.tables_not_selected = dump_names.unnamed_count(table_list);
  walked_list_ = &table_list;  // not changed while the run walks it
  // A table the list names again (in any spelling that finds it) is converted once.
  std::set<std::u16string> named_before;
  for (std::u16string_view name : table_list) {
    check_stop();
    if (named_again(dump_names, name, named_before)) {
      ++tables_done;
      continue;
    }
    set_current_table(std::u16string(name));
    // A report made while the table is set up names its own table.
    error_handler::instance().clear_context();
    count_table(convert_table_guarded(validator, dump_names));
    // The classic reader holds the foreign keys of the table it opened last.
    take_foreign_keys(dump->relationships);
    ++tables_done;
  }
  error_handler::instance().clear_context();
  // Every table was walked: a stop from here on leaves none unconverted.
  walked_list_ = nullptr;
  // Rows the reader found but could not read (it has named them).
  summary_.rows_not_read += opener.reader.m_rows_not_read;
  tables_done = 0;
  tables_total = 0;
}

bool quarto_convertor::named_again(const qto_table_match& dump_names, std::u16string_view entry,
                                   std::set<std::u16string>& named_before) {
  const std::u16string name = list_entry_table(dump_names, entry);
  if (named_before.insert(name).second) return false;
  const std::string note = "Note: the table list names " + tk_ucs2_to_utf8(name) +
                           (name == entry ? "" : " (as " + tk_ucs2_to_utf8(std::u16string(entry)) + ")") +
                           " again; the table is taken once.\n";
  note_run(note);
  return true;
}

void quarto_convertor::count_table(table_outcome outcome) {
  switch (outcome) {
    case table_outcome::converted: ++summary_.tables_converted; break;
    case table_outcome::failed: ++summary_.tables_failed; break;
    case table_outcome::skipped: ++summary_.tables_skipped; break;
  }
}

quarto_convertor::table_outcome quarto_convertor::convert_table_guarded(ora_tn_validator& validator,
                                                                        const qto_table_match& dump_names) {
  error_handler& handler = error_handler::instance();
  try {
    return convert_table(validator, dump_names);
  } catch (const qto_run_stop&) {
    ++summary_.tables_failed;
    throw;
  } catch (const tk_final_exception&) {
    // The user chose to stop, or a signal asked to: the table did not arrive whole.
    interrupted_table_ = get_current_table();
    ++summary_.tables_failed;
    end_table(interrupted_table_, fmt::format("stopped after {} rows, the rest not stored", records_done.load()));
    throw;
  } catch (const tk_exception& e) {
    handler.set_context(get_current_table());
    handler.handle(as_table_failure(e), false);
    if (is_target_exhausted(e)) {
      ++summary_.tables_failed;
      throw qto_run_stop("the target cannot take more: " + std::string(e.what()));
    }
  } catch (const std::exception& e) {
    handler.set_context(get_current_table());
    handler.handle(tk_exception(e.what(), tk_level::recoverable), false);
  }
  return table_outcome::failed;
}

quarto_convertor::table_outcome quarto_convertor::convert_table(ora_tn_validator& validator,
                                                                const qto_table_match& dump_names) {
  records_total = 0;
  records_done = 0;
  kexo_file& source = *opener.source();
  // The table keeps the dump's name however the list spells it.
  const std::u16string name = dump_names.dump_name(get_current_table());
  if (name != get_current_table()) {
    tk_wtrace(2, u"The table list's {} is the dump's table {}", get_current_table(), name);
    set_current_table(name);
  }
  tk_wtrace(3, u"Converting table {}", name);
  events_->table_started(name);
  std::unique_ptr<udb_recordset> dump_table = source.get_table(name, 1);
  if (!dump_table || dump_table->schema.empty())
    throw tk_exception("the table cannot be read: the dump describes no columns for it", tk_level::recoverable);
  const bool acceptable = validator.is_acceptable(name);
  const std::u16string target_name = acceptable ? name : validator.get_safe_name(name);
  // A key that tells a table from an earlier one of the same name
  // ("HR.ORDERS", "EMP.2") is not the name the dump gives it.
  const std::u16string name_in_dump = source.name_in_dump(name);
  const bool existed = database->is_table_exist(target_name);
  if (existed && mode == udb_table_mode::skip) return skip_existing(name, target_name, *dump_table);
  const bool replaces = existed && mode == udb_table_mode::overwrite;
  if (replaces) drop_if_replaceable(target_name, dump_table->schema);
  // The name does not arrive as the dump holds it: said, and counted.
  if (!acceptable) {
    validator.report_rename(u"Table", name, name, target_name);
  } else if (!name_in_dump.empty()) {
    handler_report(name, u"Table \"" + target_name + u"\" is the dump's table \"" + name_in_dump +
                             u"\" under a name of its own: an earlier table of the dump has that name");
  }
  std::unique_ptr<udb_recordset> target;
  try {
    udb_indexes indexes;
    if (!skip_indexes) indexes = dump_table->indexes;
    target = database->create_table(target_name, dump_table->schema, indexes);
  } catch (const tk_exception&) {
    // The trial passed, yet the table was not made: the one dropped is gone.
    if (replaces && !database->is_table_exist(target_name))
      handler_report(name, u"the existing table \"" + target_name +
                               u"\" was dropped to be replaced, but the dump's table could not be created in its "
                               u"place: the existing table and its rows are lost");
    throw;
  }
  if (replaces) ++summary_.tables_replaced;
  if (!existed || mode == udb_table_mode::overwrite) {
    created_objects_.insert(tk_ucs2_to_utf8(target_name));
    tables_created_.insert(name);
    take_checks(name, target_name, *dump_table);
  }
  tk_trace(2, "Right after creating table");
  const std::string renamed = existed ? report_columns_left_out(name, *dump_table, *target) : std::string();
  if (!acceptable) {
    tk_trace(2, "Store generated table name '{}'", target_name);
    tk_wtrace(1, u"udb_validator::add_existing_name({})", target_name);
    validator.add_existing_name(target_name);
  }
  validator.restricted_names.push_back(target_name);
  records_total = dump_table->record_count;
  const std::string existing = !existed                            ? ""
                               : mode == udb_table_mode::overwrite ? "replaced the existing table; "
                                                                   : "added to the existing table; " + renamed;
  // Said after the table's own line, which the console ends with its outcome.
  const bool kept_existing = existed && mode != udb_table_mode::overwrite;
  if (only_definitions) {
    end_table(name, existing + "definition only");
    note_temporary_table(target_name, dump_table->schema.table_kind, kept_existing);
    note_nested_storage(target_name, dump_table->schema);
    note_disabled_keys(target_name, dump_table->indexes, kept_existing);
    return table_outcome::converted;
  }
  const row_counts counts = convert_rows(*dump_table, *target);
  make_rows_durable();
  std::string outcome =
      existing + std::to_string(counts.stored) + (counts.stored == 1 ? " row stored" : " rows stored");
  if (counts.rejected > 0) outcome += ", " + std::to_string(counts.rejected) + " rejected";
  if (!counts.complete) outcome += ", the rest not read";
  end_table(name, outcome);
  note_temporary_table(target_name, dump_table->schema.table_kind, kept_existing);
  note_nested_storage(target_name, dump_table->schema);
  note_disabled_keys(target_name, dump_table->indexes, kept_existing);
  target.reset();  // the target table goes before the dump table
  return counts.complete ? table_outcome::converted : table_outcome::failed;
}

void quarto_convertor::drop_if_replaceable(const std::u16string& target_name, const udb_schema& schema) {
  try {
    oracle_target(*database).check_creatable(target_name, schema);
  } catch (const ora_exception& e) {
    if (is_target_exhausted(e)) throw;  // the run stops on it as it is
    throw ora_exception(e.oracle_error(), std::string(e.what()) + "; the existing table is left as it was");
  } catch (const tk_exception& e) {
    throw tk_exception(std::string(e.what()) + "; the existing table is left as it was", tk_level::recoverable);
  }
  drop_existing(target_name);
}

void quarto_convertor::drop_existing(const std::u16string& target_name) {
  try {
    oracle_target(*database).index_names().release_names_of(target_name);
    database->delete_tab(target_name);
  } catch (const ora_exception& e) {
    if (e.oracle_error() == 54)
      throw tk_exception("Cannot delete table because it is busy with another process", tk_level::recoverable);
    throw;
  }
}

void quarto_convertor::end_table(const std::u16string& name, const std::string& outcome) {
  tk_wtrace(3, u"Table '{}': {}\n", name, tk_utf8_to_ucs2(outcome));
  events_->table_done(name, outcome);
}

void quarto_convertor::make_rows_durable() {
  if (!database || !run_started_) return;
  try {
    database->query(u"COMMIT");
  } catch (const tk_exception& e) {
    error_handler::instance().handle(as_table_failure(e), false);
  }
}

quarto_convertor::row_counts quarto_convertor::convert_rows(udb_recordset& source, udb_recordset& target) {
  error_handler& handler = error_handler::instance();
  const std::u16string name = get_current_table();
  row_counts counts;
  // The Oracle writer stores a value its column cannot hold as NULL and
  // names it; the record it belongs to is known here.
  const auto* oracle_rows = dynamic_cast<const ora_table*>(&target);
  source.reset();
  while (!source.is_eof()) {
    check_stop();
    tk_trace(1, "Converting record #{}", records_done + 1);
    const udb_record* record = nullptr;
    try {
      record = source.get_item();
    } catch (const kexo_row_end& e) {
      // The framing is lost: the rest of the table cannot be read.
      handler.set_context(name);
      handler.handle(e, false);
      counts.complete = false;
      break;
    } catch (const tk_exception& e) {
      // One bad record; the table has stepped over it.
      handler.set_record_context(name, static_cast<int>(records_done + 1));
      handler.handle(as_table_failure(e), false);
      ++counts.rejected;
      ++summary_.rows_rejected;
      source.next();
      ++records_done;
      continue;
    }
    if (!record) break;
    bool stored = false;
    try {
      target.append_record(*record);
      ++counts.stored;
      ++summary_.rows_stored;
      stored = true;
    } catch (const tk_exception& e) {
      handler.set_record_context(name, static_cast<int>(records_done + 1));
      ++counts.rejected;
      ++summary_.rows_rejected;
      if (is_target_exhausted(e)) {
        handler.handle(tk_exception(std::string(e.what()) + "; the run stops here, the rows stored so far are kept",
                                    tk_level::recoverable),
                       false);
        throw qto_run_stop("the target cannot take more: " + std::string(e.what()));
      }
      handler.handle(qto_rejected_row(e, *record, source.indexes), false);
    }
    if (stored && oracle_rows && !oracle_rows->cell_losses.empty()) {
      handler.set_record_context(name, static_cast<int>(records_done + 1));
      for (const std::string& loss : oracle_rows->cell_losses)
        handler.handle(tk_exception(loss, tk_level::recoverable), false);
    }
    source.next();
    ++records_done;
    events_->rows_progress(records_done, opener.reader.dump_percent());
  }
  return counts;
}

qto_run_summary quarto_convertor::run_summary() const {
  std::lock_guard<std::mutex> lock(summary_mutex_);
  return published_summary_;
}
