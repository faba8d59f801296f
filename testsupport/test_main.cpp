// The main of every test program: before each test, a private settings folder
// naming the embedded engine; then GoogleTest.
#include <gtest/gtest.h>

#include "testsupport/test_env.h"

namespace {

// A folder per test, not per process: a test that saves remembered settings
// (a convertor does as it ends) must not change what the next test of the
// same run starts from, whether CTest runs each case alone or a program runs
// them all at once.
class fresh_settings_per_test : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { test_env::use_fresh_settings(); }
};

}  // namespace

int main(int argc, char** argv) {
  // Also before any test, for what a test program does outside its tests.
  test_env::use_fresh_settings();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new fresh_settings_per_test);
  return RUN_ALL_TESTS();
}
