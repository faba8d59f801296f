// quarto_convertor: the conversion engine of both programs.
//
// One object, built by the entry function right after the logger and the
// error handler and living until it returns. It holds the settings of a
// conversion (udb_converter), the Oracle side (oracle_converter_impl: the
// engine, the connection settings, the target database) and the dump side
// (the opener with the one reader and the opened dump). Its operator() is
// the conversion run: table by table, record by record, then the SQL
// statements the dump carries; it counts every outcome in a summary
// (run_summary) that the console prints and the wizard's finish page shows.
// What the run tells its user goes out as events (qto_run_events.h) to the
// program's own sink, which owns the texts.
//
// Threads. The wizard's GUI thread changes the settings between runs; the
// connect, open and run each happen on one worker at a time. While a run
// works, any thread may read the counters, `finished`, current_table (via
// get_current_table) and progress_percent(), and may ask the run to stop
// (request_stop, as tk_thread::terminate does): the run stops between two
// records or two tables, after the insert under way has committed, so the
// target holds whole rows only; request_pause holds it at the same places
// until resume or a stop. The console program uses its main thread for
// everything.
//
// The wizard's convertor loads the remembered settings (the per-user
// settings file, section Software\Morrowgate\Tessaly) when it is built and
// saves them when it is destroyed; the console's touches no settings file.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "TK/tk_reg.h"
#include "TK/tk_singl.h"
#include "UDB/udb_converter.h"
#include "app/qto_opener.h"
#include "app/qto_oracle.h"
#include "app/qto_run_events.h"
#include "app/qto_summary.h"

class udb_profile;
struct udb_option;

class quarto_convertor : public udb_converter,
                         public oracle_converter_impl,
                         public tk_singleton<quarto_convertor>,
                         public tk_serializer {
 public:
  // Raises a level-1 tk_exception when no OCI library loads, tk_singl 35
  // when a convertor exists.
  explicit quarto_convertor(qto_program program);
  ~quarto_convertor() override;

  // The conversion run. REQUIRES: a connected target (otherwise the run
  // reports that it cannot start and ends); in the wizard an opened dump.
  void operator()() override;

  // The names of the opened dump's tables. REQUIRES: an opened dump
  // (internal error qto_conv 168 otherwise).
  std::vector<std::u16string> get_all_tables();

  // Exchanges the remembered settings with the settings file: store true
  // saves them, false loads them (defaults first). False when the file
  // cannot be had or a value not exchanged.
  bool serialize(bool store);

  // Applies a loaded profile (generic settings, tables, Oracle settings,
  // "convert sql"). A password the profile holds that cannot be opened on
  // this account raises a level-1 tk_exception before anything changes.
  bool load_profile(udb_profile& profile);
  bool store_profile(udb_profile& profile);
  // False when the file is not a profile; udb_profile::error_text-like
  // detail in profile_error(). A missing file raises the level-1 error
  // "Profile does not exist. ..."; a profile whose log or database would
  // overwrite a file the run uses (the profile, its dump, the database, the
  // settings or key file; qto_run_files.h) raises a level-1 error before
  // anything is applied, unless logging is held (the console then checks
  // all files).
  bool load_profile_file(const std::u16string& path);
  bool store_profile_file(const std::u16string& path);
  const std::string& profile_error() const { return profile_error_; }

  // The convert-SQL setting together with the reader's statement collection.
  void set_convert_sql(bool on);

  // Overall progress of the run in percent (0..100): tables done, the share
  // of the current table's records, and `local_progress` (the reader's
  // percent of the current table), all over the table count. 64-bit.
  int progress_percent(int local_progress) const;

  bool is_console() const { return program_ == qto_program::console; }
  // The last run reached its table pass (it had a target and a dump).
  bool run_started() const { return run_started_.load(); }
  // What the last run did; empty counts before the first run ends. Any
  // thread (under a lock); complete once `finished` is set.
  qto_run_summary run_summary() const;
  // The last run was stopped inside a table, which its summary counts as
  // failed. After the run has ended.
  bool stopped_inside_table() const { return !interrupted_table_.empty(); }

  bool convert_sql = false;
  bool use_schema = false;

 private:
  std::unique_ptr<qto_run_events> events_;  // made before the opener, which reports through it

 public:
  kexo_opener_t opener;

 private:
  // One remembered setting of an option (qto_settings.cpp); the mode and
  // the sealed password pass through the caller's stand-ins.
  bool exchange_option(const udb_option& option, tk_dword& stored_mode, std::u16string& stored_password, bool store);
  // The refusal of load_profile_file (qto_settings.cpp).
  void check_profile_files(const udb_profile& profile, const std::string& profile_path) const;

  enum class table_outcome { converted, failed, skipped };
  struct row_counts {
    std::int64_t stored = 0;
    std::int64_t rejected = 0;
    bool complete = true;  // false when the rest of the table could not be read
  };
  // The parts of the run (qto_run.cpp, qto_sql.cpp).
  void run_guarded();
  void write_dump_notices();
  // Reports the trace log's lines that the file did not take (a full disk).
  void report_log_losses();
  // Takes the foreign keys the reader holds now into those seen.
  void take_foreign_keys(const udb_relationships& keys);
  // A remark on the run as a whole (its line end included): traced, sent
  // to the program's sink and kept in the summary.
  void note_run(const std::string& note);
  void note_foreign_keys();
  void note_checks_left_out();
  // Counts the dump's statements a run that does not convert them leaves
  // out, by kind.
  void note_statements_not_collected();
  // Says that a global temporary table of the dump was made an ordinary
  // table, where the target makes no temporary tables.
  void note_temporary_table(const std::u16string& target_name, udb_table_kind kind, bool existed);
  // Says that a table is a nested table's storage table, which the dump
  // gives no definition of its own.
  void note_nested_storage(const std::u16string& target_name, const udb_schema& schema);
  void note_disabled_keys(const std::u16string& target_name, const udb_indexes& keys, bool existed);
  // Names each index the dump lists that no converted table carries.
  void report_indexes_not_read();
  void run_tables();
  // Whether the table list's `entry` names a table named before (noted,
  // then passed over); remembers it in `named_before` otherwise.
  bool named_again(const class qto_table_match& dump_names, std::u16string_view entry,
                   std::set<std::u16string>& named_before);
  void count_table(table_outcome outcome);
  table_outcome convert_table_guarded(class ora_tn_validator& validator, const class qto_table_match& dump_names);
  table_outcome convert_table(class ora_tn_validator& validator, const class qto_table_match& dump_names);
  // Overwrite mode: the existing table is dropped only once the target has
  // shown it takes the dump's table; otherwise it is kept and the table fails.
  void drop_if_replaceable(const std::u16string& target_name, const udb_schema& schema);
  void drop_existing(const std::u16string& target_name);
  // The table in skip mode (qto_existing.cpp): left as it is, its rows and
  // the dump's counted; fewer in the target is reported.
  table_outcome skip_existing(const std::u16string& name, const std::u16string& target_name, udb_recordset& dump_table);
  std::int64_t count_dump_rows(udb_recordset& source, bool& whole);
  // Reports each dump column the existing table lacks; returns the columns
  // it holds under another name ("column R&D as R_D; "), or empty.
  std::string report_columns_left_out(const std::u16string& name, const udb_recordset& dump_table,
                                      const udb_recordset& target);
  void end_table(const std::u16string& name, const std::string& outcome);
  row_counts convert_rows(udb_recordset& source, udb_recordset& target);
  // Commits the session: the embedded engine makes rows durable in groups,
  // and a table's line or the summary says "stored" only of rows in the file.
  void make_rows_durable();
  // The dump's statements in order; a stop counts those not reached.
  void run_sql_statements();
  void run_sql_statement(const std::string& statement, int number);
  // One statement as text: judged, then run, counted and reported.
  void run_statement_text(const std::u16string& text, int number);
  // The CHECK constraints of a table the run created: each a statement
  // for the SQL pass when statements are run, else a loss, said.
  void take_checks(const std::u16string& name, const std::u16string& target_name, const udb_recordset& dump_table);
  int statements_handled() const;  // run, failed and left out so far
  // Whether a statement from the dump would act on an object of the target
  // that this run did not create; the reason when it would.
  std::string reaches_beyond_the_run(std::string_view statement);
  bool target_holds_object(const std::string& name);
  void report_unexpected(const std::exception& e);
  void check_stop() const;
  // Why the run stopped early, with the table under way and the tables not
  // reached named.
  std::string stop_description() const;
  // "; N statements not run (#k to #n)", or empty when none was left.
  std::string statements_not_run_text() const;

  qto_program program_;
  std::atomic<bool> run_started_{false};
  std::string profile_error_;
  // Every foreign key of the dump the run has read, once each: the reader's
  // list holds those of the table it opened last (classic) or grows as it
  // reads on (Data Pump).
  std::set<std::u16string> foreign_keys_seen_;
  // The objects this run created in the target (tables from the dump, and
  // what its statements created), named as the target names them (UTF-8):
  // the only ones a statement from the dump may change.
  std::set<std::string> created_objects_;
  // The dump's names of the tables this run created (its keys and indexes
  // were made with them).
  std::set<std::u16string> tables_created_;
  // Statements that create the CHECK constraints of the tables created,
  // run after the dump's own.
  std::vector<std::u16string> check_statements_;
  // CHECK constraints of the tables created that a run without the dump's
  // statements leaves out.
  std::size_t checks_left_out_ = 0;
  std::u16string interrupted_table_;  // the table a stop cut short
  // The list the run walks, for a stop's summary of the tables not reached;
  // null before and after the walk.
  const udb_table_list* walked_list_ = nullptr;
  qto_run_summary summary_;  // the run's own, written by the run's thread only
  mutable std::mutex summary_mutex_;
  qto_run_summary published_summary_;
};
