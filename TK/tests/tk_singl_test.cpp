/*
 * Checks that tk_singleton allows one live object per type, with a small local type and with the
 * real logger. Construction fills the slot and destruction clears it. The expected messages tell
 * the failing checks apart by the number encoded in them.
 */
#include "TK/tk_singl.h"

#include <gtest/gtest.h>

#include "TK/tests/tk_test_util.h"
#include "TK/tk_log.h"

namespace {

struct only_one : tk_singleton<only_one> {
  int value = 0;
};

TEST(singleton, a_second_instance_is_refused_and_the_first_stays) {
  only_one first;
  first.value = 1;
  // The refused object never finishes construction, so no destructor runs for it that could clear
  // the slot of the first.
  EXPECT_EQ(internal_error_of([] { only_one second; }), make_err_meggase("tk_singl", 35));
  EXPECT_EQ(&only_one::instance(), &first);
  EXPECT_EQ(only_one::get_instance()->value, 1);
}

TEST(singleton, destroying_clears_the_slot_for_a_new_instance) {
  { only_one first; }
  EXPECT_FALSE(only_one::exists());
  only_one again;
  EXPECT_EQ(only_one::instance_or_null(), &again);
}

TEST(singleton, accessors_without_an_instance_are_internal_errors) {
  // The slot is static, so this test depends on earlier ones having destroyed their instances.
  ASSERT_FALSE(only_one::exists());
  EXPECT_EQ(internal_error_of([] { only_one::get_instance(); }), make_err_meggase("tk_singl", 59));
  EXPECT_EQ(internal_error_of([] { only_one::instance(); }), make_err_meggase("tk_singl", 66));
}

TEST(singleton, a_second_logger_is_refused) {
  tk_logger logger(nullptr, false, 3, false);
  EXPECT_EQ(internal_error_of([] { tk_logger other(nullptr, false, 3, false); }), make_err_meggase("tk_singl", 35));
  EXPECT_EQ(tk_logger::instance_or_null(), &logger);
}

}  // namespace
