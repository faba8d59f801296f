// kexo_opener_t: opens the dump for the convertor and keeps it.
//
// It holds the process's one dump reader and the dump it opened last (the
// source database of the run); opening again replaces that dump. Its run
// (operator()) takes the dump path from the convertor's settings; in the
// wizard the reading page's worker calls it, in the console program the
// conversion run does. A single instance, owned by the convertor. One
// thread at a time; get_progress of the reader may be read from any thread.
#pragma once

#include <memory>

#include "KXR/kexo_file.h"
#include "KXR/kexo_reader.h"
#include "TK/tk_singl.h"
#include "TK/tk_threa.h"

class qto_run_events;

class kexo_opener_t : public tk_thread_functor, public tk_singleton<kexo_opener_t> {
 public:
  // `owner` holds the path and `events` hears of the reading; both must
  // outlive the opener.
  kexo_opener_t(tk_converter& owner, qto_run_events& events);
  ~kexo_opener_t() override;

  // Reads the dump named by the owner's source. A tk_exception out of the
  // reader is reported as the end of the operation and ends the process
  // (-1); anything else leaves `file` as it was.
  void operator()() override;

  // The source database, null until an open succeeded.
  kexo_file* source() const { return file.get(); }

  kexo_reader reader;
  std::unique_ptr<kexo_file> file;

 private:
  tk_converter& owner_;
  qto_run_events& events_;
};
