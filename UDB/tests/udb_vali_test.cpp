// Name rules (acceptance, duplicates, safe names) and the rename memory.
#include <gtest/gtest.h>

#include "TK/tk_excep.h"
#include "UDB/udb_names.h"
#include "UDB/udb_vali.h"

namespace {

std::u16string letters(std::size_t count, char16_t first = u'A') {
  std::u16string text;
  for (std::size_t i = 0; i < count; ++i) text += static_cast<char16_t>(first + i % 26);
  return text;
}

// A validator as the Oracle writer sets one up: limit 30, a reserved word,
// two illegal characters and one name taken.
udb_validator oracle_like() {
  udb_validator v(30);
  v.restricted_names = {u"SELECT"};
  v.illegal_characters = {u' ', u'-'};
  v.existing_names = {u"Taken"};
  return v;
}

struct acceptance_case {
  std::u16string name;
  bool acceptable;
  bool duplicated;
};

TEST(validator, acceptance_and_duplicates) {
  const acceptance_case cases[] = {
      {letters(30), true, false}, {letters(31), false, false}, {u"select", false, false}, {u"SELECTED", true, false},
      {u"A B", false, false},     {u"A-B", false, false},      {u"TAKEN", true, true},    {u"", true, false},
  };
  udb_validator v = oracle_like();
  for (const auto& c : cases) {
    EXPECT_EQ(v.is_acceptable(c.name), c.acceptable) << std::string(c.name.begin(), c.name.end());
    EXPECT_EQ(v.is_duplicated(c.name), c.duplicated) << std::string(c.name.begin(), c.name.end());
  }
}

TEST(validator, duplicates_compare_ignoring_case_beyond_ascii) {
  udb_validator v(0);
  v.add_existing_name(u"Größe");
  EXPECT_TRUE(v.is_duplicated(u"GRÖSSE"));
  EXPECT_FALSE(v.is_duplicated(u"GROESSE"));
}

struct safe_name_case {
  const char* what;
  std::u16string name;
  std::vector<std::u16string> taken;
  std::u16string expected;
};

TEST(validator, safe_names) {
  const std::u16string forty = letters(40);
  const safe_name_case cases[] = {
      {"a free name stays", u"ORDERS", {}, u"ORDERS"},
      {"a long new name is cut to 29", forty, {}, forty.substr(0, 29)},
      {"an illegal character becomes _", u"ORDER LINES", {}, u"ORDER_LINES"},
      {"a taken name is numbered", u"ORDERS", {u"orders"}, u"ORDERS00000"},
      {"the next number when 00000 is taken", u"ORDERS", {u"ORDERS", u"ORDERS00000"}, u"ORDERS00001"},
      {"a long taken name is cut to 24 and numbered", forty, {forty.substr(0, 29)}, forty.substr(0, 24) + u"00000"},
      {"a restricted word is numbered", u"select", {}, u"select00000"},
  };
  for (const auto& c : cases) {
    udb_validator v = oracle_like();
    for (const auto& t : c.taken) v.add_existing_name(t);
    EXPECT_EQ(v.get_safe_name(c.name), c.expected) << c.what;
  }
}

TEST(validator, without_a_limit_names_are_never_cut) {
  udb_validator v(0);
  const std::u16string long_name = letters(100);
  v.add_existing_name(long_name);
  EXPECT_EQ(v.get_safe_name(long_name), long_name + u"00000");
}

TEST(validator, a_cut_never_splits_a_surrogate_pair) {
  udb_validator v(5);
  // "ABC" then U+1F600 (two UTF-16 units) then "DE": the first four units
  // would end in half a character.
  const std::u16string name = u"ABC\U0001F600DE";
  EXPECT_EQ(v.get_safe_name(name), u"ABC");
}

// A validator that accepts nothing: every candidate fails.
class refusing_validator : public udb_validator {
 public:
  refusing_validator() : udb_validator(30) {}
  bool is_acceptable(const std::u16string&) override { return false; }
};

TEST(validator, no_acceptable_candidate_is_an_internal_error) {
  refusing_validator v;
  try {
    v.get_safe_name(u"X");
    FAIL() << "no exception";
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.level, tk_level::internal);
    EXPECT_EQ(e.message, make_err_meggase("udb_vali", 54));
  }
}

TEST(validator, the_first_mapped_pair_of_a_name_stays) {
  udb_validator v(30);
  v.add_mapped_pair(u"a b", u"A_B");
  v.add_mapped_pair(u"a b", u"A_B00000");
  EXPECT_EQ(v.mapped_pairs.get_mapped_name(u"a b", true), u"A_B");
  EXPECT_EQ(v.mapped_pairs.get_mapped_name(u"A B", true), u"A B");
  EXPECT_EQ(v.mapped_pairs.get_mapped_name(u"A B", false), u"A_B");
}

TEST(names_map, table_and_column_renames) {
  udb_names_map map;
  map.add_tn_mapping(u"Order Lines", u"ORDER_LINES");
  map.add_tn_mapping(u"Order Lines", u"SECOND");
  t_names_map columns;
  columns.add(u"unit price", u"UNIT_PRICE");
  map.add_fn_map(u"ORDER_LINES", columns);

  EXPECT_EQ(map.get_tn_mapped_name(u"Order Lines", true), u"ORDER_LINES");
  EXPECT_EQ(map.get_tn_mapped_name(u"ORDER LINES", true), u"ORDER LINES");
  EXPECT_EQ(map.get_tn_mapped_name(u"ORDER LINES", false), u"ORDER_LINES");
  EXPECT_EQ(map.get_fn_mapped_name(u"ORDER_LINES", u"Unit Price", false), u"UNIT_PRICE");
  EXPECT_EQ(map.get_fn_mapped_name(u"ORDER_LINES", u"Unit Price", true), u"Unit Price");
  EXPECT_EQ(map.get_fn_mapped_name(u"OTHER", u"unit price", false), u"unit price");
}

TEST(names_map, global_replace_works_on_whole_words_only) {
  const udb_names_map map;
  const std::map<std::u16string, std::u16string> pairs = {{u"ID", u"KEY_ID"}};
  EXPECT_EQ(map.do_global_replace2(u"ID id IDX A_ID", pairs, u"", u""), u"KEY_ID KEY_ID IDX A_KEY_ID");
  EXPECT_EQ(map.do_global_replace2(u"select id, éID from T", pairs, u"\"", u"\""), u"select \"KEY_ID\", éID from T");
}

TEST(names_map, replacements_are_not_searched_again_but_later_pairs_see_them) {
  const udb_names_map map;
  // "A" -> "A A" would never end if the inserted text were searched again.
  EXPECT_EQ(map.do_global_replace2(u"A,A", {{u"A", u"A A"}}, u"", u""), u"A A,A A");
  // Pairs apply in map order: "A" -> "B", then "B" -> "C" sees the new B.
  EXPECT_EQ(map.do_global_replace2(u"A", {{u"A", u"B"}, {u"B", u"C"}}, u"", u""), u"C");
}

TEST(names_map, replace1_uses_table_then_column_renames) {
  udb_names_map map;
  map.add_tn_mapping(u"Orders", u"ORDERS_");
  t_names_map columns;
  columns.add(u"date", u"DATE_");
  map.add_fn_map(u"ORDERS_", columns);
  EXPECT_EQ(map.do_global_replace1(u"SELECT date FROM Orders", u"", u""), u"SELECT DATE_ FROM ORDERS_");
}

// Every column of a table of 65,535 columns was checked against every name
// taken before it. Taken and restricted names are looked up by their
// case-folded form now, with the same answers.
TEST(validator, tens_of_thousands_of_names_are_checked_one_lookup_each) {
  udb_validator v(30);
  for (int i = 0; i < 65535; ++i) {
    const std::string digits = std::to_string(i);
    const std::u16string name = u"Col_" + std::u16string(digits.begin(), digits.end());
    ASSERT_FALSE(v.is_duplicated(name));
    v.add_existing_name(name);
    v.restricted_names.push_back(name);
  }
  EXPECT_TRUE(v.is_duplicated(u"COL_65534"));
  EXPECT_FALSE(v.is_acceptable(u"col_0"));
  EXPECT_EQ(v.get_safe_name(u"COL_7"), u"COL_700000");
  EXPECT_EQ(*v.restricted_names.find_nocase(u"COL_12"), u"Col_12");
  v.restricted_names.erase(u"Col_12");
  EXPECT_TRUE(v.is_acceptable(u"COL_12"));
  EXPECT_EQ(v.restricted_names.size(), 65534u);
  // Full case folding, as the comparison of names has it.
  v.restricted_names.push_back(u"STRASSE");
  EXPECT_FALSE(v.is_acceptable(u"stra\u00dfe"));
}

}  // namespace
