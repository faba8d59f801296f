#include "app/qto_console_events.h"

#include "TK/tk_front.h"
#include "TK/tk_threa.h"
#include "TK/tk_utils.h"
#include "app/qto_stream.h"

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
  if (!silent()) qto_out(u"Converting table " + name);
}

void qto_console_events::table_done(const std::u16string& name, const std::string& outcome) {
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
