#include "app/qto_console_events.h"

#include <chrono>
#include <utility>

#include "TK/tk_front.h"
#include "TK/tk_threa.h"
#include "TK/tk_utils.h"
#include "app/qto_stream.h"

namespace {

double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

qto_console_events::qto_console_events(const tk_converter& owner)
    : qto_console_events(owner, qto_progress_line(qto_stdout_is_terminal(), steady_seconds, qto_terminal_columns())) {}

qto_console_events::qto_console_events(const tk_converter& owner, qto_progress_line progress)
    : owner_(owner), progress_(std::move(progress)) {}

bool qto_console_events::silent() const { return owner_.silent; }

void qto_console_events::reading(const std::u16string& path) {
  if (!silent()) qto_out(u"Reading file " + path + u"\n");
}

// Data not read is a loss: said even when silent.
void qto_console_events::dump_notice(const std::string& notice) { qto_err(notice + "\n"); }

void qto_console_events::tables_found(const std::u16string&, int count) {
  if (!silent())
    qto_out("Converting Oracle dump file (" + std::to_string(count) + (count == 1 ? " table)\n" : " tables)\n"));
}

// The line stays open until the table is done, so the user sees which
// table a long conversion is in.
void qto_console_events::table_started(const std::u16string& name) {
  if (silent()) return;
  table_ = name;
  const std::u16string head = u"Converting table " + name;
  qto_out(head);
  progress_.begin(tk_ucs2_to_ansi(head));
}

void qto_console_events::rows_progress(std::int64_t rows, int dump_percent) {
  if (!progress_.active()) return;
  // A report has ended the table's line: the rows go on showing below it,
  // on a line the outcome's own line ("Table BIG (...)") replaces.
  if (!progress_.detached() && !tk_console_line_open()) progress_.detach(tk_ucs2_to_ansi(u"Table " + table_));
  if (const auto drawing = progress_.update(rows, dump_percent)) tk_console_draw(drawing->draw, drawing->undo);
}

void qto_console_events::table_done(const std::u16string& name, const std::string& outcome) {
  progress_.end();
  if (silent()) return;
  // A report during the table has ended its line: the outcome names it again.
  if (tk_console_line_open()) qto_out(" (" + outcome + ")\n");
  else qto_out(u"Table " + name + u" (" + tk_utf8_to_ucs2(outcome) + u")\n");
}

void qto_console_events::note(const std::string& text) {
  if (!silent()) qto_out(text);
}

void qto_console_events::failed(const std::string& what) {
  if (!silent()) qto_err(what + "\n");
}

void qto_console_events::ended(const qto_run_summary& summary) {
  if (!silent()) qto_out(qto_summary_text(summary));
}
