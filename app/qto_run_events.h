// qto_run_events: what a conversion run tells its user, as events. The run
// (and the dump opener before it) emits them in this order: reading, the
// dump's notices, the tables found, each table started and done, notes on
// the run as a whole, and the end. Each program has its own sink that owns
// the texts and where they go: standard output and error for the console
// program (qto_console_events), the front end's log box for the wizard
// (qto_front_end_events). Reports of single failures (a row, a table, a
// statement) are not events: they go through the error handler, which
// counts them. Called on the thread that runs the conversion.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/qto_summary.h"

class tk_converter;

class qto_run_events {
 public:
  virtual ~qto_run_events() = default;

  // The dump at `path` is being read; the run's count of losses begins.
  virtual void reading(const std::u16string& path) = 0;
  // The dump holds more than the run can read (a compound or cut dump).
  virtual void dump_notice(const std::string& notice) = 0;
  // The run converts `count` tables of the dump at `path`.
  virtual void tables_found(const std::u16string& path, int count) = 0;
  virtual void table_started(const std::u16string& name) = 0;
  // The rows of the table under way handled so far, and the share of the
  // dump read (0..100, -1 unknown). Called per row: a sink that shows it
  // decides how often; by default nothing.
  virtual void rows_progress(std::int64_t /*rows*/, int /*dump_percent*/) {}
  // `outcome`: what became of the table ("14 rows stored", "skipped: ...").
  virtual void table_done(const std::u16string& name, const std::string& outcome) = 0;
  // A remark on the run as a whole, one line with its line end.
  virtual void note(const std::string& text) = 0;
  // An error nothing expected ended the run.
  virtual void failed(const std::string& what) = 0;
  // A run that reached its tables ended; `summary` says what it did.
  virtual void ended(const qto_run_summary& summary) = 0;
};

enum class qto_program { wizard, console };

// The sink of `program`; `owner` holds the silent flag and must outlive it.
std::unique_ptr<qto_run_events> qto_make_run_events(qto_program program, const tk_converter& owner);
