// The statement that creates a Data Pump CHECK constraint: the condition
// from the dump is taken only when it cannot end the CHECK clause or the
// statement.
#include <gtest/gtest.h>

#include "app/qto_check.h"
#include "port/sys/codepage.h"

// Each condition goes through both functions: the first must give the bare reason, the second
// either wraps the condition unchanged or returns no text and the same reason behind a fixed
// prefix. Marks inside quotes do not count, so ')--;' is taken. The early close is refused
// although it has as many opening as closing parentheses, since order matters and not the sum. The
// NUL case states its length of 6 because a string built from the literal alone would end before
// the NUL.
TEST(qto_check, a_condition_is_run_only_when_it_is_one_closed_expression) {
  struct condition_case {
    const char* what;
    std::u16string condition;
    std::string refused;  // empty: taken
  } cases[] = {
      {"a list", u"ROLE IN ('OWNER', 'MEMBER')", ""},
      {"nested parentheses", u"(A > 0 AND (B < 1 OR C IS NULL))", ""},
      {"quotes and parentheses inside texts and names", u"NOTE <> ')--;' AND \"A(\" = 'it''s'", ""},
      {"an early close", u"A > 0) ENABLE, CONSTRAINT X CHECK (1 = 1", "it closes a parenthesis it did not open"},
      {"a close too many at the end", u"A > 0))", "it closes a parenthesis it did not open"},
      {"an open parenthesis left", u"(A > 0", "its parentheses are not balanced"},
      {"a statement end", u"A > 0; DROP TABLE T", "it holds a statement end"},
      {"a line comment", u"A > 0 --", "it holds a comment"},
      {"a block comment", u"A > 0 /* x */", "it holds a comment"},
      {"a text left open", u"A = 'x", "a quoted text or name in it is not closed"},
      {"a name left open", u"\"A = 1", "a quoted text or name in it is not closed"},
      {"nothing", u"  ", "it is empty"},
      {"a NUL", std::u16string(u"A = 1\0", 6), "it holds a NUL character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(qto_open_condition(c.condition), c.refused);
    const qto_check_statement statement = qto_check_constraint_statement(u"T", {u"N", c.condition});
    if (c.refused.empty()) {
      EXPECT_EQ(statement.text, u"ALTER TABLE \"T\" ADD CONSTRAINT \"N\" CHECK (" + c.condition + u")");
      EXPECT_EQ(statement.refused, "");
    } else {
      EXPECT_EQ(statement.text, u"");
      EXPECT_EQ(statement.refused, "its condition is not one closed expression: " + c.refused);
    }
  }
}

// The condition is a plain comparison, so the refusal must come from the names: a double quote in
// the table's, one in the constraint's, and an empty constraint name.
TEST(qto_check, a_name_that_cannot_be_quoted_is_refused) {
  for (const auto& [table, name] : {std::pair{u"T\"X", u"N"}, std::pair{u"T", u"N\" CHECK"}, std::pair{u"T", u""}}) {
    const qto_check_statement statement = qto_check_constraint_statement(table, {name, u"A > 0"});
    EXPECT_EQ(statement.text, u"");
    EXPECT_EQ(statement.refused, "its name or its table's cannot be quoted");
  }
}
