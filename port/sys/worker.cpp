#include "port/sys/worker.h"

namespace port {

worker::~worker() { stop(); }

void worker::start(std::function<void()> task) {
  stop_->store(false);
  ended_->store(false);
  auto ended = ended_;
  try {
    thread_ = std::thread([task = std::move(task), ended] {
      // Marks the end even when the task throws (the thread then ends the
      // process, as any uncaught exception does).
      struct mark_ended {
        std::shared_ptr<std::atomic<bool>> flag;
        ~mark_ended() { flag->store(true, std::memory_order_release); }
      } mark{ended};
      task();
    });
  } catch (...) {
    ended_->store(true);
    throw;
  }
}

bool worker::running() const { return thread_.joinable() && !ended_->load(std::memory_order_acquire); }

void worker::stop() {
  if (!thread_.joinable()) return;
  request_stop();
  join();
}

void worker::join() {
  if (!thread_.joinable()) return;
  // The task itself may drop its worker; it cannot wait for itself.
  if (thread_.get_id() == std::this_thread::get_id()) thread_.detach();
  else thread_.join();
}

}  // namespace port
