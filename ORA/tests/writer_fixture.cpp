/*
 * Prepares a target database for the writer's tests and builds the small inputs they feed it. The
 * scripting helpers register canned answers with the OCI fake under the text of the statement, so
 * a statement changed in the writer needs the same change here. An answer has to be registered
 * before the call that sends its statement. Both fixtures build the engine first, then the
 * validator, then the database, because the later objects refer to the earlier ones; they tear
 * down in reverse and reset the OCI port last.
 */
#include "ORA/tests/writer_fixture.h"

#include "TK/tk_utils.h"
#include "port/oci/oci_loader.h"
#include "testsupport/test_env.h"

namespace writer_test {

using port::fake_oci;
using port::fake_oci_column;
using port::fake_oci_value;

std::string utf8(const std::u16string& text) { return tk_ucs2_to_utf8(text); }

void script_version() {
  fake_oci::on_query(
      "select * from v$version",
      {{{"BANNER", SQLT_CHR, 80}}, {{"Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production"}}});
}

// The same rows answer both statements, so a name given here is at once a primary key's and an
// index's. An empty list still describes the NAME column and gives no rows.
void script_schema_names(const std::vector<std::string>& names) {
  port::fake_oci_result rows{{{"NAME", SQLT_CHR, 128}}, {}};
  for (const auto& name : names) rows.rows.push_back({name});
  fake_oci::on_query(
      "SELECT a.constraint_name FROM user_cons_columns a, user_constraints b WHERE "
      "a.constraint_name=b.constraint_name AND b.constraint_type='P'",
      rows);
  fake_oci::on_query("select index_name FROM user_indexes", rows);
}

void script_table(const std::string& quoted_name, const std::vector<fake_column>& columns,
                  const std::string& primary_key, const std::vector<std::string>& key_columns,
                  const std::vector<fake_index_row>& indexes, long rows) {
  script_version();
  // The name inside '...' has its quotes doubled; between double quotes it
  // stands as it is.
  std::string table;
  // A name such as A'B becomes A''B for the dictionary queries, while the two statements that
  // quote the table itself use quoted_name unchanged.
  for (char ch : quoted_name) table += ch == '\'' ? std::string("''") : std::string(1, ch);
  const fake_oci_column count{"COUNT(*)", SQLT_NUM, 22, 0, 0, true};
  const fake_oci_column text{"X", SQLT_CHR, 128};
  fake_oci::on_query("SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE table_name = '" + table + "'",
                     {{count}, {{std::to_string(columns.size())}}});
  port::fake_oci_result types{{text, text}, {}};
  port::fake_oci_result dictionary{{text, text, text}, {}};
  port::fake_oci_result select{{}, {}};
  // One pass fills three answers, so the type list, the defaults and the describe of SELECT *
  // agree on the columns and their order.
  for (const auto& c : columns) {
    types.rows.push_back({c.name, c.data_type});
    dictionary.rows.push_back({c.name, c.def, c.data_type});
    select.columns.push_back({c.name, c.type, c.size, c.precision, c.scale, c.nullable});
  }
  fake_oci::on_query("SELECT COLUMN_NAME, DATA_TYPE FROM USER_TAB_COLUMNS WHERE table_name = '" + table + "'", types);
  fake_oci::on_query(
      "select COLUMN_NAME, DATA_DEFAULT, DATA_TYPE from USER_TAB_COLUMNS where "
      "table_name = '" +
          table + "'",
      dictionary);
  fake_oci::on_query("SELECT * FROM \"" + quoted_name + "\"", select);
  fake_oci::on_query("SELECT count(*) FROM user_constraints WHERE table_name='" + table + "' AND constraint_type='P'",
                     {{count}, {{primary_key.empty() ? "0" : "1"}}});
  port::fake_oci_result key{{text, text}, {}};
  // Rows go out in the caller's order, so key_columns must be listed by key position to agree with
  // the ORDER BY below.
  for (const auto& c : key_columns) key.rows.push_back({primary_key, c});
  fake_oci::on_query(
      "SELECT a.constraint_name, a.column_name FROM user_cons_columns a, "
      "user_constraints b WHERE a.table_name='" +
          table +
          "' AND a.constraint_name=b.constraint_name AND b.constraint_type='P' "
          "ORDER BY a.constraint_name, a.position",
      key);
  port::fake_oci_result index{{text, text, text}, {}};
  // An index over two columns takes two entries with the same name, next to each other and in
  // column order.
  for (const auto& i : indexes) index.rows.push_back({i.name, i.uniqueness, i.column});
  fake_oci::on_query(
      "SELECT user_indexes.index_name, user_indexes.uniqueness, user_ind_columns.column_name "
      "FROM user_ind_columns, user_indexes where user_ind_columns.table_name = '" +
          table +
          "' AND user_indexes.generated='N' AND user_ind_columns.index_name = "
          "user_indexes.index_name AND user_ind_columns.table_name = user_indexes.table_name "
          "ORDER BY user_indexes.index_name, user_ind_columns.column_position",
      index);
  // Answers that no foreign key refers to this table's primary key.
  fake_oci::on_query(
      "select count(*) from USER_CONSTRAINTS where R_CONSTRAINT_NAME='" + primary_key + "' and CONSTRAINT_TYPE='R'",
      {{count}, {{"0"}}});
  fake_oci::on_query("SELECT COUNT(*) FROM \"" + quoted_name + "\"", {{count}, {{std::to_string(rows)}}});
}

std::unique_ptr<t_ftd> column(const std::u16string& name, VARTYPE type, int size, bool not_null,
                              const column_traits& traits, const ole_variant& def, const std::u16string& native) {
  auto described = std::make_unique<t_ftd>(size, name, type, not_null, false, def, native);
  described->precision = traits.precision;
  described->scale = traits.scale;
  described->is_timestamp = traits.is_timestamp;
  described->is_long = traits.is_long;
  return described;
}

SYSTEMTIME when(int y, int mo, int d, int h, int mi, int s) { return make_systemtime(y, mo, d, h, mi, s); }

// Fields keep the order of the list, and the caller owns the record.
std::unique_ptr<udb_record> record(std::vector<std::pair<std::u16string, ole_variant>> fields) {
  auto r = std::make_unique<udb_record>();
  for (auto& [name, value] : fields) r->push_back(std::make_unique<udb_field>(name, 0, value));
  return r;
}

void WriterFakeTest::SetUp() {
  fake_oci::install();
  engine = std::make_unique<ora_engine>();
  engine->connect(u"//localhost:1521/XE", u"scott", u"tiger");
  // The names must be scripted before the validator below is built, as it reads them.
  script_schema_names({});
  validator = std::make_unique<ora_in_validator>(*engine);
  db_ = std::make_unique<ora_database>(*engine, u"//localhost:1521/XE", 0x81);
  db_->use_index_names(validator.get());
  // Forgets the calls made while connecting, so a test starts with an empty record.
  fake_oci::clear_calls();
}

void WriterFakeTest::TearDown() {
  db_.reset();
  validator.reset();
  engine.reset();
  port::reset_oci();
}

void WriterEngineTest::SetUp() {
  port::reset_oci();
  // A file path as the connect string, in place of a server address, leads to the embedded engine.
  path = test_env::make_temp_dir("writer") + "/target.db";
  engine = std::make_unique<ora_engine>();
  engine->connect(tk_utf8_to_ucs2(path), u"scott", u"tiger");
  validator = std::make_unique<ora_in_validator>(*engine);
  db_ = std::make_unique<ora_database>(*engine, tk_utf8_to_ucs2(path), 1);
  db_->use_index_names(validator.get());
  db_->get_tables();
}

void WriterEngineTest::disconnect() {
  db_.reset();
  validator.reset();
  // A test may disconnect before TearDown does so again; the check keeps the second call from
  // using a null engine.
  if (engine) engine->clean();
  engine.reset();
}

void WriterEngineTest::TearDown() {
  disconnect();
  port::reset_oci();
}

}  // namespace writer_test
