// Every option of the table (UDB/udb_options.h) as each of its readers sees
// it: the command line takes it, the usage text lists it, and its setting
// comes back from a profile and from the remembered settings.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "TK/tk_errh.h"
#include "TK/tk_front.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "UDB/udb_options.h"
#include "app/agent/agent_cmdline.h"
#include "app/agent/agent_report.h"
#include "app/agent/tests/e2e_fixture.h"
#include "app/qto_conv.h"
#include "port/sys/settings_file.h"

namespace {

// The backslashes are doubled only for C++; the section name itself holds single ones. The lookups
// by key and the settings file written by hand in the last test both use this constant, so they
// address the same section.
const char* const settings_section = "Software\\Morrowgate\\Tessaly";

// What an option given on the command line leaves in the convertor.
struct option_case {
  std::string value;                                   // typed after the name
  // Left empty for options that end the program. The test takes an empty function as the sign to
  // run the real binary instead of parsing in-process.
  std::function<bool(const quarto_convertor&)> holds;  // the setting it made is there
};

std::u16string wide(const std::string& text) { return tk_utf8_to_ucs2(text); }

// parse_cmd_line over `qrtoagent <args>`.
void parse(const std::vector<std::string>& args, quarto_convertor& convertor) {
  // The strings in `line` own the characters that argv points into, so `line` must not grow once
  // the pointers are taken. The null at the end is not counted in the argument count. A failed
  // ASSERT here leaves only this helper; the calling test goes on.
  std::vector<std::string> line{"qrtoagent"};
  line.insert(line.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& argument : line) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ASSERT_TRUE(parse_cmd_line(static_cast<int>(line.size()), argv.data(), convertor));
}

// The usage text's lines for the option, its name's line first.
std::vector<std::string> usage_lines_of(const std::string& usage, const udb_option& option) {
  // Rebuilds the name as the usage shows it: an alias comes first, as in "-h, --help", and a name
  // that takes a value gains dots, as in "--src=...". An option that is not listed gives an empty
  // result, which the caller's size check reports.
  const std::size_t column = agent_usage_column(udb_options);
  std::string shown = option.alias ? std::string(option.alias) + ", " + option.name : std::string(option.name);
  if (shown.ends_with('=')) shown += "...";
  std::vector<std::string> lines;
  std::istringstream in(usage);
  for (std::string line; std::getline(in, line);) {
    // Until the option is found, only its own line matches; the space after the name keeps a
    // longer name with the same beginning from matching. After that, lines indented as far as the
    // description column belong to it, and the first other line ends the search. For --dest that
    // gives two lines, the second indented by 18 spaces.
    if (lines.empty() ? line.starts_with("   " + shown + " ") : line.starts_with(std::string(column, ' ')))
      lines.push_back(line);
    else if (!lines.empty()) break;
  }
  return lines;
}

// Supplies the per-option data for the table-driven test: case_of picks the value and the check
// for an option, and line_with puts that value behind a base command line that is complete without
// it.
class agent_options : public agent_e2e {
 protected:
  tk_logger logger{nullptr, false, 3, false};
  error_handler handler{ora_error_texts_count, ora_error_texts};
  tk_console_front_end front_end;

  // One case per option of the table; an on/off option needs none of its own.
  std::map<udb_option_id, option_case> cases() {
    // The files are written anew on each call, always with the same content. The other dump needs
    // no real content because parsing only records its path, while the list and the profile are
    // read during parsing and must hold a table name.
    const std::string other_dump = dir + "/other.dmp", list = dir + "/tables.txt", profile = dir + "/given.qrto";
    e2e::write_file(other_dump, "not read");
    e2e::write_file(list, "DEPT\n");
    e2e::write_file(profile, "[Selected Tables]\r\nEMP\r\n");
    using c = const quarto_convertor&;
    // The checks run after this function has returned, so they copy local strings such as
    // other_dump instead of referring to them. Those that use `dir` capture the fixture and must
    // not outlive it.
    return {
        {udb_option_id::convert_sql, {"", [](c q) { return q.convert_sql && q.opener.reader.m_collect_sql; }}},
        {udb_option_id::dest, {dir + "/other.db", [this](c q) { return q.destination == wide(dir + "/other.db"); }}},
        {udb_option_id::help, {"", nullptr}},  // ends the program: run below
        {udb_option_id::host, {"db.example.com", [](c q) { return q.host == u"db.example.com"; }}},
        {udb_option_id::logfile, {dir + "/run.log", [this](c q) { return q.log_file == dir + "/run.log"; }}},
        {udb_option_id::mode, {"2", [](c q) { return q.mode == udb_table_mode::skip; }}},
        {udb_option_id::port, {"1522", [](c q) { return q.port == u"1522"; }}},
        {udb_option_id::profile, {profile, [](c q) { return q.table_list == std::vector<std::u16string>{u"EMP"}; }}},
        {udb_option_id::pswd, {"Zebra-Secret-42", [](c q) { return q.password == u"Zebra-Secret-42"; }}},
        {udb_option_id::silent, {"", [](c q) { return q.silent.load(); }}},
        {udb_option_id::src, {other_dump, [=](c q) { return q.source == wide(other_dump); }}},
        {udb_option_id::tab_file, {list, [](c q) { return q.table_list == std::vector<std::u16string>{u"DEPT"}; }}},
        {udb_option_id::user, {"hr", [](c q) { return q.user == u"hr"; }}},
        {udb_option_id::version, {"", nullptr}},  // ends the program: run below
    };
  }

  // The option's case: its own, or for an on/off option its flag.
  option_case case_of(const udb_option& option) {
    // An on/off option carries a pointer to the convertor's member it sets, so one generic check
    // serves them all and a new switch of this kind needs no entry above.
    if (option.flag) return {"", [flag = option.flag](const quarto_convertor& q) { return q.*flag; }};
    auto all = cases();
    auto it = all.find(option.id);
    // A table option without a case fails the test but does not stop it, so the remaining options
    // are still checked.
    if (it == all.end()) ADD_FAILURE() << option.name << " has no case here: add one";
    return it == all.end() ? option_case{} : it->second;
  }

  // The base line, then the option.
  std::vector<std::string> line_with(const udb_option& option, const option_case& c) {
    // The option comes last so that it overrides the base line. For --dest the line holds never.db
    // and then other.db, and the check expects other.db. The name already ends in "=" when a value
    // follows.
    return {"--src=" + dump({"--preset=sample"}), "--dest=" + dir + "/never.db", option.name + c.value};
  }
};

}  // namespace

// Each option passes through the usage text, the command line, a profile and the remembered
// settings. A null profile_key or settings_key means the option is not kept there, and that step
// is skipped.
TEST_F(agent_options, every_option_parses_shows_in_the_usage_and_comes_back_from_a_profile_and_the_settings) {
  const std::string usage = agent_usage_text();
  const std::string profile = dir + "/saved.qrto";
  for (const udb_option& option : udb_options) {
    SCOPED_TRACE(option.name);
    // The usage text: the name, then the description, line by line.
    const std::vector<std::string> lines = usage_lines_of(usage, option);
    std::istringstream help{std::string(option.help)};
    std::size_t n = 0;
    for (std::string part; std::getline(help, part); ++n) {
      ASSERT_LT(n, lines.size());
      // The first part of the help follows the name after at least one space; later parts must
      // follow a full column of spaces. For --mode, the second line is 18 spaces and then "(0 -
      // overwrite, 1 - merge, 2 - skip)".
      EXPECT_TRUE(lines[n].ends_with(std::string(n ? agent_usage_column(udb_options) : 1, ' ') + part)) << lines[n];
    }
    // Catches the opposite mismatch: usage lines beyond those the help text has.
    EXPECT_EQ(n, lines.size());

    const option_case c = case_of(option);
    if (!c.holds) {
      // Help and version end the process, so they run in a child program rather than inside the
      // test.
      const auto r = e2e::run("qrtoagent", line_with(option, c));
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, (option.id == udb_option_id::help ? usage : agent_version_text()) + "\n");
      EXPECT_EQ(r.err, "");
      continue;
    }
    {
      quarto_convertor convertor(qto_program::console);
      parse(line_with(option, c), convertor);
      EXPECT_TRUE(c.holds(convertor)) << "from the command line";
      if (option.profile_key) {
        ASSERT_TRUE(convertor.store_profile_file(wide(profile)));
      }
    }
    if (option.profile_key) {
      const std::string key = tk_ucs2_to_utf8(option.profile_key) + "=";
      // The leading line break ties the key to the start of a line, so a longer key that merely
      // ends in the same letters does not count. The value is checked by loading the profile into
      // a new convertor.
      EXPECT_NE(e2e::read_file(profile).find("\n" + key), std::string::npos) << key;
      quarto_convertor convertor(qto_program::console);
      ASSERT_TRUE(convertor.load_profile_file(wide(profile)));
      EXPECT_TRUE(c.holds(convertor)) << "from a profile";
    }
    if (option.settings_key) {
      {
        // The wizard's convertor saves its settings when destroyed, so this inner block must close
        // before the file is read. Nothing clears the file between options, so values saved for
        // earlier ones remain.
        quarto_convertor convertor(qto_program::wizard);
        parse(line_with(option, c), convertor);
      }  // saved here
      port::settings_file file;
      file.load();
      EXPECT_TRUE(file.get(settings_section, option.settings_key)) << option.settings_key;
      // No command line is parsed here, so the value must have come from the settings file.
      quarto_convertor convertor(qto_program::wizard);
      EXPECT_TRUE(c.holds(convertor)) << "from the remembered settings";
    }
  }
}

// A switch given a value reads it; the last one given wins.
TEST_F(agent_options, switches_given_a_value_read_it) {
  // The four flags are the expected values in field order. In the last row --skip_idx is turned on
  // and then off by "=0", so false is expected; --tab_def is not given there and must keep its
  // default of false.
  const struct {
    std::vector<std::string> args;
    bool convert_sql, skip_indexes, only_definitions, silent;
  } cases[] = {
      {{"--convert_sql", "--skip_idx", "--tab_def", "--silent"}, true, true, true, true},
      {{"--convert_sql=0", "--skip_idx=no", "--tab_def=false", "--silent=NO"}, false, false, false, false},
      {{"--convert_sql=1", "--skip_idx=Yes", "--tab_def=TRUE", "--silent=yes"}, true, true, true, true},
      {{"--skip_idx", "--skip_idx=0", "--convert_sql=true", "--convert_sql=False", "--silent", "--silent=false"},
       false,
       false,
       false,
       false},
  };
  const std::string src = "--src=" + dump({"--preset=sample"}), dest = "--dest=" + dir + "/never.db";
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    std::vector<std::string> args{src, dest};
    args.insert(args.end(), c.args.begin(), c.args.end());
    quarto_convertor convertor(qto_program::console);
    parse(args, convertor);
    EXPECT_EQ(convertor.convert_sql, c.convert_sql);
    // The setting is held both by the convertor and by the dump reader, and the two must agree.
    EXPECT_EQ(convertor.opener.reader.m_collect_sql, c.convert_sql);
    EXPECT_EQ(convertor.skip_indexes, c.skip_indexes);
    EXPECT_EQ(convertor.only_definitions, c.only_definitions);
    EXPECT_EQ(convertor.silent.load(), c.silent);
    // The handler outlives each round's convertor. The first row turns silence on, so the second
    // passes only if "=NO" really turns it off again.
    EXPECT_EQ(error_handler::instance().silent(), c.silent);
  }
}

// The options' part of the usage text, as users have it in scripts and notes.
TEST(agent_usage, the_options_are_listed_as_they_always_were) {
  const std::string usage = agent_usage_text();
  const std::string options =
      "qrtoagent v1.3\n"
      "Usage: qrtoagent OPTIONS\n"
      "\n"
      "   --convert_sql  Import all SQL statements found in the dump file\n"
      "   --dest=...     Oracle database name, or without Oracle the database file\n"
      "                  (the embedded engine creates it when missing)\n"
      "   -h, --help     display this help message and exit\n"
      "   --host=...     Oracle server IP address or network name\n"
      "   --logfile=...  path to the file where execution trace will be written\n"
      "   --mode=...     how to process tables that already exist in Oracle database\n"
      "                  (0 - overwrite, 1 - merge, 2 - skip)\n"
      "   --port=...     Oracle port\n"
      "   --profile=...  path to the file to load conversion settings from\n"
      "   --pswd=...     Oracle user password\n"
      "   --silent       disable program output\n"
      "   --skip_idx     skip converting indexes\n"
      "   --src=...      Oracle dump file name\n"
      "   --tab_def      convert table definitions only\n"
      "   --tab_file=... file containing the list of tables to convert\n"
      "                  (one table name per line)\n"
      "   --user=...     Oracle user name\n"
      "   --version      display the program's version and exit\n"
      "\n"
      "EXAMPLES:\n";
  // Only the text up to the EXAMPLES heading is compared, so the examples may change freely while
  // any change to an option's line must be repeated here.
  EXPECT_EQ(usage.substr(0, options.size()), options);
}

// A longer name moves every description to the column after it, so a new
// option of any length lines up with the others.
TEST(agent_usage, the_descriptions_start_after_the_longest_name) {
  struct usage_case {
    const char* name;
    std::vector<udb_option> options;
    std::string lines;
  };
  // The column is three spaces, the longest shown name and one space. "--skip_all_lobs" has 15
  // characters, giving 3 + 15 + 1 = 19. "--lob_directory=" has 16 and its dots count too, giving 3
  // + 19 + 1 = 23.
  const std::vector<usage_case> cases = {
      {"a_flag_of_fifteen_characters",
       {{.id = udb_option_id::help, .name = "--help", .help = "display this help message and exit"},
        {.id = udb_option_id::silent, .name = "--skip_all_lobs", .help = "skip LOBs\n(all of them)"}},
       "   --help          display this help message and exit\n"
       "   --skip_all_lobs skip LOBs\n"
       "                   (all of them)\n"},
      {"a_value_of_fifteen_characters",
       {{.id = udb_option_id::src, .name = "--src=", .help = "Oracle dump file name"},
        {.id = udb_option_id::logfile, .name = "--lob_directory=", .help = "where LOBs go"}},
       "   --src=...           Oracle dump file name\n"
       "   --lob_directory=... where LOBs go\n"},
  };
  for (const usage_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(agent_option_lines(c.options), c.lines);
  }
}

// A new settings file lists the remembered settings in name order, as it
// always has.
TEST_F(agent_options, a_new_settings_file_names_the_settings_in_their_order) {
  // A settings file of its own, as a first start finds it: the engine only.
  const std::string engine = port::settings_get(settings_section, "oci_library").value_or("");
  const char* old_config = std::getenv("XDG_CONFIG_HOME");
  ASSERT_NE(old_config, nullptr);
  // The old value is copied because the pointer from getenv may no longer be valid once setenv
  // changes the variable.
  const std::string config = dir + "/config", restored = old_config;
  std::filesystem::create_directories(config + "/tessaly");
  e2e::write_file(config + "/tessaly/settings.ini",
                  std::string("[") + settings_section + "]\noci_library=" + engine + "\n");
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  {
    quarto_convertor convertor(qto_program::wizard);
    convertor.password = u"Zebra-Secret-42";
  }
  std::vector<std::string> names;
  // The path must be asked for while the variable still names the test's folder, so the old value
  // is put back only after the file has been read.
  std::istringstream in(e2e::read_file(port::settings_path()));
  for (std::string line; std::getline(in, line);)
    if (const std::size_t equals = line.find('='); equals != std::string::npos) names.push_back(line.substr(0, equals));
  ::setenv("XDG_CONFIG_HOME", restored.c_str(), 1);
  // The key already in the file keeps its place and the new ones follow in name order. Sorting the
  // whole list would have put oci_library between mode and oracleh.
  EXPECT_EQ(names,
            (std::vector<std::string>{"oci_library", "conv_sql", "dest", "log_file", "mode", "oracleh", "oraclep",
                                      "oracleu", "port", "skip_idx", "src", "tab_def", "use_schema"}));
}
