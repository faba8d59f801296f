// The converter base: applying a profile, filling one, the table-list file.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "TK/tk_excep.h"
#include "TK/tk_log.h"
#include "UDB/udb_converter.h"
#include "testsupport/test_env.h"

namespace {

using names = std::vector<std::u16string>;

std::u16string wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

udb_profile profile_with(const std::vector<std::pair<std::u16string, std::u16string>>& generic,
                         const names& tables = {}) {
  udb_profile p;
  for (const auto& [k, v] : generic) p.set_value(u"Generic settings", k, v);
  for (const auto& t : tables) p.set_value(u"Selected Tables", t, u"");
  return p;
}

class converter : public ::testing::Test {
 protected:
  tk_logger logger{nullptr, false, 3, false};
  udb_converter conv;
};

TEST_F(converter, starts_empty) {
  EXPECT_EQ(conv.mode, udb_table_mode::overwrite);
  EXPECT_EQ(conv.records_total, 0);
  EXPECT_EQ(conv.records_done, 0);
  EXPECT_EQ(conv.tables_total, 0);
  EXPECT_EQ(conv.tables_done, 0);
  EXPECT_TRUE(conv.table_list.empty());
  EXPECT_FALSE(conv.only_definitions);
  EXPECT_FALSE(conv.skip_indexes);
  EXPECT_TRUE(conv.get_current_table().empty());
  conv.set_current_table(u"T");
  EXPECT_EQ(conv.get_current_table(), u"T");
}

TEST_F(converter, selected_tables_queue_in_name_order_and_queries_do_not) {
  udb_profile p = profile_with({}, {u"T2", u"T1"});
  p.set_value(u"Selected Tables", u"Q", u"SELECT * FROM T1");
  p.set_value(u"Available Queries", u"Q", u"SELECT * FROM T1");
  ASSERT_TRUE(conv.load_profile(p));
  EXPECT_EQ(conv.table_list, (names{u"T1", u"T2"}));
  EXPECT_EQ(conv.selected_tables.size(), 3u);
  EXPECT_EQ(conv.selected_tables.at(u"Q"), u"SELECT * FROM T1");
  EXPECT_EQ(conv.available_queries.at(u"Q"), u"SELECT * FROM T1");
}

TEST_F(converter, a_table_already_queued_is_not_queued_again) {
  conv.table_list = {u"T3", u"T1"};  // e.g. from a table-list file
  udb_profile p = profile_with({}, {u"T1", u"T2"});
  conv.load_profile(p);
  conv.load_profile(p);
  EXPECT_EQ(conv.table_list, (names{u"T3", u"T1", u"T2"}));
}

struct generic_case {
  std::u16string key;
  std::u16string value;
  udb_table_mode mode;
  bool only_definitions;
  bool skip_indexes;
};

TEST_F(converter, generic_settings) {
  // Starting from mode 1 and both flags set.
  const generic_case cases[] = {
      {u"mode", u"0", udb_table_mode::overwrite, true, true},
      {u"mode", u"2", udb_table_mode::skip, true, true},
      {u"mode", u"7", udb_table_mode_from_number(7), true, true},  // kept, appends
      {u"mode", u"12", udb_table_mode::merge, true, true},
      {u"mode", u"", udb_table_mode::merge, true, true},
      {u"only definitions", u"0", udb_table_mode::merge, false, true},
      {u"only definitions", u"00", udb_table_mode::merge, true, true},
      {u"only definitions", u"", udb_table_mode::merge, true, true},
      {u"skip indexes", u"0", udb_table_mode::merge, true, false},
      {u"skip indexes", u"no", udb_table_mode::merge, true, true},
  };
  for (const auto& c : cases) {
    udb_converter fresh;
    fresh.mode = udb_table_mode::merge;
    fresh.only_definitions = fresh.skip_indexes = true;
    udb_profile p = profile_with({{c.key, c.value}});
    fresh.load_profile(p);
    EXPECT_EQ(fresh.mode, c.mode);
    EXPECT_EQ(fresh.only_definitions, c.only_definitions);
    EXPECT_EQ(fresh.skip_indexes, c.skip_indexes);
  }
}

TEST_F(converter, source_and_destination_change_only_when_given) {
  conv.source = u"old.dmp";
  conv.destination = u"OLD";
  udb_profile empty_values = profile_with({{u"src", u""}, {u"dest", u""}});
  conv.load_profile(empty_values);
  EXPECT_EQ(conv.source, u"old.dmp");
  udb_profile given = profile_with({{u"src", u"/dumps/new.dmp"}, {u"dest", u"ORCL"}});
  conv.load_profile(given);
  EXPECT_EQ(conv.source, u"/dumps/new.dmp");
  EXPECT_EQ(conv.destination, u"ORCL");
}

TEST_F(converter, a_refused_log_file_leaves_every_setting_as_it_was) {
  const std::string missing = test_env::make_temp_dir("log") + "/no/such/folder/x.log";
  udb_profile p = profile_with({{u"src", u"new.dmp"}, {u"mode", u"2"}, {u"logfile", wide(missing)}},
                               {u"T1"});
  EXPECT_THROW(conv.load_profile(p), tk_exception);
  EXPECT_TRUE(conv.source.empty());
  EXPECT_EQ(conv.mode, udb_table_mode::overwrite);
  EXPECT_TRUE(conv.table_list.empty());
  EXPECT_TRUE(conv.selected_tables.empty());
}

TEST_F(converter, a_usable_log_file_is_named) {
  const std::string log = test_env::make_temp_dir("log") + "/run.log";
  udb_profile p = profile_with({{u"logfile", wide(log)}});
  conv.load_profile(p);
  EXPECT_EQ(conv.log_file, log);
}

TEST_F(converter, a_new_profile_is_stored_byte_for_byte) {
  conv.set_mode(udb_table_mode::skip);
  conv.selected_tables[u"T1"] = u"";
  udb_profile p;
  conv.store_profile(p);
  p.set_value(u"Generic settings", u"convert sql", u"0");  // the convertor's own key
  const std::string path = test_env::make_temp_dir("golden") + "/new.prof";
  ASSERT_TRUE(p.store(wide(path)));
  EXPECT_EQ(read_file(path),
            "[Available Queries]\r\n"
            "\r\n"
            "[Generic settings]\r\n"
            "convert sql=0\r\n"
            "dest=\r\n"
            "logfile=\r\n"
            "mode=2\r\n"
            "only definitions=0\r\n"
            "skip indexes=0\r\n"
            "src=\r\n"
            "\r\n"
            "[Selected Tables]\r\n"
            "T1\r\n"
            "\r\n");
}

TEST_F(converter, stored_settings_load_back) {
  conv.source = u"/dumps/ä.dmp";
  conv.destination = u"ORCL";
  conv.mode = udb_table_mode::merge;
  conv.only_definitions = true;
  conv.selected_tables = {{u"T", u""}, {u"Q", u"SELECT 1 FROM DUAL"}};
  conv.available_queries = {{u"Q", u"SELECT 1 FROM DUAL"}};
  udb_profile p;
  conv.store_profile(p);
  const std::string path = test_env::make_temp_dir("round") + "/r.prof";
  ASSERT_TRUE(p.store(wide(path)));

  udb_profile loaded;
  ASSERT_TRUE(loaded.load(wide(path)));
  udb_converter back;
  back.load_profile(loaded);
  EXPECT_EQ(back.source, conv.source);
  EXPECT_EQ(back.destination, conv.destination);
  EXPECT_EQ(back.mode, udb_table_mode::merge);
  EXPECT_TRUE(back.only_definitions);
  EXPECT_FALSE(back.skip_indexes);
  EXPECT_EQ(back.selected_tables, conv.selected_tables);
  EXPECT_EQ(back.available_queries, conv.available_queries);
  EXPECT_EQ(back.table_list, names{u"T"});
}

TEST_F(converter, table_list_file) {
  const std::string folder = test_env::make_temp_dir("tabs");
  std::ofstream(folder + "/utf8.txt", std::ios::binary)
      << "\r\n\xEF\xBB\xBF" "ORDERS\r\n\r\n T W O \n \t \r\n\t\xC3\x84RGER  \r\n";
  std::ofstream(folder + "/plain.txt", std::ios::binary) << "  A\nB\t\n";
  conv.table_list = {u"OLD"};
  conv.process_tab_file(folder + "/utf8.txt");
  // Blanks around a name are not part of it; blanks inside are.
  EXPECT_EQ(conv.table_list, (names{u"ORDERS", u"T W O", u"ÄRGER"}));
  conv.process_tab_file(folder + "/plain.txt");
  EXPECT_EQ(conv.table_list, (names{u"A", u"B"}));
  try {
    conv.process_tab_file(folder + "/missing.txt");
    FAIL() << "no exception";
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.level, tk_level::ends_operation);
    EXPECT_EQ(e.message,
              "Table names file does not exist.\nPlease verify the correct path/name was given.");
  }
  EXPECT_EQ(conv.table_list, (names{u"A", u"B"}));
}

}  // namespace
