/*
 * Checks the life of a tk_thread, the initial state of tk_converter and the folder check behind
 * set_logfile. start asks create_functor for the work and runs it on a new thread; a thread that
 * has ended may be started again or closed. Calls made in the wrong state raise internal errors,
 * told apart by their encoded numbers. Stopping is cooperative: the work has to poll
 * stop_requested, as gated_work does. The folder checks matter here because the current folder
 * belongs to the whole process.
 */
#include "TK/tk_threa.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <thread>
#include <type_traits>

#include "TK/tests/tk_test_util.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "testsupport/test_env.h"

namespace {

// The wizard polls these from its GUI thread while the worker writes them.
static_assert(std::is_same_v<decltype(tk_converter::finished), std::atomic<bool>>);
static_assert(std::is_same_v<decltype(tk_converter::silent), std::atomic<bool>>);

// Work that waits until the test lets it finish.
struct gated_work : tk_thread_functor {
  // While this is false the work keeps running, which gives the tests a thread in a known state. A
  // stop request also ends the loop, so a thread can be shut down with the gate still closed.
  std::atomic<bool> open{false};
  std::atomic<int> runs{0};
  void operator()() override {
    ++runs;
    while (!open.load() && !stop_requested()) std::this_thread::yield();
  }
};

// A thread whose functor the test keeps (as the wizard's pages do).
struct page_thread : tk_thread {
  page_thread() : tk_thread(false) {}
  // Stays null until a test sets it, which is how the null functor case is produced.
  tk_thread_functor* next = nullptr;
  tk_thread_functor* create_functor() override { return next; }
};

// Returns only if the work can end, so the gate must be open before a gated thread is waited for.
void wait_until_ended(const tk_thread& t) {
  while (t.is_running()) std::this_thread::yield();
}

TEST(thread, start_while_running_is_refused_and_a_restart_takes_the_new_functor) {
  // The functors are declared before the thread and so destroyed after it; the work never outlives
  // the object it runs on.
  gated_work first, second;
  page_thread thread;
  thread.next = &first;
  thread.start();
  EXPECT_TRUE(thread.is_running());
  EXPECT_EQ(internal_error_of([&] { thread.start(); }), make_err_meggase("tk_threa", 92));
  EXPECT_EQ(internal_error_of([&] { thread.close(); }), make_err_meggase("tk_threa", 71));
  first.open = true;
  wait_until_ended(thread);
  thread.next = &second;
  // Opened before the start, so the second run ends by itself. The first gate had to stay closed
  // until both refusals were checked.
  second.open = true;
  thread.start();
  wait_until_ended(thread);
  // A count of one also shows that the refused start did not run the work a second time.
  EXPECT_EQ(first.runs.load(), 1);
  EXPECT_EQ(second.runs.load(), 1);
  EXPECT_EQ(thread.functor(), &second);
}

TEST(thread, terminate_on_an_ended_thread_is_refused) {
  gated_work work;
  work.open = true;
  page_thread thread;
  thread.next = &work;
  thread.start();
  wait_until_ended(thread);
  // An ended thread that has not been closed is refused here, yet close still accepts it and lets
  // go of the functor.
  EXPECT_EQ(internal_error_of([&] { thread.terminate(); }), make_err_meggase("tk_threa", 55));
  thread.close();
  EXPECT_EQ(thread.functor(), nullptr);
}

TEST(thread, a_null_functor_is_an_internal_error) {
  page_thread thread;
  EXPECT_EQ(internal_error_of([&] { thread.start(); }), make_err_meggase("tk_threa", 105));
}

TEST(thread, a_plain_functor_runs_until_its_thread_stops_it) {
  auto thread = std::make_unique<tk_thread>(true);
  thread->start();
  // Gives a functor that would return on its own the time to do so.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_TRUE(thread->is_running());
  thread.reset();  // asks the plain functor to stop and waits for it
}

TEST(thread, terminate_asks_the_work_to_stop) {
  gated_work work;
  page_thread thread;
  thread.next = &work;
  thread.start();
  // The gate is never opened, so only the stop request can end the loop. The thread has ended by
  // the time terminate returns.
  thread.terminate();
  EXPECT_FALSE(thread.is_running());
  EXPECT_TRUE(work.stop_requested());
}

TEST(thread, a_thread_that_cannot_start_is_reported) {
  pthread_attr_t saved, huge;
  ASSERT_EQ(pthread_getattr_default_np(&saved), 0);
  pthread_attr_init(&huge);
  pthread_attr_setstacksize(&huge, std::size_t(1) << 46);  // no memory for such a stack
  // The default attributes apply to the whole process, so they are put back before the results are
  // checked.
  ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
  tk_thread thread(true);
  // Stays empty if start does not throw, which makes the level check below fail.
  std::optional<tk_level> level;
  try {
    thread.start();
  } catch (const tk_exception& e) {
    level = e.level;
  }
  pthread_setattr_default_np(&saved);
  pthread_attr_destroy(&huge);
  pthread_attr_destroy(&saved);
  EXPECT_EQ(level, tk_level::ends_operation);
  EXPECT_FALSE(thread.is_running());
}

// Work that fails: what escapes it reaches the trace log, not std::terminate.
struct failing_work : tk_thread_functor {
  void operator()() override { throw tk_exception("cannot read the dump", tk_level::ends_operation); }
};

TEST(thread, a_failure_escaping_the_work_is_reported_not_fatal) {
  const std::string log = test_env::make_temp_dir("thread") + "/trace.log";
  // The logger is declared first so that it still exists while the thread reports its failure.
  tk_logger logger(log.c_str(), true, 3, false);
  failing_work work;
  page_thread thread;
  thread.next = &work;
  thread.start();
  wait_until_ended(thread);
  thread.close();
  EXPECT_EQ(tk_read_file(log), "Error:\ncannot read the dump\n");
}

TEST(converter, starts_empty) {
  const tk_converter converter;
  EXPECT_FALSE(converter.finished.load());
  EXPECT_FALSE(converter.silent.load());
  EXPECT_TRUE(converter.source.empty());
  EXPECT_TRUE(converter.destination.empty());
  EXPECT_TRUE(converter.log_file.empty());
}

// The folder checks behind set_logfile must not touch the current folder,
// which every thread shares.
TEST(folder_check, never_changes_the_current_folder) {
  const std::string dir = test_env::make_temp_dir("chdir");
  char before[4096];
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  std::atomic<bool> done{false}, moved{false};
  // Comparing the folder before and after would miss a change that is undone at once. The watcher
  // reads it continuously while 2000 checks run.
  std::thread watcher([&] {
    char now[4096];
    while (!done.load())
      if (!::getcwd(now, sizeof now) || std::string(now) != before) moved = true;
  });
  for (int i = 0; i < 2000; ++i) ASSERT_TRUE(tk_is_path_exist(dir));
  done = true;
  watcher.join();
  EXPECT_FALSE(moved.load());
}

TEST(folder_check, works_when_the_current_folder_is_gone) {
  const std::string dir = test_env::make_temp_dir("gone");
  // An open descriptor is enough to return by fchdir, without needing a path.
  const int saved = ::open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(saved, 0);
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  ::rmdir(dir.c_str());  // getcwd now fails; a chdir-based check would answer false
  // The answer is kept and judged only after the return, so a failed expectation does not leave
  // later tests in a deleted folder.
  const bool exists = tk_is_path_exist("/tmp");
  ASSERT_EQ(::fchdir(saved), 0);
  ::close(saved);
  EXPECT_TRUE(exists);
}

}  // namespace
