// Background work: tk_thread_functor is a unit of work, tk_thread runs one on
// a thread of its own, tk_converter is the functor holding what every
// conversion has (source, destination, log file) and the flags the front
// ends read.
//
// Stopping is cooperative: tk_thread asks the functor to stop
// (request_stop) and joins; the functor's work checks stop_requested() at
// each step (the base loop does, every 100 ms; the conversion per record and
// per table). A thread is never killed. The same checks are where the work
// may be held (request_pause) while its front end asks the user whether to
// stop: pause_point() waits there until resume() or a stop. tk_thread is driven from one thread
// (the wizard's GUI thread); stop_requested(), `finished` and `silent` are
// atomic and may be read from any thread. A thread that cannot be created
// raises a level-1 tk_exception. An exception escaping the work is handed to
// the error handler (or traced), never left to end the process.
// Internal errors (source "tk_threa"): 92 start while running, 105 a null
// functor, 71 close while running, 55 terminate when not running.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "TK/tk_excep.h"
#include "port/sys/worker.h"

class tk_thread_functor {
 public:
  tk_thread_functor() = default;
  virtual ~tk_thread_functor() = default;
  tk_thread_functor(const tk_thread_functor&) = delete;
  tk_thread_functor& operator=(const tk_thread_functor&) = delete;

  // The work. The base: while !is_done() and no stop was asked, step();
  // then on_finish() once.
  virtual void operator()();
  virtual bool is_done() { return false; }
  // One step of waiting: 100 milliseconds.
  virtual void step();
  virtual void on_finish() {}

  // Asked by tk_thread (any thread); the work stops at its next check. A
  // held pause ends with it.
  void request_stop();
  bool stop_requested() const { return stop_.load(std::memory_order_acquire); }
  // Cleared by tk_thread::start before each run, with any pause.
  void reset_stop();

  // Any thread: the work waits at its next pause_point() until resume() or
  // request_stop().
  void request_pause();
  void resume();
  bool pause_requested() const;
  // Called by the work where it checks for a stop; returns at once unless
  // a pause is held.
  void pause_point() const;

 private:
  std::atomic<bool> stop_{false};
  mutable std::mutex pause_mutex_;
  mutable std::condition_variable pause_ended_;
  bool paused_ = false;  // under pause_mutex_
};

class tk_thread {
 public:
  explicit tk_thread(bool own_functor);
  // Stops a running thread (cooperatively) and joins, or only closes.
  virtual ~tk_thread();
  tk_thread(const tk_thread&) = delete;
  tk_thread& operator=(const tk_thread&) = delete;

  // Closes a previous run, takes create_functor()'s functor and starts it.
  // Raises tk_threa 92 while running, 105 on a null functor; a thread that
  // cannot be created raises a level-1 tk_exception.
  void start();
  // Releases an ended thread and an owned functor. tk_threa 71 while running.
  void close();
  // Asks the functor to stop, waits for it, closes. tk_threa 55 when not running.
  void terminate();
  // True while the functor's work has not returned.
  bool is_running() const;

  tk_thread_functor* functor() const { return functor_; }

 protected:
  // The base makes a plain tk_thread_functor that this thread owns.
  virtual tk_thread_functor* create_functor();

 private:
  port::worker worker_;
  bool own_functor_;
  tk_thread_functor* functor_ = nullptr;
};

class tk_converter : public tk_thread_functor {
 public:
  tk_converter();
  ~tk_converter() override;

  virtual void set_silent(bool on) { silent.store(on); }

  // Names the trace log; an empty name changes only log_file. Raises a
  // level-1 tk_exception "Logfile name specifies an existing read-only
  // file." or "Logfile path does not exist.\nPlease verify the correct path
  // was given.", or, for an existing file that is no regular file (a FIFO,
  // a device), one that says so; and leaves the logger as it was.
  void set_logfile(const std::string& name);
  // While held, set_logfile checks and records the name only: nothing is
  // opened, emptied or written until the front end has checked every file
  // it was given and names the log file for good (the console does this).
  void hold_logging(bool on) { logging_held = on; }
  bool logging_is_held() const { return logging_held; }

  std::atomic<bool> finished{false};  // a run has ended; polled by the wizard
  std::atomic<bool> silent{false};    // console output suppressed
  std::u16string source;              // the dump file path
  std::u16string destination;         // the target database (service) name
  std::string log_file;               // the trace log path

 private:
  bool logging_held = false;
};
