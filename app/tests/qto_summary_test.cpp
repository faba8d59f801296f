// The run's summary: its lines and when a run counts as having lost
// something.
#include <gtest/gtest.h>

#include "app/qto_summary.h"

namespace {

TEST(qto_summary, a_clean_run_and_a_run_with_losses) {
  qto_run_summary s;
  s.tables_converted = 3;
  s.tables_skipped = 1;  // skipped as asked: not a loss
  s.rows_stored = 23;
  s.statements_run = 2;
  s.elapsed_seconds = 0.42;
  s.destination = "/data/t.db";
  EXPECT_FALSE(s.lost());
  // A skipped table is left as it was: the result does not claim that the
  // dump's rows arrived.
  EXPECT_EQ(qto_summary_text(s),
            "Tables: 3 converted, 0 failed, 1 skipped\n"
            "Rows: 23 stored, 0 rejected\n"
            "Statements: 2 run, 0 failed, 0 left out\n"
            "Time: 0.4 s; destination: /data/t.db\n"
            "Result: everything converted arrived; 1 table was left as it was in the target (skip mode).\n");
  qto_run_summary all = s;
  all.tables_skipped = 0;
  EXPECT_EQ(qto_summary_lines(all).back(), "Result: everything the dump held arrived.");
  all.tables_skipped = 2;
  EXPECT_EQ(qto_summary_lines(all).back(),
            "Result: everything converted arrived; 2 tables were left as they were in the target (skip mode).");
  const struct {
    const char* what;
    void (*change)(qto_run_summary&);
  } losses[] = {
      {"a report", [](qto_run_summary& x) { x.reports = 1; }},
      {"a failed table", [](qto_run_summary& x) { x.tables_failed = 1; }},
      {"a rejected row", [](qto_run_summary& x) { x.rows_rejected = 1; }},
      {"a failed statement", [](qto_run_summary& x) { x.statements_failed = 1; }},
      {"a statement left out", [](qto_run_summary& x) { x.statements_left_out = 1; }},
      {"an early stop", [](qto_run_summary& x) { x.stopped = "the target cannot take more"; }},
      {"a skipped table short of the dump's rows", [](qto_run_summary& x) { x.tables_short = 1; }},
      {"rows not read", [](qto_run_summary& x) { x.rows_not_read = 3; }},
      {"statements not run", [](qto_run_summary& x) { x.statements_not_run = 2; }},
  };
  for (const auto& l : losses) {
    qto_run_summary lost = s;
    l.change(lost);
    EXPECT_TRUE(lost.lost()) << l.what;
    // A loss that no report counted (a stop, rows not read) is not told as "0 problems".
    if (lost.reports == 0) {
      EXPECT_EQ(qto_summary_lines(lost).back(), "Result: not everything arrived.") << l.what;
    }
  }
  s.reports = 2;
  s.stopped = "the target cannot take more: ORA-01157";
  s.statements_not_run = 7;
  const auto lines = qto_summary_lines(s);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[2], "Statements: 2 run, 0 failed, 0 left out, 7 not run");
  EXPECT_EQ(lines[4], "The run stopped early: the target cannot take more: ORA-01157");
  EXPECT_EQ(lines[5], "Result: not everything arrived (2 problems reported).");
}

// A foreign key left out is counted and said, but the run creates no
// foreign keys by design: it is no loss; another statement left out beside
// it is.
TEST(qto_summary, a_foreign_key_left_out_is_counted_but_not_lost) {
  qto_run_summary s;
  s.tables_converted = 1;
  s.statements_left_out = 2;
  s.statements_by_design = 2;
  EXPECT_FALSE(s.lost());
  const auto lines = qto_summary_lines(s);
  EXPECT_EQ(lines[2], "Statements: 0 run, 0 failed, 2 left out (2 foreign keys the run does not create)");
  EXPECT_EQ(lines.back(), "Result: everything the dump held arrived.");
  s.statements_left_out = 3;
  EXPECT_TRUE(s.lost());
}

TEST(qto_summary, a_skipped_table_short_of_rows_is_counted_and_an_empty_selection_is_said) {
  qto_run_summary s;
  s.tables_skipped = 2;
  s.tables_short = 1;
  s.reports = 1;
  const auto lines = qto_summary_lines(s);
  EXPECT_EQ(lines.front(), "Tables: 0 converted, 0 failed, 2 skipped (1 holding fewer rows than the dump)");
  EXPECT_EQ(lines.back(), "Result: not everything arrived (1 problem reported).");
  qto_run_summary none;
  none.nothing_selected = true;
  EXPECT_FALSE(none.lost());
  EXPECT_EQ(qto_summary_lines(none).back(), "Result: no table was selected, so no table was converted.");
}

// A run over a table list or a selection says how much of the dump it left
// out, never that everything the dump held arrived.
TEST(qto_summary, a_partial_selection_is_told_from_a_whole_dump) {
  const struct {
    int not_selected, skipped;
    const char* result;
  } cases[] = {
      {0, 0, "Result: everything the dump held arrived."},
      {1, 0, "Result: every selected table arrived; 1 table of the dump was not selected."},
      {3, 0, "Result: every selected table arrived; 3 tables of the dump were not selected."},
      {2, 1,
       "Result: every selected table arrived; 2 tables of the dump were not selected; 1 table was left as it was in "
       "the target (skip mode)."},
  };
  for (const auto& c : cases) {
    qto_run_summary s;
    s.tables_converted = 1;
    s.tables_not_selected = c.not_selected;
    s.tables_skipped = c.skipped;
    EXPECT_FALSE(s.lost());
    EXPECT_EQ(qto_summary_lines(s).back(), c.result);
  }
}

TEST(qto_summary, elapsed_time_reads_naturally_at_every_length) {
  EXPECT_EQ(qto_elapsed_text(0), "0.0 s");
  EXPECT_EQ(qto_elapsed_text(59.94), "59.9 s");
  EXPECT_EQ(qto_elapsed_text(125), "2 min 05 s");
  EXPECT_EQ(qto_elapsed_text(3725), "1 h 02 min");
  EXPECT_EQ(qto_elapsed_text(-1), "0.0 s");
}

}  // namespace
