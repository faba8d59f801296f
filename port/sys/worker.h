// One background thread with a cooperative stop.
//
// A port::worker runs one task on a std::thread. It is never killed: stop()
// raises a flag that the task reads at its next check (stop_requested()),
// and then joins. The owner drives it from one thread; the task runs on the
// worker thread; ended() and stop_requested() may be read from any thread.
// A worker still running when destroyed is stopped and joined.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace port {

class worker {
 public:
  worker() = default;
  ~worker();
  worker(const worker&) = delete;
  worker& operator=(const worker&) = delete;

  // Starts `task` on a new thread. Throws std::system_error when the thread
  // cannot be created. REQUIRES: no thread is held (join() first).
  void start(std::function<void()> task);

  // True while a thread is held whose task has not returned yet.
  bool running() const;
  // True when a thread is held.
  bool started() const { return thread_.joinable(); }

  // Asks the task to stop at its next check; returns at once.
  void request_stop() { stop_->store(true); }
  // Asks the task to stop and waits for it; no-op without a thread.
  void stop();
  // Waits for the task to return and releases the thread.
  void join();

  // The flag the task reads; shared with the thread, so it outlives a join.
  std::shared_ptr<const std::atomic<bool>> stop_flag() const { return stop_; }
  bool stop_requested() const { return stop_->load(); }

 private:
  std::thread thread_;
  std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> ended_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace port
