// init_conversion: the scope of one conversion run.
//
// Its constructor writes the start time to the trace log and starts the
// front end's progress timer (the wizard polls the counters every 200 ms;
// the console does nothing); its destructor writes the end time and sets the
// convertor's `finished` flag, however the run ended. It lives on the
// stack of the run's thread. (COM does not exist here; skip_com_init is
// kept for the callers that pass it.)
#pragma once

#include <atomic>

class init_conversion {
 public:
  init_conversion(std::atomic<bool>* finished, int skip_com_init);
  ~init_conversion();
  init_conversion(const init_conversion&) = delete;
  init_conversion& operator=(const init_conversion&) = delete;

  int skip_com_init;
  std::atomic<bool>* finished;
};
