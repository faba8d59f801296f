// wiz_convertor: what the wizard's pages ask of the conversion driver. The
// program's implementation (wiz_quarto) hands every call to the one
// quarto_convertor, its dump opener and reader, which the console program
// uses as well; the pages hold no conversion logic of their own. Tests may
// put a stand-in here to drive the pages through chosen outcomes.
//
// Threads: settings are read and written on the GUI thread while no worker
// runs. connect() runs on the connect worker (or on the GUI thread in
// profile mode); opener() and run() are the functors of the reading and
// progress pages' workers. The progress getters and settings().counters may
// be read from the GUI thread while a worker runs.
#pragma once

#include <string>
#include <vector>

#include "UDB/udb_converter.h"

class tk_thread_functor;

struct wiz_oracle_settings {
  std::u16string host;
  std::u16string user;
  std::u16string password;
  std::u16string port;
};

class wiz_convertor {
 public:
  virtual ~wiz_convertor() = default;

  // The settings and counters every conversion has (source, destination,
  // log file, options, table list, counters, finished).
  virtual udb_converter& settings() = 0;
  virtual wiz_oracle_settings oracle_settings() const = 0;
  virtual void store_oracle_settings(const wiz_oracle_settings& s) = 0;
  virtual bool convert_sql() const = 0;
  // Also switches the dump reader's statement collection.
  virtual void set_convert_sql(bool on) = 0;

  // Connects to `service` with the Oracle settings, replacing an earlier
  // target. Throws what the connection throws (ora_exception for an Oracle
  // error).
  virtual void connect(const std::u16string& service) = 0;
  virtual bool connected() const = 0;
  // Releases the target after a run, so that nothing of it stays open or
  // locked while the wizard shows its outcome. GUI thread, no worker running.
  virtual void disconnect() {}

  // The reading page's work: opens settings().source.
  virtual tk_thread_functor& opener() = 0;
  // The progress page's work: the conversion run.
  virtual tk_thread_functor& run() = 0;

  // The reader's overall percent (-1 failed, 100 done).
  virtual int read_progress() = 0;
  // The run's overall percent (0..100) from its counters and the reader's
  // percent of the current table.
  virtual int run_progress() = 0;
  virtual bool compound_dump() const = 0;
  virtual bool first_multifile_part() const = 0;
  // The opened dump's table names in the reader's order.
  virtual std::vector<std::u16string> all_tables() = 0;

  // A missing file raises a level-1 tk_exception; false when it cannot be
  // parsed or applied.
  virtual bool load_profile_file(const std::u16string& path) = 0;
  virtual bool store_profile_file(const std::u16string& path) = 0;
  // Why the last profile load or store answered false (UTF-8).
  virtual std::string profile_error() const = 0;

  // The last run's summary (qto_summary_lines), empty before a run has
  // ended, and whether it lost anything. GUI thread, after the run.
  virtual std::vector<std::string> run_summary_lines() const = 0;
  virtual bool run_lost() const = 0;
  // The last run had no table to convert (none was selected).
  virtual bool run_selected_nothing() const = 0;
  // The last run ended before its end (Abort, Cancel, a full target).
  virtual bool run_ended_early() const { return false; }
  // The last run lost something for another reason than ending early (a
  // failed table, a rejected row, a statement left out, a problem reported).
  virtual bool run_failed() const { return run_lost(); }
  // The last run's remarks on the whole run, as the console prints them
  // (foreign keys, CHECK constraints, statements left out), one a line.
  virtual std::vector<std::string> run_notes() const { return {}; }
  // Whether the embedded engine answers in place of Oracle: the database
  // name is then the path of a database file on this computer.
  virtual bool embedded_engine() const { return false; }
};
