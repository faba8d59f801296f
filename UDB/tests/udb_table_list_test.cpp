// The run's table list: order, views, and look-ups exactly and ignoring case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UDB/udb_table_list.h"

namespace {

std::string narrow(std::u16string_view text) {
  std::string out;
  for (char16_t unit : text) out += unit < 0x80 ? static_cast<char>(unit) : '?';
  return out;
}

TEST(table_list, keeps_names_in_order_with_repeats_and_empty_names) {
  udb_table_list list{u"EMP", u"", u"DEPT", u"EMP"};
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list, (std::vector<std::u16string>{u"EMP", u"", u"DEPT", u"EMP"}));
  EXPECT_EQ(std::vector<std::u16string>(list.begin(), list.end()),
            (std::vector<std::u16string>{u"EMP", u"", u"DEPT", u"EMP"}));
  list = std::vector<std::u16string>{u"SALGRADE"};
  EXPECT_EQ(list, std::vector<std::u16string>{u"SALGRADE"});
  EXPECT_FALSE(list.contains(u"EMP"));
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(list.contains(u"SALGRADE"));
  EXPECT_FALSE(list.contains_nocase(u""));
}

struct lookup_case {
  std::u16string name;
  bool exact;
  bool nocase;
};

TEST(table_list, finds_names_exactly_and_ignoring_case_beyond_ascii) {
  const udb_table_list list{u"Emp", u"Größe", u"\u212Aelvin", u"", u"DEPT"};
  const lookup_case cases[] = {
      {u"Emp", true, true},     {u"EMP", false, true},        {u"emp", false, true},    {u"Em", false, false},
      {u"EmpX", false, false},  {u"Größe", true, true},       {u"GRÖSSE", false, true}, {u"GROESSE", false, false},
      {u"kelvin", false, true}, {u"\u212Aelvin", true, true}, {u"", true, true},        {u"dept", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(list.contains(c.name), c.exact) << narrow(c.name);
    EXPECT_EQ(list.contains_nocase(c.name), c.nocase) << narrow(c.name);
  }
}

// The index grows many times over; every name stays found, and names that
// share a probe run (equal ignoring case) are each found exactly.
TEST(table_list, a_long_list_keeps_every_name_findable_across_growth) {
  auto numbered = [](char16_t first, int i) {
    const std::string digits = std::to_string(i);
    return first + std::u16string(digits.begin(), digits.end());
  };
  udb_table_list list;
  constexpr int count = 50000;
  for (int i = 0; i < count; ++i) {
    list.push_back(numbered(u'T', i));
    if (i % 1000 == 0) list.push_back(numbered(u't', i));
  }
  ASSERT_EQ(list.size(), static_cast<std::size_t>(count + count / 1000));
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::u16string name(list[i]);
    ASSERT_TRUE(list.contains(name)) << narrow(name);
  }
  EXPECT_EQ(list[1], u"t0");
  EXPECT_TRUE(list.contains(u"t1000"));
  EXPECT_FALSE(list.contains(u"t1001"));
  EXPECT_TRUE(list.contains_nocase(u"t1001"));
  EXPECT_FALSE(list.contains_nocase(numbered(u'T', count)));
}

// Names are kept in blocks: one longer than a block, and names that do not
// fit the rest of a block, come back whole, and earlier views stay valid.
TEST(table_list, names_longer_than_what_a_block_has_left_come_back_whole) {
  udb_table_list list{u"FIRST"};
  const std::u16string_view first = list[0];
  const std::u16string huge(200000, u'H');
  const std::u16string half(40000, u'a');
  for (const std::u16string& name : {half, huge, half, std::u16string(u"LAST")}) list.push_back(name);
  ASSERT_EQ(list, (std::vector<std::u16string>{u"FIRST", half, huge, half, u"LAST"}));
  EXPECT_EQ(first, u"FIRST");
  EXPECT_TRUE(list.contains(huge));
  EXPECT_TRUE(list.contains_nocase(std::u16string(40000, u'A')));
}

}  // namespace
