// The converter base: applying a profile, filling one, the table-list file.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TK/tk_excep.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "UDB/udb_converter.h"
#include "testsupport/test_env.h"

namespace {

using names = std::vector<std::u16string>;

// Widens char by char, which is right for ASCII only: a UTF-8 sequence would become several wrong
// characters.
std::u16string wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Binary mode keeps each CR LF as stored, which the byte-for-byte comparison needs. A file that
// cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Builds a profile in memory. Each table gets an empty value, which is what sets a table apart
// from a query in "Selected Tables".
udb_profile profile_with(const std::vector<std::pair<std::u16string, std::u16string>>& generic,
                         const names& tables = {}) {
  udb_profile p;
  for (const auto& [k, v] : generic) p.set_value(u"Generic settings", k, v);
  for (const auto& t : tables) p.set_value(u"Selected Tables", t, u"");
  return p;
}

class converter : public ::testing::Test {
 protected:
  // Declared before conv, so the logger exists when the converter is built and is destroyed after
  // it.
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
  // A selected entry whose value is SQL text is a query: it is kept in selected_tables but must
  // not reach table_list.
  p.set_value(u"Selected Tables", u"Q", u"SELECT * FROM T1");
  p.set_value(u"Available Queries", u"Q", u"SELECT * FROM T1");
  ASSERT_TRUE(conv.load_profile(p));
  // T2 was set before T1, so this order comes from the names and not from the calls.
  EXPECT_EQ(conv.table_list, (names{u"T1", u"T2"}));
  EXPECT_EQ(conv.selected_tables.size(), 3u);
  EXPECT_EQ(conv.selected_tables.at(u"Q"), u"SELECT * FROM T1");
  EXPECT_EQ(conv.available_queries.at(u"Q"), u"SELECT * FROM T1");
}

TEST_F(converter, a_table_already_queued_is_not_queued_again) {
  conv.table_list = {u"T3", u"T1"};  // e.g. from a table-list file
  udb_profile p = profile_with({}, {u"T1", u"T2"});
  conv.load_profile(p);
  // The second load finds all the names queued and adds nothing. T3 and T1 keep their places and
  // only T2 is appended.
  conv.load_profile(p);
  EXPECT_EQ(conv.table_list, (names{u"T3", u"T1", u"T2"}));
}

// One generic key with its value, and the three settings expected after loading it. Settings the
// key does not concern must keep their starting values.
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
      {u"mode", u"3", udb_table_mode_from_number(3), true, true},  // kept, appends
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
    // The start differs from the defaults, so a load that reset a setting it was not given would
    // show. Only the exact value "0" clears a flag; "00", "no" and an empty value leave it true.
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
  // An empty value counts as not given, so a profile with blank src and dest lines does not wipe
  // what was set earlier.
  udb_profile empty_values = profile_with({{u"src", u""}, {u"dest", u""}});
  conv.load_profile(empty_values);
  EXPECT_EQ(conv.source, u"old.dmp");
  udb_profile given = profile_with({{u"src", u"/dumps/new.dmp"}, {u"dest", u"ORCL"}});
  conv.load_profile(given);
  EXPECT_EQ(conv.source, u"/dumps/new.dmp");
  EXPECT_EQ(conv.destination, u"ORCL");
}

TEST_F(converter, a_refused_log_file_leaves_every_setting_as_it_was) {
  // The folder is missing, so the log cannot be created. The profile also carries a source, a mode
  // and a table, so that anything applied before the log file is tried would be seen below.
  const std::string missing = test_env::make_temp_dir("log") + "/no/such/folder/x.log";
  udb_profile p = profile_with({{u"src", u"new.dmp"}, {u"mode", u"2"}, {u"logfile", wide(missing)}}, {u"T1"});
  EXPECT_THROW(conv.load_profile(p), tk_exception);
  EXPECT_TRUE(conv.source.empty());
  EXPECT_EQ(conv.mode, udb_table_mode::overwrite);
  EXPECT_TRUE(conv.table_list.empty());
  EXPECT_TRUE(conv.selected_tables.empty());
}

// Regression: a profile's mode=9, x or -1 was taken silently and acted as
// merge, while the command line refuses --mode=9.
TEST_F(converter, a_profile_mode_the_command_line_would_refuse_is_refused_and_changes_nothing) {
  // This path is usable, so the log would appear if load_profile opened it before checking the
  // mode.
  const std::string log = test_env::make_temp_dir("log") + "/run.log";
  // The values cover a digit out of range, a letter, a sign, two digits, a leading zero and a
  // leading blank. A mode must be one exact character, so "01" is not read as 1.
  for (const char16_t* value : {u"9", u"x", u"-1", u"12", u"01", u" 1"}) {
    udb_converter fresh;
    udb_profile p = profile_with({{u"src", u"new.dmp"}, {u"mode", value}, {u"logfile", wide(log)}}, {u"T1"});
    // Written straight into the section map, so that the leading blank reaches load_profile
    // whatever set_value does with blanks.
    if (value == std::u16string(u" 1")) p.sections[u"Generic settings"][u"mode"] = u" 1";
    try {
      fresh.load_profile(p);
      // ADD_FAILURE, unlike FAIL, does not leave the test, so the remaining values are still
      // tried.
      ADD_FAILURE() << "no exception for mode " << tk_ucs2_to_utf8(value);
    } catch (const tk_exception& e) {
      EXPECT_EQ(e.level, tk_level::ends_operation);
      EXPECT_EQ(e.message, "The profile's mode=" + tk_ucs2_to_utf8(value) +
                               " is not a valid mode (0 overwrite, 1 merge, 2 skip).");
    }
    EXPECT_TRUE(fresh.source.empty());
    EXPECT_TRUE(fresh.log_file.empty());
    EXPECT_TRUE(fresh.table_list.empty());
    EXPECT_EQ(fresh.mode, udb_table_mode::overwrite);
  }
  // Checked once after the loop, since all the values name the same log: not one refused profile
  // may have created it.
  EXPECT_FALSE(std::filesystem::exists(log));
}

TEST_F(converter, a_usable_log_file_is_named) {
  const std::string log = test_env::make_temp_dir("log") + "/run.log";
  udb_profile p = profile_with({{u"logfile", wide(log)}});
  conv.load_profile(p);
  // The profile holds the path as UTF-16, while log_file keeps it as narrow text.
  EXPECT_EQ(conv.log_file, log);
}

TEST_F(converter, a_new_profile_is_stored_byte_for_byte) {
  conv.set_mode(udb_table_mode::skip);
  conv.selected_tables[u"T1"] = u"";
  udb_profile p;
  conv.store_profile(p);
  // Set last but expected first in its section, because keys are written in name order.
  p.set_value(u"Generic settings", u"convert sql", u"0");  // the convertor's own key
  const std::string path = test_env::make_temp_dir("golden") + "/new.prof";
  ASSERT_TRUE(p.store(wide(path)));
  // Sections are sorted too, and each ends with an empty line, even one without entries. A generic
  // key with no value keeps its "=", while the table T1 is written as a bare name.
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
  // The letter outside ASCII shows that the file's encoding survives both directions.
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

  // A fresh profile and a fresh converter, so that what is compared below can only have come from
  // the file.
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
  // conv never had a table_list; loading derives it from selected_tables, where T has an empty
  // value and Q is a query.
  EXPECT_EQ(back.table_list, names{u"T"});
}

TEST_F(converter, table_list_file) {
  const std::string folder = test_env::make_temp_dir("tabs");
  // The byte order mark follows an empty line here and must still not become part of ORDERS. Empty
  // lines and the line of only blanks and a tab give no name.
  std::ofstream(folder + "/utf8.txt", std::ios::binary) << "\r\n\xEF\xBB\xBF"
                                                           "ORDERS\r\n\r\n T W O \n \t \r\n\t\xC3\x84RGER  \r\n";
  // Line ends of LF alone are accepted as well as CR LF.
  std::ofstream(folder + "/plain.txt", std::ios::binary) << "  A\nB\t\n";
  conv.table_list = {u"OLD"};
  // The file replaces the list instead of adding to it, so OLD is gone.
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
    EXPECT_EQ(e.message, "Table names file does not exist.\nPlease verify the correct path/name was given.");
  }
  // A file that cannot be read leaves the names of the previous one in place.
  EXPECT_EQ(conv.table_list, (names{u"A", u"B"}));
}

// Regression: a FIFO as the table list blocked its open for ever, and
// /dev/zero grew the list without bound. Neither is a regular file.
TEST_F(converter, a_table_list_that_is_no_regular_file_or_has_an_endless_line_is_refused) {
  const std::string folder = test_env::make_temp_dir("tabs");
  const std::string fifo = folder + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string long_line = folder + "/long.txt";
  // The first line is a valid name, so this case also shows that names read before the error are
  // thrown away.
  std::ofstream(long_line, std::ios::binary) << "A\n" << std::string(5000, 'B') << "\n";
  const std::string ok_line = folder + "/ok.txt";
  // The limit counts the name without its line end: 4095 bytes pass although CR LF follows.
  std::ofstream(ok_line, std::ios::binary) << std::string(4095, 'C') << "\r\n";
  struct {
    std::string path, message;
  } cases[] = {
      {fifo, "Table names file '" + fifo + "' is not a regular file (a FIFO, socket or device); name the file itself."},
      {"/dev/zero",
       "Table names file '/dev/zero' is not a regular file (a FIFO, socket or device); name the file itself."},
      {folder, "Table names file '" + folder + "' is a folder, not a file."},
      {long_line, "Table names file '" + long_line + "', line 2: the line is longer than 4095 bytes."},
  };
  for (const auto& c : cases) {
    // Set anew for each case. If KEPT is still there after the exception, the list is replaced
    // only once the whole file has been accepted.
    conv.table_list = {u"KEPT"};
    try {
      conv.process_tab_file(c.path);
      ADD_FAILURE() << "no exception: " << c.path;
    } catch (const tk_exception& e) {
      EXPECT_EQ(e.level, tk_level::ends_operation);
      EXPECT_EQ(e.message, c.message);
    }
    EXPECT_EQ(conv.table_list, names{u"KEPT"});
  }
  conv.process_tab_file(ok_line);  // the longest line allowed
  ASSERT_EQ(conv.table_list.size(), 1u);
  EXPECT_EQ(conv.table_list[0].size(), 4095u);
}

// A profile of many tables is applied in time proportional to its size: the
// test of whether a table is queued already is a set look-up.
TEST_F(converter, a_profile_of_many_tables_queues_each_once) {
  udb_profile p;
  names expected;
  for (int i = 0; i < 50000; ++i) {
    // Starting at 100000 gives all the names six digits, so name order equals number order and
    // expected can be filled in the loop.
    const std::u16string name = wide("T" + std::to_string(100000 + i));
    p.set_value(u"Selected Tables", name, u"");
    expected.push_back(name);
  }
  // One name from the middle is queued beforehand. It must stay in front and not come a second
  // time, so the total is 50000 and T100000 follows at place 1.
  conv.table_list = {expected[7]};
  conv.load_profile(p);
  ASSERT_EQ(conv.table_list.size(), expected.size());
  EXPECT_EQ(conv.table_list[0], expected[7]);
  EXPECT_EQ(conv.table_list[1], expected[0]);
}

}  // namespace
