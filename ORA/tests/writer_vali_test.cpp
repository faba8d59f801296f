// The Oracle name validators: the identifier rules, safe names, and what
// each validator counts as taken.
#include <gtest/gtest.h>

#include "ORA/ora_vali.h"
#include "ORA/tests/writer_fixture.h"
#include "TK/tk_excep.h"
#include "TK/tk_utils.h"

namespace {

using namespace writer_test;

struct name_case {
  std::u16string name;
  bool acceptable;
  std::u16string safe;  // get_safe_name on a fresh validator
};

TEST(WriterValidatorTest, RulesAndSafeNames) {
  const std::u16string thirty(30, u'N');
  const std::u16string forty = u"AN ORDINARY NAME WITH BLANKS IN IT ABCDE";
  const std::vector<name_case> cases = {
      {u"EMP", true, u"EMP"},
      {u"2ND_NAME", false, u"A2ND_NAME"},
      {u"ORDER-LINES", false, u"ORDER_LINES"},
      {u"#TMP", false, u"A#TMP"},
      {u"A$B.C_D#", true, u"A$B.C_D#"},
      {u"ORDER", true, u"ORDER"},
      {u"DATE", true, u"DATE"},
      {u"\u0422\u0430\u0431\u043b\u0438\u0446\u0430", true, u"\u0422\u0430\u0431\u043b\u0438\u0446\u0430"},
      {u"", false, u"A"},
      {thirty, true, thirty},
      {thirty + u"N", false, std::u16string(29, u'N')},
      {forty, false, u"AN_ORDINARY_NAME_WITH_BLANKS_"},
      {u"it's", false, u"it_s"},
      {u"a\"b", false, u"a_b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(tk_ucs2_to_utf8(c.name));
    ora_validator validator;
    EXPECT_EQ(validator.is_acceptable(c.name), c.acceptable);
    const std::u16string safe = validator.get_safe_name(c.name);
    EXPECT_EQ(safe, c.safe);
    EXPECT_TRUE(validator.is_acceptable(safe));
  }
}

TEST(WriterValidatorTest, RestrictedNamesGetTheCounter) {
  ora_validator validator;
  validator.restricted_names = {u"PK_EMP", u"PK_EMP00000"};
  EXPECT_FALSE(validator.is_acceptable(u"pk_emp"));
  EXPECT_EQ(validator.get_safe_name(u"PK_EMP"), u"PK_EMP00001");
  const std::u16string long_name(28, u'X');
  validator.restricted_names.push_back(long_name);
  EXPECT_EQ(validator.get_safe_name(long_name), std::u16string(24, u'X') + u"00000");
}

TEST(WriterValidatorTest, ColumnNamesDifferingInCaseGetTheirOwnNames) {
  udb_schema columns(0);
  columns.push_back(column(u"ID", VT_I4));
  columns.push_back(column(u"id", VT_I4));
  columns.push_back(column(u"2ND", VT_I4));
  ora_fn_validator validator(columns);
  EXPECT_EQ(validator.take_name(u"ID"), u"ID");
  EXPECT_EQ(validator.take_name(u"id"), u"id00000");
  EXPECT_EQ(validator.take_name(u"2ND"), u"A2ND");
  // A field finder over a record of the same names finds the same columns.
  auto row = record({{u"ID", ole_variant(1)}, {u"id", ole_variant(2)}, {u"2ND", ole_variant(3)}});
  ora_fn_validator fields(*row);
  EXPECT_TRUE(fields.is_duplicated(u"Id"));
}

TEST(WriterValidatorTest, TableNamesOfBothListsAreTaken) {
  ora_tn_validator validator({u"EMP"}, {u"DEPT"});
  EXPECT_TRUE(validator.is_acceptable(u"EMP"));  // taken names stay acceptable
  EXPECT_TRUE(validator.is_duplicated(u"dept"));
  EXPECT_EQ(validator.get_safe_name(u"1EMP"), u"A1EMP");
  validator.add_existing_name(u"A1EMP");
  EXPECT_EQ(validator.get_safe_name(u"1EMP"), u"A1EMP00000");
}

class WriterIndexValidatorTest : public WriterFakeTest {};

TEST_F(WriterIndexValidatorTest, ReadsTheSchemaNamesAndIsSingle) {
  validator.reset();
  script_schema_names({"PK_EMP", "IX_EMP"});
  validator = std::make_unique<ora_in_validator>();
  EXPECT_EQ(&ora_in_validator::instance(), validator.get());
  for (const char16_t* name : {u"PRIMARY", u"Primary", u"primary", u"PK_EMP", u"ix_emp"})
    EXPECT_FALSE(validator->is_acceptable(name)) << tk_ucs2_to_utf8(name);
  EXPECT_EQ(validator->get_safe_name(u"PK_EMP"), u"PK_EMP00000");
  EXPECT_THROW(ora_in_validator second, tk_mail_assertion);
  udb_indexes dump;
  dump.push_back(udb_index(u"PK_EMP00000", true, true, {u"ID"}));
  validator->load(dump);
  EXPECT_EQ(validator->get_safe_name(u"PK_EMP"), u"PK_EMP00001");
}

}  // namespace
