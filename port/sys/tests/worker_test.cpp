#include "port/sys/worker.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <system_error>

namespace {

TEST(worker, stops_cooperatively_at_the_next_check) {
  port::worker w;
  std::atomic<int> rounds{0};
  auto stop = w.stop_flag();
  w.start([&rounds, stop] {
    while (!stop->load()) {
      ++rounds;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  while (rounds.load() == 0) std::this_thread::yield();
  EXPECT_TRUE(w.running());
  w.stop();
  EXPECT_FALSE(w.running());
  EXPECT_FALSE(w.started());
}

TEST(worker, running_ends_when_the_task_returns) {
  port::worker w;
  w.start([] {});
  while (w.running()) std::this_thread::yield();
  EXPECT_TRUE(w.started());
  w.join();
  w.start([] {});  // a second run after a join
  w.join();
}

TEST(worker, a_thread_that_cannot_start_is_reported) {
  pthread_attr_t saved, huge;
  ASSERT_EQ(pthread_getattr_default_np(&saved), 0);
  pthread_attr_init(&huge);
  pthread_attr_setstacksize(&huge, std::size_t(1) << 46);  // no memory for such a stack
  ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
  port::worker w;
  bool refused = false;
  try {
    w.start([] {});
  } catch (const std::system_error&) {
    refused = true;
  }
  pthread_setattr_default_np(&saved);
  pthread_attr_destroy(&huge);
  pthread_attr_destroy(&saved);
  EXPECT_TRUE(refused);
  EXPECT_FALSE(w.running());
  EXPECT_FALSE(w.started());
}

}  // namespace
