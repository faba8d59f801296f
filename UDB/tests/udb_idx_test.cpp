// Index list merging and lookups, and the foreign-key list.
#include <gtest/gtest.h>

#include "TK/tk_excep.h"
#include "UDB/udb_idx.h"

namespace {

using names = std::vector<std::u16string>;

// The values index the text array in kind_name(), so a new kind needs its text at the same
// position there. Their order also runs from the weakest description to the strongest.
enum kind { plain, unique, primary };

// A primary key passes true for both flags, because k != plain holds for it too; plain passes
// false for both.
udb_index make(const std::u16string& name, kind k, names columns) {
  return udb_index(name, k != plain, k == primary, columns);
}

// added_wins is the expected outcome, written out by hand rather than worked out from the two
// kinds, so the table stays independent of the merge rule it checks.
struct merge_case {
  kind existing;
  kind added;
  bool added_wins;
};

// These texts also become parts of test names, where gtest accepts just letters, digits and
// underscores. There is no range check on k.
const char* kind_name(kind k) {
  const char* const kind_names[] = {"plain", "unique", "primary"};
  return kind_names[k];
}

// A failing case names itself by its kinds, not by its bytes.
void PrintTo(const merge_case& c, std::ostream* os) {
  *os << kind_name(c.existing) << " then " << kind_name(c.added) << (c.added_wins ? ": the added wins" : ": kept");
}

class index_merge : public ::testing::TestWithParam<merge_case> {};

// "plain_then_unique": the kind of the entry kept, then of the one added.
std::string merge_case_name(const ::testing::TestParamInfo<merge_case>& info) {
  // gtest needs a distinct name for each instance; the pair of kinds gives that as long as no pair
  // is listed twice.
  return std::string(kind_name(info.param.existing)) + "_then_" + kind_name(info.param.added);
}

// An entry E named "Key" is followed by N named "KEY": one entry stays, at
// E's position, holding the stronger description (the first of equal
// strength).
TEST_P(index_merge, keeps_the_strongest_description_at_the_first_position) {
  const merge_case c = GetParam();
  udb_indexes list;
  // The neighbours "first" and "last" make the position visible: an entry that was removed and
  // appended again would end up behind "last".
  list.push_back(make(u"first", plain, {u"A"}));
  list.push_back(make(u"Key", c.existing, {u"E1", u"E2"}));
  list.push_back(make(u"last", plain, {u"Z"}));
  // The name differs from "Key" in case alone, and the columns differ in text and number, so the
  // checks can tell which description survived.
  list.push_back(make(u"KEY", c.added, {u"N1"}));

  // Four entries went in and three must remain. The assertion stops the test before list[1] and
  // list[2] are read from a shorter list.
  ASSERT_EQ(list.size(), 3u);
  const udb_index& kept = list[1];
  // The winner is expected whole: its spelling of the name, its columns and its flags, with no
  // mixing of the two entries.
  const udb_index expected = c.added_wins ? make(u"KEY", c.added, {u"N1"}) : make(u"Key", c.existing, {u"E1", u"E2"});
  EXPECT_EQ(kept.name, expected.name);
  EXPECT_EQ(kept.columns, expected.columns);
  EXPECT_EQ(kept.unique, expected.unique);
  EXPECT_EQ(kept.primary, expected.primary);
  EXPECT_EQ(list[2].name, u"last");
}

// All nine ordered pairs are listed. The added entry wins in three of them, where its kind is
// strictly stronger; equal kinds keep the existing entry.
INSTANTIATE_TEST_SUITE_P(every_pair, index_merge,
                         ::testing::Values(merge_case{plain, plain, false}, merge_case{plain, unique, true},
                                           merge_case{plain, primary, true}, merge_case{unique, plain, false},
                                           merge_case{unique, unique, false}, merge_case{unique, primary, true},
                                           merge_case{primary, plain, false}, merge_case{primary, unique, false},
                                           merge_case{primary, primary, false}),
                         merge_case_name);

TEST(index_merge, unique_then_plain_then_primary_ends_as_the_primary_key) {
  udb_indexes list;
  list.push_back(make(u"U", unique, {u"A"}));
  list.push_back(make(u"U", plain, {u"B", u"C"}));
  // The plain entry has more columns but is weaker, so it is dropped and its columns are not
  // merged in.
  EXPECT_EQ(list[0].columns, names{u"A"});
  // The list now holds the unique entry, and a primary key still replaces it, bringing its own
  // spelling "u".
  list.push_back(make(u"u", primary, {u"D"}));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list[0].primary);
  EXPECT_EQ(list[0].name, u"u");
  EXPECT_EQ(list[0].columns, names{u"D"});
}

TEST(index_lookup, names_compare_ignoring_case_over_unicode) {
  udb_indexes list;
  list.push_back(make(u"idx_Ärger", plain, {u"A"}));
  EXPECT_TRUE(list.find2(u"IDX_ÄRGER"));
  // A name is acceptable here when no entry has it yet, compared ignoring case.
  EXPECT_FALSE(list.is_acceptable_name(u"idx_ärger"));
  EXPECT_TRUE(list.is_acceptable_name(u"idx_other"));
  // Comparing addresses shows that get_index() returns the stored entry itself, not a copy.
  EXPECT_EQ(&list.get_index(u"IDX_ärger"), &list[0]);
}

TEST(index_lookup, a_missing_name_is_an_internal_error) {
  udb_indexes list;
  try {
    // FAIL() returns from the test, so a call that throws nothing cannot pass unnoticed.
    list.get_index(u"none");
    FAIL() << "no exception";
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.level, tk_level::internal);
    EXPECT_EQ(e.message, make_err_meggase("udb_idx", 187));
  }
}

TEST(index_columns, starts_with_fields_ignores_case_and_needs_a_prefix) {
  const udb_index index = make(u"I", plain, {u"A", u"b", u"C"});
  // An empty field list is a prefix of every index, even of one without columns.
  EXPECT_TRUE(index.starts_with_fields({}));
  EXPECT_TRUE(make(u"empty", plain, {}).starts_with_fields({}));
  EXPECT_TRUE(index.starts_with_fields({u"a", u"B"}));
  // "B" is a column of the index but not its first one, so containing it is not enough.
  EXPECT_FALSE(index.starts_with_fields({u"B"}));
  EXPECT_FALSE(index.starts_with_fields({u"A", u"b", u"C", u"D"}));
}

TEST(index_columns, consists_of_fields_is_exact_in_any_order) {
  const udb_index index = make(u"I", plain, {u"A", u"B"});
  EXPECT_TRUE(index.consists_of_fields({u"B", u"A"}));
  // Case counts here, unlike in starts_with_fields(): "a" does not match the column "A".
  EXPECT_FALSE(index.consists_of_fields({u"a", u"B"}));
  EXPECT_FALSE(index.consists_of_fields({u"A"}));
  EXPECT_FALSE(index.consists_of_fields({u"A", u"B", u"C"}));
}

TEST(index_columns, is_idx_field_is_exact_and_may_look_at_primary_keys_only) {
  udb_indexes list;
  list.push_back(make(u"PK", primary, {u"ID"}));
  list.push_back(make(u"UQ", unique, {u"CODE"}));
  list.push_back(make(u"IX", plain, {u"NAME"}));
  EXPECT_TRUE(list.is_idx_field(u"CODE", false));
  EXPECT_TRUE(list.is_idx_field(u"NAME", false));
  EXPECT_FALSE(list.is_idx_field(u"name", false));
  EXPECT_TRUE(list.is_idx_field(u"ID", true));
  // With true as the second argument a unique index does not count, although false finds the same
  // column.
  EXPECT_FALSE(list.is_idx_field(u"CODE", true));
  EXPECT_FALSE(list.is_idx_field(u"NAME", true));
}

TEST(relationships, lookup_ignores_case_and_a_missing_name_is_an_internal_error) {
  udb_relationships list;
  list.push_back(
      udb_relationship(u"FK_Orders", u"", u"ORDERS", u"CUSTOMERS", {u"CUST_ID"}, {u"ID"}, u"ON DELETE SET NULL"));
  EXPECT_FALSE(list.is_acceptable_name(u"fk_orders"));
  EXPECT_TRUE(list.is_acceptable_name(u"FK_OTHER"));
  const udb_relationship& fk = list.get_index(u"FK_ORDERS");
  EXPECT_EQ(fk.referencing_table, u"ORDERS");
  EXPECT_EQ(fk.referenced_columns, names{u"ID"});
  EXPECT_EQ(fk.delete_rule, u"ON DELETE SET NULL");
  try {
    list.get_index(u"none");
    FAIL() << "no exception";
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.message, make_err_meggase("udb_rel", 129));
  }
}

}  // namespace
