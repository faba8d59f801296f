#include "TK/tk_singl.h"

#include "TK/tk_log.h"

void tk_singleton_slot_clear_twice() {
  // A destructor cannot raise the internal error; leave its trace instead.
  tk_trace(3, "Internal error: {}", make_err_meggase("tk_singl", 46));
}
