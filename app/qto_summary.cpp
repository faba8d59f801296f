/*
 * Turns the counters of one run into the text its user reads. qto_summary_lines builds the lines
 * in a fixed order and qto_summary_text joins them; lost() decides whether the closing line may
 * claim success or must say that something is missing. The summary is only read here, so a new
 * counter that stands for a loss takes effect in the outcome only once lost() tests it too.
 */
#include "app/qto_summary.h"

#include <cmath>

#include <fmt/format.h>

namespace {

std::string tables_text(int count) { return count == 1 ? "1 table" : std::to_string(count) + " tables"; }

// The outcome of a run that lost nothing: how much of the dump it covered.
std::string arrived_text(const qto_run_summary& s) {
  // The selection is tested first because "everything" would be untrue with tables unselected.
  // With 2 tables not selected and 1 skipped the text reads "Result: every selected table arrived;
  // 2 tables of the dump were not selected; 1 table was left as it was in the target (skip mode)."
  std::string text = s.tables_not_selected > 0 ? "Result: every selected table arrived"
                     : s.tables_skipped > 0    ? "Result: everything converted arrived"
                                               : "Result: everything the dump held arrived";
  if (s.tables_not_selected > 0)
    text += fmt::format("; {} of the dump {} not selected", tables_text(s.tables_not_selected),
                        s.tables_not_selected == 1 ? "was" : "were");
  if (s.tables_skipped > 0)
    text += fmt::format("; {} left as {} in the target (skip mode)",
                        tables_text(s.tables_skipped) + (s.tables_skipped == 1 ? " was" : " were"),
                        s.tables_skipped == 1 ? "it was" : "they were");
  return text + ".";
}

}  // namespace

bool qto_run_summary::lost() const {
  // Statements left out are a loss only beyond those left out by design: 3 and 3 is none, 4 and 3
  // is one. Skipped tables do not count unless they are short of rows.
  return reports > 0 || tables_failed > 0 || tables_short > 0 || rows_rejected > 0 || rows_not_read > 0 ||
         statements_failed > 0 || statements_left_out > statements_by_design || statements_not_run > 0 ||
         !stopped.empty();
}

std::string qto_elapsed_text(double seconds) {
  // The negated test also catches NaN, which would pass a plain `seconds < 0`.
  if (!(seconds >= 0)) seconds = 0;
  if (seconds < 60) return fmt::format("{:.1f} s", seconds);
  // Rounded before it is split, so that 119.6 gives "2 min 00 s" and not "1 min 60 s".
  const auto whole = static_cast<std::int64_t>(std::llround(seconds));
  if (whole < 3600) return fmt::format("{} min {:02d} s", whole / 60, whole % 60);
  return fmt::format("{} h {:02d} min", whole / 3600, whole % 3600 / 60);
}

std::vector<std::string> qto_summary_lines(const qto_run_summary& s) {
  std::vector<std::string> lines;
  std::string tables =
      fmt::format("Tables: {} converted, {} failed, {} skipped", s.tables_converted, s.tables_failed, s.tables_skipped);
  if (s.tables_short > 0) tables += fmt::format(" ({} holding fewer rows than the dump)", s.tables_short);
  lines.push_back(tables);
  if (s.tables_replaced > 0)
    lines.push_back(fmt::format("Replaced: {} existing {} of the target", s.tables_replaced,
                                s.tables_replaced == 1 ? "table" : "tables"));
  std::string rows = fmt::format("Rows: {} stored, {} rejected", s.rows_stored, s.rows_rejected);
  if (s.rows_not_read > 0) rows += fmt::format(", {} not read", s.rows_not_read);
  lines.push_back(rows);
  std::string statements = fmt::format("Statements: {} run, {} failed, {} left out", s.statements_run,
                                       s.statements_failed, s.statements_left_out);
  if (s.statements_by_design > 0)
    statements += fmt::format(" ({} {} the run does not create)", s.statements_by_design,
                              s.statements_by_design == 1 ? "foreign key" : "foreign keys");
  if (s.statements_not_run > 0) statements += fmt::format(", {} not run", s.statements_not_run);
  lines.push_back(statements);
  lines.push_back(fmt::format("Time: {}; destination: {}", qto_elapsed_text(s.elapsed_seconds), s.destination));
  if (!s.stopped.empty()) lines.push_back("The run stopped early: " + s.stopped);
  // A loss outranks an empty selection: with both, the closing line reports the loss.
  if (s.nothing_selected && !s.lost()) lines.push_back("Result: no table was selected, so no table was converted.");
  else if (!s.lost()) lines.push_back(arrived_text(s));
  else if (s.reports == 0)  // a stop, or rows not read: the lines above say what
    lines.push_back("Result: not everything arrived.");
  else
    lines.push_back(fmt::format("Result: not everything arrived ({} {} reported).", s.reports,
                                s.reports == 1 ? "problem" : "problems"));
  return lines;
}

std::string qto_summary_text(const qto_run_summary& s) {
  std::string text;
  for (const std::string& line : qto_summary_lines(s)) text += line + "\n";
  return text;
}
