// qto_run_summary: what one conversion run did, counted as it went: the
// tables converted, failed and skipped, the rows stored and rejected, the
// dump's statements run, failed and left out, the reports the error handler
// had (every one a loss or a refusal), how long the run took and where it
// wrote. The run fills it; the console prints it and derives its exit
// status from it, the wizard's finish page shows it. A plain value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct qto_run_summary {
  int tables_converted = 0;
  int tables_failed = 0;          // not created, not found in the dump, or read only in part
  int tables_skipped = 0;         // existed in the target in skip mode (as asked)
  int tables_short = 0;           // of those skipped, the ones holding fewer rows than the dump
  bool nothing_selected = false;  // the table list was empty: nothing to convert
  int tables_not_selected = 0;    // tables of the dump the table list did not name
  int tables_replaced = 0;        // existed in the target and were dropped for the dump's (overwrite mode)
  std::int64_t rows_stored = 0;
  std::int64_t rows_rejected = 0;
  std::int64_t rows_not_read = 0;  // found in the dump but not readable (damage)
  int statements_run = 0;
  int statements_failed = 0;
  int statements_left_out = 0;
  int statements_by_design = 0;  // of those left out, foreign keys: noted, not lost
  int statements_not_run = 0;    // never reached: the run stopped before them
  int reports = 0;               // losses and refusals reported during the run
  double elapsed_seconds = 0;
  std::string destination;  // UTF-8
  std::string stopped;      // why the run ended early, empty when it did not
  // The run's remarks on the whole run as its program printed them, each
  // without a line end (foreign keys not created, CHECK constraints left
  // out, ...). Not losses: lost() does not read them, nor the lines below.
  std::vector<std::string> notes;

  // Something did not arrive as the dump holds it, or the run ended early.
  bool lost() const;
};

// The summary's lines (each without a line end): the counts, the time and
// the destination, and the outcome. The outcome claims that everything the
// dump held arrived only when every table was converted whole: a table left
// as it was in skip mode is named as such, and so are the dump's tables a
// table list left out.
std::vector<std::string> qto_summary_lines(const qto_run_summary& s);
// The lines joined, each followed by a line end.
std::string qto_summary_text(const qto_run_summary& s);
// "0.4 s", "2 min 05 s", "1 h 02 min".
std::string qto_elapsed_text(double seconds);
