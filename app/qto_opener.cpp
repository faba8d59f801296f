#include "app/qto_opener.h"

#include "TK/tk_errh.h"
#include "TK/tk_log.h"
#include "app/qto_run_events.h"
#include "port/sys/process.h"

kexo_opener_t::kexo_opener_t(tk_converter& owner, qto_run_events& events) : owner_(owner), events_(events) {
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
  events_.reading(path);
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
