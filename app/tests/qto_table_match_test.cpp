// A table list's entry and the dump's table it names.
#include <gtest/gtest.h>

#include "TK/tk_excep.h"
#include "app/qto_table_match.h"

namespace {

TEST(qto_table_match, an_entry_names_the_table_spelt_so_else_the_one_differing_in_case_alone) {
  const qto_table_match dump({u"EMP", u"emp", u"DEPT", u"Caf\u00e9", u"SALGRADE"});
  const struct {
    std::u16string entry, table;
  } found[] = {
      {u"EMP", u"EMP"},           {u"emp", u"emp"},                                  // exact wins over a case match
      {u"dept", u"DEPT"},         {u"Dept", u"DEPT"}, {u"CAF\u00c9", u"Caf\u00e9"},  // letters beyond ASCII too
      {u"salgrade", u"SALGRADE"},
  };
  for (const auto& f : found)
    EXPECT_EQ(dump.dump_name(f.entry), f.table) << std::string(f.entry.begin(), f.entry.end());
}

TEST(qto_table_match, an_entry_the_dump_lacks_or_that_fits_several_tables_is_refused_by_name) {
  const qto_table_match dump({u"EMP", u"emp", u"DEPT"});
  try {
    dump.dump_name(u"Emp");
    FAIL() << "an ambiguous entry was taken";
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.level, tk_level::recoverable);
    EXPECT_EQ(std::string(e.what()),
              "the name matches more than one table of the dump in letter case alone (EMP, emp): write it in "
              "the table list exactly as the dump does");
  }
  try {
    dump.dump_name(u"BONUS");
    FAIL() << "a missing table was taken";
  } catch (const tk_exception& e) {
    EXPECT_EQ(std::string(e.what()), "the table is not in the dump");
  }
  // A blank is part of a name: " EMP" is no table of the dump.
  EXPECT_THROW(dump.dump_name(u" EMP"), tk_exception);
}

}  // namespace

TEST(qto_table_match, the_tables_a_list_leaves_out_are_counted_once) {
  const qto_table_match match({u"EMP", u"DEPT", u"Mixed", u"MIXED", u"BONUS"});
  EXPECT_EQ(match.unnamed_count({}), 5);
  // emp names EMP; a repeated entry, a missing one and an entry fitting
  // several tables name nothing more.
  EXPECT_EQ(match.unnamed_count({u"emp", u"EMP", u"NOPE", u"mixed"}), 4);
  EXPECT_EQ(match.unnamed_count({u"EMP", u"DEPT", u"Mixed", u"MIXED", u"BONUS"}), 0);
}
