// qto_console_events: the console program's texts for a run's events.
// Progress lines and the summary go to standard output, unless silent;
// notices of data not read go to standard error and count as reports.
// A table's line is opened when the table starts and closed with its outcome;
// on a terminal it shows the rows as they go (qto_progress_line) and is put
// back as it was before its outcome or a report is written.
#pragma once

#include "app/qto_progress_line.h"
#include "app/qto_run_events.h"

class qto_console_events : public qto_run_events {
 public:
  // `owner` holds the silent flag and must outlive this sink. `progress`:
  // how the table's line shows its rows (by default: standard output's
  // terminal, if it is one, and the steady clock).
  explicit qto_console_events(const tk_converter& owner);
  qto_console_events(const tk_converter& owner, qto_progress_line progress);

  void reading(const std::u16string& path) override;
  void dump_notice(const std::string& notice) override;
  void tables_found(const std::u16string& path, int count) override;
  void table_started(const std::u16string& name) override;
  void rows_progress(std::int64_t rows, int dump_percent) override;
  void table_done(const std::u16string& name, const std::string& outcome) override;
  void note(const std::string& text) override;
  void failed(const std::string& what) override;
  void ended(const qto_run_summary& summary) override;

 private:
  bool silent() const;
  const tk_converter& owner_;
  qto_progress_line progress_;
  std::u16string table_;  // the table under way
};
