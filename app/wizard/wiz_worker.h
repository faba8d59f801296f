// wiz_worker: a page's worker thread over a functor the page does not own
// (the connect step, the dump opener, the conversion run). The wizard shell
// stops and joins it when the wizard closes. GUI thread only.
#pragma once

#include "TK/tk_threa.h"

class wiz_worker : public tk_thread {
 public:
  explicit wiz_worker(tk_thread_functor& work) : tk_thread(false), work_(work) {}
  ~wiz_worker() override = default;

 protected:
  tk_thread_functor* create_functor() override { return &work_; }

 private:
  tk_thread_functor& work_;
};
