// Every statement a run sends, held to Oracle's limits: each generated
// preset in several character sets, classic and Data Pump, and the three
// dumps written by Oracle, converted through the writer as it writes to
// Oracle (the recording table is not the embedded engine, so the writer
// writes literals, temporary tables and BLOB geometry as it would there)
// while the engine beneath runs the statements. The linter must find
// nothing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ORA/ora_db.h"
#include "ORA/ora_engi.h"
#include "ORA/ora_vali.h"
#include "TK/tk_errh.h"
#include "TK/tk_front.h"
#include "TK/tk_utils.h"
#include "app/qto_conv.h"
#include "port/oci/fake/oci_recorder.h"
#include "port/oci/oci_loader.h"
#include "test/oracle_limits/sql_lint.h"
#include "testsupport/test_env.h"

namespace {

struct conversion_case {
  std::string name;
  std::string generate;   // dumpgen's options; empty for a real dump
  std::string real_dump;  // a file of test/realdumps
  bool merge_again = false;
};

void PrintTo(const conversion_case& c, std::ostream* os) { *os << c.name; }

std::vector<conversion_case> all_cases() {
  const std::vector<std::pair<std::string, std::string>> formats = {
      {"classic12_AL32UTF8", "--format=classic --version=12 --charset=AL32UTF8"},
      {"classic10_WE8MSWIN1252", "--format=classic --version=10 --charset=WE8MSWIN1252"},
      {"classic9_ZHS16GBK", "--format=classic --version=9 --charset=ZHS16GBK"},
      {"datapump_AL32UTF8", "--format=datapump --charset=AL32UTF8"},
      {"datapump_JA16SJIS", "--format=datapump --charset=JA16SJIS"},
  };
  const std::vector<std::pair<std::string, std::string>> presets = {
      {"sample", ""},
      {"types", " --value-bytes=9000"},
      {"lobs", " --value-bytes=9000"},
      {"keys", ""},
      {"names", ""},
      {"statements", ""},
      {"compound", ""},
      {"multipart", ""},
      {"big", " --rows=300"},
      {"wide", " --rows=20"},
      {"wide_text", " --rows=20"},
      {"many", " --table-count=40"},
      {"destructive", ""},
      {"foreign_statements", ""},
      {"beyond_number", ""},
      {"schemas", ""},
      {"structure", ""},
  };
  std::vector<conversion_case> cases;
  for (const auto& [format, options] : formats)
    for (const auto& [preset, extra] : presets)
      cases.push_back({format + "_" + preset, options + " --preset=" + preset + extra, "", false});
  // Merging into the tables a first run made: LONG values into an existing
  // LONG column among them.
  for (const auto& [format, options] : formats)
    cases.push_back({format + "_types_merged", options + " --preset=types --value-bytes=9000", "", true});
  for (const char* real :
       {"scott_datapump_12c.dmp", "booksales_exp_v11_zhs16gbk.dmp", "busticket_exp_v10_we8mswin1252.dmp"})
    cases.push_back({std::string("real_") + real, "", real, false});
  for (auto& c : cases)
    for (char& ch : c.name)
      if (ch == '.') ch = '_';
  return cases;
}

// A front end that keeps nothing and always goes on.
class quiet_front_end : public tk_front_end {
 public:
  tk_front_rules rules() const override { return tk_front_rules::wizard; }
  void write_log(const std::string&) override {}
  void write_log(const std::u16string&) override {}
  void error(const std::string&) override {}
  tk_continue_answer ask_continue(const std::string&) override { return {}; }
  void internal_error(const std::string&) override {}
  void add_error(const std::string&) override {}
  void display_help(int) override {}
  void start_timer(int) override {}
};

// Converts the whole dump; the identifier limit of the target it reports.
std::size_t convert(const std::string& dump, const std::string& database, udb_table_mode mode) {
  quarto_convertor convertor(qto_program::console);
  convertor.user = u"scott";
  convertor.source = tk_utf8_to_ucs2(dump);
  convertor.mode = mode;
  convertor.set_convert_sql(true);  // the dump's own statements are sent too
  convertor.connect_oracle_server(tk_utf8_to_ucs2(database));
  constexpr int long_names_from = 0xC0200;  // 12.2
  const std::size_t identifier_bytes = convertor.engine.get_version() >= long_names_from ? 128 : 30;
  convertor.opener();
  convertor.table_list = convertor.get_all_tables();
  convertor();
  return identifier_bytes;
}

class oracle_limits : public ::testing::TestWithParam<conversion_case> {
 protected:
  error_handler handler{ora_error_texts_count, ora_error_texts};
  quiet_front_end front;
};

TEST_P(oracle_limits, every_statement_is_one_oracle_takes) {
  const conversion_case& c = GetParam();
  const std::string dir = test_env::make_temp_dir("limits");
  std::string dump = test_env::real_dump_path(c.real_dump);
  if (!c.generate.empty()) {
    dump = dir + "/gen.dmp";
    const std::string command =
        test_env::binary_path("bin/dumpgen") + " " + c.generate + " --manifest-rows=none --out=" + dump + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  std::string error;
  const auto engine = port::resolve_oci(test_env::binary_path("lib/tessaly/libtessaly_engine.so"), error);
  ASSERT_TRUE(engine) << error;
  port::oci_recorder::install_over(*engine, "the embedded engine, recorded as a client library");
  const std::string database = dir + "/target.db";
  std::size_t identifier_bytes = convert(dump, database, udb_table_mode::overwrite);
  if (c.merge_again) identifier_bytes = convert(dump, database, udb_table_mode::merge);
  const std::vector<std::string> statements = port::oci_recorder::statements();
  const std::vector<ub4> modes = port::oci_recorder::environment_modes();
  port::reset_oci();

  // Every environment keeps national literals whole.
  ASSERT_FALSE(modes.empty());
  for (ub4 mode : modes) EXPECT_EQ(mode & OCI_NCHAR_LITERAL_REPLACE_ON, OCI_NCHAR_LITERAL_REPLACE_ON);
  // A run that sent no INSERT checked nothing of its rows.
  std::size_t inserts = 0;
  for (const auto& s : statements) inserts += s.rfind("INSERT", 0) == 0;
  EXPECT_GT(inserts, 0u);
  sql_lint::checker checker({identifier_bytes});
  std::vector<sql_lint::finding> found = checker.check_all(statements);
  const std::size_t count = found.size();
  if (found.size() > 20) found.resize(20);
  EXPECT_EQ(count, 0u) << statements.size() << " statements; the first findings:\n"
                       << sql_lint::describe(found, statements);
}

// No preset holds a value longer than one literal; the writer's own records
// do: an NVARCHAR2(2000) of 2000 CJK characters and a LONG of 9000, into a
// table the run creates and into one the target already holds.
TEST(oracle_limits_values, values_longer_than_one_literal_stay_out_of_the_statement_text) {
  error_handler handler{ora_error_texts_count, ora_error_texts};
  quiet_front_end front;
  std::string error;
  const auto engine = port::resolve_oci(test_env::binary_path("lib/tessaly/libtessaly_engine.so"), error);
  ASSERT_TRUE(engine) << error;
  port::oci_recorder::install_over(*engine, "the embedded engine, recorded as a client library");
  const std::u16string path = tk_utf8_to_ucs2(test_env::make_temp_dir("limits") + "/target.db");
  std::u16string long_text;
  while (long_text.size() < 9000) long_text += u"O'Brien \u00e9 ";
  const std::u16string national(2000, u'\u4e2d');
  udb_record row;
  row.push_back(std::make_unique<udb_field>(u"ID", 0, ole_variant(1)));
  row.push_back(std::make_unique<udb_field>(u"N", 0, ole_variant(national)));
  row.push_back(std::make_unique<udb_field>(u"L", 0, ole_variant(long_text)));
  {
    ora_engine oracle;
    oracle.connect(path, u"scott", u"tiger");
    ora_in_validator names(oracle);
    ora_database db(oracle, path, 1);
    db.use_index_names(&names);
    db.get_tables();
    udb_schema schema(0);
    schema.push_back(std::make_unique<t_ftd>(0, u"ID", VT_I4, true, false, ole_variant(), u""));
    schema.push_back(std::make_unique<t_ftd>(2000, u"N", VT_BSTR, false, false, ole_variant(), u"NVARCHAR2(2000)"));
    auto long_column = std::make_unique<t_ftd>(0, u"L", VT_BSTR, false, false, ole_variant(), u"");
    long_column->is_long = true;
    schema.push_back(std::move(long_column));
    auto made = db.create_table(u"NEW_TABLE", schema, udb_indexes());
    EXPECT_NO_THROW(made->append_record(row));
    db.query(u"CREATE TABLE \"OLD_TABLE\" (\"ID\" NUMBER(10), \"N\" NVARCHAR2(2000), \"L\" LONG)");
    db.get_tables();
    auto existing = db.get_table(u"OLD_TABLE", 2);
    EXPECT_NO_THROW(existing->append_record(row));
  }
  const std::vector<std::string> statements = port::oci_recorder::statements();
  port::reset_oci();
  std::size_t inserts = 0;
  for (const auto& s : statements) inserts += s.rfind("INSERT", 0) == 0;
  EXPECT_EQ(inserts, 2u);
  sql_lint::checker checker;
  const auto found = checker.check_all(statements);
  EXPECT_TRUE(found.empty()) << sql_lint::describe(found, statements);
}

INSTANTIATE_TEST_SUITE_P(conversions, oracle_limits, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<conversion_case>& info) { return info.param.name; });

}  // namespace
