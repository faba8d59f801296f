#include "app/qto_front_end_events.h"

#include "TK/tk_errh.h"
#include "TK/tk_front.h"
#include "TK/tk_utils.h"

void qto_front_end_events::reading(const std::u16string& path) {
  // The wizard may read several dumps in one session: a run's count of
  // losses begins with the reading of its dump.
  error_handler::instance().reset_reports();
  tk_front_end& front = tk_front_end::instance();
  front.start_timer(200);
  front.write_log(u"Reading file '" + path + u"'\n");
}

void qto_front_end_events::tables_found(const std::u16string& path, int count) {
  tk_front_end::instance().write_log(u"Converting file '" + path + u"' (" + tk_utf8_to_ucs2(std::to_string(count)) +
                                     (count == 1 ? u" table)\n" : u" tables)\n"));
}

void qto_front_end_events::table_done(const std::u16string& name, const std::string& outcome) {
  tk_front_end::instance().write_log(u"Table '" + name + u"': " + tk_utf8_to_ucs2(outcome) + u"\n");
}

void qto_front_end_events::note(const std::string& text) { tk_front_end::instance().write_log(text); }

void qto_front_end_events::failed(const std::string& what) { tk_front_end::instance().error(what); }
