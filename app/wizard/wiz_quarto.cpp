/*
 * Answers the wizard's questions about settings, progress and the last run from the one
 * quarto_convertor. The run queries first ask run_started(), so before a run they give empty lists
 * or false instead of reading a summary.
 */
#include "app/wizard/wiz_quarto.h"

wiz_oracle_settings wiz_quarto::oracle_settings() const {
  return {convertor_.host, convertor_.user, convertor_.password, convertor_.port};
}

void wiz_quarto::store_oracle_settings(const wiz_oracle_settings& s) {
  convertor_.store_oracle_settings(s.host, s.user, s.password, s.port);
}

int wiz_quarto::run_progress() { return convertor_.progress_percent(convertor_.opener.reader.get_local_progress()); }

std::vector<std::string> wiz_quarto::run_summary_lines() const {
  if (!convertor_.run_started()) return {};
  return qto_summary_lines(convertor_.run_summary());
}

bool wiz_quarto::run_lost() const { return convertor_.run_started() && convertor_.run_summary().lost(); }

bool wiz_quarto::run_selected_nothing() const {
  return convertor_.run_started() && convertor_.run_summary().nothing_selected;
}

bool wiz_quarto::run_ended_early() const {
  return convertor_.run_started() && !convertor_.run_summary().stopped.empty();
}

bool wiz_quarto::run_failed() const {
  // Works on a copy of the summary, takes out what the stop caused and lets lost() judge the rest.
  // If the stop cut the only failed table short, tables_failed goes from 1 to 0; with two failed,
  // one remains.
  if (!convertor_.run_started()) return false;
  // What a stop alone leaves behind (the statements not reached, the reason)
  // is no failure.
  qto_run_summary besides_stop = convertor_.run_summary();
  besides_stop.stopped.clear();
  besides_stop.statements_not_run = 0;
  if (convertor_.stopped_inside_table()) --besides_stop.tables_failed;  // the table the stop cut short
  return besides_stop.lost();
}

std::vector<std::string> wiz_quarto::run_notes() const {
  if (!convertor_.run_started()) return {};
  return convertor_.run_summary().notes;
}
