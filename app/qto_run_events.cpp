#include "app/qto_run_events.h"

#include "app/qto_console_events.h"
#include "app/qto_front_end_events.h"

std::unique_ptr<qto_run_events> qto_make_run_events(qto_program program, const tk_converter& owner) {
  if (program == qto_program::console) return std::make_unique<qto_console_events>(owner);
  return std::make_unique<qto_front_end_events>();
}
