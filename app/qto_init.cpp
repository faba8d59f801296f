#include "app/qto_init.h"

#include <ctime>

#include "TK/tk_front.h"
#include "TK/tk_log.h"

namespace {

void trace_time(const char* what) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  tk_trace(3, "Conversion {} on {:02d}/{:02d}/{:04d} at {:02d}:{:02d}:{:02d}\n", what, local.tm_mday, local.tm_mon + 1,
           local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace

init_conversion::init_conversion(std::atomic<bool>* finished_flag, int skip)
    : skip_com_init(skip), finished(finished_flag) {
  tk_trace(2, "init_conversion::ctor");
  trace_time("started");
  if (tk_front_end* front = tk_front_end::instance_or_null()) front->start_timer(200);
}

init_conversion::~init_conversion() {
  tk_trace(2, "init_conversion::dtor");
  trace_time("ended");
  if (finished) finished->store(true);
}
