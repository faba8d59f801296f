// The Oracle name validators: the identifier rules, safe names, and what
// each validator counts as taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "ORA/ora_create.h"
#include "ORA/ora_db.h"
#include "ORA/ora_excep.h"
#include "ORA/ora_qres.h"
#include "ORA/ora_vali.h"
#include "ORA/tests/writer_fixture.h"
#include "TK/tk_errh.h"
#include "TK/tk_excep.h"
#include "TK/tk_front.h"
#include "TK/tk_utils.h"
#include "port/oci/fake/oci_fake.h"

namespace {

using namespace writer_test;

struct name_case {
  std::u16string name;
  bool acceptable;
  std::u16string safe;  // get_safe_name on a fresh validator
};

TEST(writer_validator_test, rules_and_safe_names) {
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

TEST(writer_validator_test, restricted_names_get_the_counter) {
  ora_validator validator;
  validator.restricted_names = {u"PK_EMP", u"PK_EMP00000"};
  EXPECT_FALSE(validator.is_acceptable(u"pk_emp"));
  EXPECT_EQ(validator.get_safe_name(u"PK_EMP"), u"PK_EMP00001");
  const std::u16string long_name(28, u'X');
  validator.restricted_names.push_back(long_name);
  EXPECT_EQ(validator.get_safe_name(long_name), std::u16string(24, u'X') + u"00000");
}

TEST(writer_validator_test, column_names_differing_in_case_get_their_own_names) {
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

TEST(writer_validator_test, table_names_of_both_lists_are_taken) {
  const udb_table_list list{u"EMP"};
  ora_tn_validator validator(list, {u"DEPT"});
  EXPECT_TRUE(validator.is_acceptable(u"EMP"));  // taken names stay acceptable
  EXPECT_TRUE(validator.is_duplicated(u"dept"));
  EXPECT_TRUE(validator.is_duplicated(u"Emp"));
  EXPECT_EQ(validator.get_safe_name(u"1EMP"), u"A1EMP");
  validator.add_existing_name(u"A1EMP");
  EXPECT_EQ(validator.get_safe_name(u"1EMP"), u"A1EMP00000");
}

class writer_index_validator_test : public WriterFakeTest {};

TEST_F(writer_index_validator_test, reads_the_schema_names) {
  script_schema_names({"PK_EMP", "IX_EMP"});
  validator = std::make_unique<ora_in_validator>(*engine);
  db().use_index_names(validator.get());
  for (const char16_t* name : {u"PRIMARY", u"Primary", u"primary", u"PK_EMP", u"ix_emp"})
    EXPECT_FALSE(validator->is_acceptable(name)) << tk_ucs2_to_utf8(name);
  EXPECT_EQ(validator->get_safe_name(u"PK_EMP"), u"PK_EMP00000");
  udb_indexes dump;
  dump.push_back(udb_index(u"PK_EMP00000", true, true, {u"ID"}));
  validator->load(dump);
  EXPECT_EQ(validator->get_safe_name(u"PK_EMP"), u"PK_EMP00001");
}

// A table whose key has no name in the dump: its key is named after the
// table, by the validator the run lent the target.
udb_indexes unnamed_key_of_id() {
  udb_indexes indexes;
  indexes.push_back(udb_index(u"", true, true, {u"ID"}));
  return indexes;
}

TEST_F(writer_index_validator_test, key_names_come_from_the_lent_names) {
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4, 0, true));
  validator->restricted_names.push_back(u"PK_T");  // as if the schema held a key of that name
  script_table("T", {{"ID", SQLT_NUM, 22, 11, 0, false, "NUMBER"}});
  db().create_table(u"T", schema, unnamed_key_of_id());
  const auto statements = executed();
  EXPECT_TRUE(std::any_of(statements.begin(), statements.end(), [](const std::string& s) {
    return s.find("\"PK_T00000\"") != std::string::npos;
  })) << testing::PrintToString(statements);
}

TEST_F(writer_index_validator_test, keys_without_lent_names_are_an_internal_error) {
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4, 0, true));
  db().use_index_names(nullptr);
  script_table("T", {{"ID", SQLT_NUM, 22, 11, 0, false, "NUMBER"}});
  EXPECT_THROW(db().create_table(u"T", schema, unnamed_key_of_id()), tk_mail_assertion);
}

}  // namespace

namespace {

using namespace writer_test;

// Oracle counts a name's length in bytes: a name of non-ASCII letters is
// cut between characters to fit 30 bytes, as the target would refuse more.
TEST(writer_validator_test, length_is_counted_in_bytes) {
  const std::u16string n15(15, u'\u00d1');    // Ñ: two bytes each
  const std::u16string cjk10(10, u'\u6570');  // three bytes each
  const std::vector<name_case> cases = {
      {n15, true, n15},
      {n15 + u"\u00d1", false, std::u16string(14, u'\u00d1')},
      {u"X" + n15, false, u"X" + std::u16string(14, u'\u00d1')},
      {cjk10, true, cjk10},
      {cjk10 + u"A", false, std::u16string(9, u'\u6570')},
      {u"CAF\u00c9", true, u"CAF\u00c9"},
      {std::u16string(128, u'L'), false, std::u16string(29, u'L')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(tk_ucs2_to_utf8(c.name));
    ora_validator validator;
    EXPECT_EQ(validator.is_acceptable(c.name), c.acceptable);
    const std::u16string safe = validator.get_safe_name(c.name);
    EXPECT_EQ(safe, c.safe);
    EXPECT_TRUE(validator.is_acceptable(safe));
    EXPECT_LE(tk_ucs2_to_utf8(safe).size(), 30u);
  }
  // The counter also makes room in bytes: 12 letters of two bytes and five digits.
  ora_validator validator;
  const std::u16string n14(14, u'\u00d1');
  validator.restricted_names.push_back(n14);
  EXPECT_EQ(validator.get_safe_name(n14), std::u16string(12, u'\u00d1') + u"00000");
}

class writer_rename_report_test : public WriterEngineTest {
 protected:
  error_handler handler{ora_error_texts_count, ora_error_texts};
  recording_front_end front;

  // The indexes the target holds, by name.
  std::vector<std::string> index_names() {
    ora_query_results names(*engine, 1, u"SELECT index_name FROM user_indexes ORDER BY 1");
    std::vector<std::string> got;
    while (const udb_record* row = names.get_item()) got.push_back(tk_ucs2_to_utf8((*row)[0]->to_wstring()));
    return got;
  }
};

// Each rename is one report naming the table, the old and the new name and
// why; a name that stays as it is says nothing.
TEST_F(writer_rename_report_test, every_renamed_column_is_reported_once_and_gets_its_value) {
  udb_schema schema(0);
  for (const char16_t* name :
       {u"ID", u"Id", u"R&D", u"O'NEIL", u"2ND", u"COLUMN_0123456789012345678901234", u"PRE\u00c7O"})
    schema.push_back(column(name, VT_BSTR, 10));
  std::unique_ptr<udb_recordset> table = db().create_table(u"T", schema, udb_indexes());
  const std::vector<std::string> expected = {
      "T: Column \"Id\" is created as \"Id00000\": the name is already used as \"ID\" (names are "
      "compared without regard to case)",
      "T: Column \"R&D\" is created as \"R_D\": a name cannot hold the character \"&\"",
      "T: Column \"O'NEIL\" is created as \"O_NEIL\": a name cannot hold the character \"'\"",
      "T: Column \"2ND\" is created as \"A2ND\": a name begins with a letter",
      "T: Column \"COLUMN_0123456789012345678901234\" is created as "
      "\"COLUMN_0123456789012345678901\": a name is at most 30 bytes long",
  };
  EXPECT_EQ(front.reports, expected);
  EXPECT_TRUE(handler.context().empty()) << "the report leaves no context behind";
  auto row = record({{u"ID", ole_variant(u"a")},
                     {u"Id", ole_variant(u"b")},
                     {u"R&D", ole_variant(u"lab")},
                     {u"O'NEIL", ole_variant(u"q")},
                     {u"2ND", ole_variant(u"2")},
                     {u"COLUMN_0123456789012345678901234", ole_variant(u"long")},
                     {u"PRE\u00c7O", ole_variant(u"9")}});
  table->append_record(*row);
  EXPECT_EQ(front.reports.size(), expected.size()) << "appending a row reports no rename again";
  table.reset();
  auto back = db().get_table(u"T", 2);
  ASSERT_FALSE(back->is_eof());
  const udb_record* read = back->get_item();
  ASSERT_NE(read, nullptr);
  std::vector<std::string> values;
  for (const auto& field : *read) values.push_back(tk_ucs2_to_utf8(field->to_wstring()));
  EXPECT_EQ(values, (std::vector<std::string>{"a", "b", "lab", "q", "2", "long", "9"}));
}

TEST_F(writer_rename_report_test, a_renamed_index_is_reported) {
  udb_schema schema(0);
  schema.push_back(column(u"A", VT_I4, 0, true));
  udb_indexes first;
  first.push_back(udb_index(u"IX_A", false, false, {u"A"}));
  db().create_table(u"T1", schema, first);
  EXPECT_TRUE(front.reports.empty());
  db().create_table(u"T2", schema, first);
  ASSERT_EQ(front.reports.size(), 1u);
  EXPECT_EQ(front.reports[0], "T2: Index \"IX_A\" is created as \"IX_A00000\": the name is already used");
}

// Oracle names a key the user left unnamed; a dump holds it without a
// name. The target names it after its table, and nothing was renamed.
TEST_F(writer_rename_report_test, an_unnamed_key_is_named_after_its_table_without_a_report) {
  udb_schema schema(0);
  schema.push_back(column(u"A", VT_I4, 0, true));
  for (const bool primary : {true, false}) {
    udb_indexes keys;
    keys.push_back(udb_index(u"", true, primary, {u"A"}));
    db().create_table(primary ? u"T1" : u"T2", schema, keys);
  }
  EXPECT_TRUE(front.reports.empty()) << front.reports[0];
  EXPECT_EQ(index_names(), (std::vector<std::string>{"PK_T1", "UK_T2"}));
}

}  // namespace

// Oracle keys no LOB: on a real Oracle target an index over a text column
// made a CLOB (above 2000 characters) is left out and named with its table,
// and the table's other indexes still follow.
TEST_F(writer_rename_report_test, an_index_over_a_too_long_column_is_reported_for_oracle) {
  udb_schema schema(0);
  schema.push_back(column(u"A", VT_I4, 0, true));
  schema.push_back(column(u"NOTE", VT_BSTR, 4000));
  udb_indexes indexes;
  indexes.push_back(udb_index(u"IX_NOTE", false, false, {u"NOTE"}));
  indexes.push_back(udb_index(u"IX_A_NOTE", false, false, {u"A", u"NOTE"}));
  indexes.push_back(udb_index(u"IX_A", false, false, {u"A"}));
  const t_names_map renames;
  const ora_indexes_initializer oracle(u"T", schema, indexes, renames, db().index_names(), false);
  const std::vector<std::string> expected = {
      "T: Index \"IX_NOTE\" of table \"T\" is not created: its column \"NOTE\" is too long to be indexed",
      "T: Index \"IX_A_NOTE\" of table \"T\" is not created: its column \"NOTE\" is too long to be "
      "indexed",
  };
  EXPECT_EQ(front.reports, expected);
  EXPECT_EQ(handler.reports(), 2) << "each left-out index counts as a loss";
  ASSERT_EQ(oracle.indexes.size(), 1u);
  EXPECT_EQ(oracle.indexes[0].name, u"IX_A");
}

// Regression: a key over a VARCHAR2 of more than 2000 characters (made a
// CLOB) was left out on the embedded engine too, which keys a text of any
// length: the keys of real dumps were lost. Now they are created and
// enforced, the values arrive whole, and a merge into the table still works.
TEST_F(writer_rename_report_test, a_key_over_a_long_text_column_is_kept_on_the_embedded_engine) {
  udb_schema schema(0);
  schema.push_back(column(u"A", VT_I4, 0, true));
  schema.push_back(column(u"NOTE", VT_BSTR, 4000, true, {}, ole_variant(), u"VARCHAR2(4000)"));
  udb_indexes indexes;
  indexes.push_back(udb_index(u"PK_NOTE", true, true, {u"NOTE"}));
  indexes.push_back(udb_index(u"UQ_A_NOTE", true, false, {u"A", u"NOTE"}));
  indexes.push_back(udb_index(u"IX_A", false, false, {u"A"}));
  const std::u16string first(3000, u'x'), second = std::u16string(2999, u'x') + u"\u4e16";
  {
    auto table = db().create_table(u"T", schema, indexes);
    EXPECT_TRUE(front.reports.empty()) << front.reports[0];
    EXPECT_EQ(index_names(), (std::vector<std::string>{"IX_A", "PK_NOTE", "UQ_A_NOTE"}));
    ASSERT_NO_THROW(table->append_record(*record({{u"A", ole_variant(1)}, {u"NOTE", ole_variant(first)}})));
  }
  // Merged into the existing table: the key holds against the rows there.
  auto merged = db().get_table(u"T", 2);
  ASSERT_NO_THROW(merged->append_record(*record({{u"A", ole_variant(2)}, {u"NOTE", ole_variant(second)}})));
  try {
    merged->append_record(*record({{u"A", ole_variant(3)}, {u"NOTE", ole_variant(first)}}));
    ADD_FAILURE() << "a repeated primary key was taken";
  } catch (const ora_exception& e) {
    EXPECT_EQ(e.oracle_error(), 1);
  }
  merged.reset();
  std::map<int, std::u16string> stored;
  auto back = db().get_table(u"T", 2);
  EXPECT_EQ(back->schema[1]->native_type, u"CLOB");
  while (!back->is_eof()) {
    const udb_record& row = *back->get_item();
    stored[static_cast<int>(row[0]->to_double())] = row[1]->to_wstring();
    back->next();
  }
  EXPECT_EQ(stored, (std::map<int, std::u16string>{{1, first}, {2, second}}));
}

// An index or key over a column the created table does not have is left
// out and named with its table and the missing column; the others follow.
TEST_F(writer_rename_report_test, an_index_over_a_missing_column_is_reported) {
  udb_schema schema(0);
  schema.push_back(column(u"A", VT_I4, 0, true));
  udb_indexes indexes;
  indexes.push_back(udb_index(u"IX_GONE", false, false, {u"A", u"GONE"}));
  indexes.push_back(udb_index(u"", true, true, {u"MISSING"}));
  indexes.push_back(udb_index(u"IX_A", false, false, {u"A"}));
  db().create_table(u"T", schema, indexes);
  const std::vector<std::string> expected = {
      "T: Index \"IX_GONE\" of table \"T\" is not created: its column \"GONE\" is not a column of "
      "the table",
      "T: The primary key of table \"T\" is not created: its column \"MISSING\" is not a column of the "
      "table",
  };
  EXPECT_EQ(front.reports, expected);
  EXPECT_EQ(handler.reports(), 2) << "each left-out index counts as a loss";
  EXPECT_EQ(index_names(), (std::vector<std::string>{"IX_A"}));
}
