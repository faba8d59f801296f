#include "app/qto_opener.h"

#include "TK/tk_errh.h"
#include "TK/tk_front.h"
#include "TK/tk_log.h"
#include "app/qto_stream.h"
#include "port/sys/process.h"

kexo_opener_t::kexo_opener_t(tk_converter& owner, bool console) : owner_(owner), console_(console) {
  tk_trace(2, "kexo_opener::ctor");
}

kexo_opener_t::~kexo_opener_t() {
  // The dump goes before the reader that made it.
  file.reset();
}

void kexo_opener_t::operator()() {
  tk_trace(2, "kexo_opener::operator()");
  const std::u16string path = owner_.source;
  tk_wtrace(3, u"Reading file '{}'\n", path);
  if (console_) {
    if (!owner_.silent) qto_out(u"Reading file " + path + u"\n");
  } else {
    // The wizard may read several dumps in one session: a run's count of
    // losses begins with the reading of its dump.
    error_handler::instance().reset_reports();
    tk_front_end& front = tk_front_end::instance();
    front.start_timer(200);
    front.write_log(u"Reading file '" + path + u"'\n");
  }
  try {
    std::unique_ptr<kexo_file> opened = reader.open(path);
    file = std::move(opened);
  } catch (const tk_exception& e) {
    error_handler::instance().handle(e, true);
    port::exit_now(-1);
  } catch (...) {
    tk_trace(2, "kexo_opener::operator(): the read ended without a dump");
  }
}
