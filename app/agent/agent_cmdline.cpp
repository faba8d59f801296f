#include "app/agent/agent_cmdline.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "TK/tk_cmdli.h"
#include "TK/tk_errh.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "app/agent/agent_report.h"
#include "app/qto_conv.h"
#include "port/sys/files.h"

namespace {

enum option_id {
  opt_convert_sql, opt_dest, opt_help, opt_host, opt_logfile, opt_mode, opt_port, opt_profile,
  opt_pswd, opt_silent, opt_skip_idx, opt_src, opt_tab_def, opt_tab_file, opt_user,
};

const tk_cmd_option option_table[] = {
    {opt_convert_sql, "--convert_sql"}, {opt_dest, "--dest="},       {opt_help, "--help"},
    {opt_host, "--host="},              {opt_logfile, "--logfile="}, {opt_mode, "--mode="},
    {opt_port, "--port="},              {opt_profile, "--profile="}, {opt_pswd, "--pswd="},
    {opt_silent, "--silent"},           {opt_skip_idx, "--skip_idx"}, {opt_src, "--src="},
    {opt_tab_def, "--tab_def"},         {opt_tab_file, "--tab_file="}, {opt_user, "--user="},
    {0, ""}};

// The connection options take effect after the whole line, without a profile.
struct connection_options {
  std::u16string host, user, password, port = u"1521";
};

void trace_arguments(int argc, char** argv) {
  tk_trace(2, "parse_cmd_line");
  const std::string hidden = "--pswd=";
  for (int i = 0; i < argc; ++i) {
    const std::string argument = argv[i];
    tk_trace(1, "parameter #{}: {}", i, argument.starts_with(hidden) ? hidden : argument);
  }
}

// A mode is its decimal text exactly (no sign, no leading zero) and 0 to 3.
void set_mode(quarto_convertor& convertor, const std::string& value) {
  const long number = std::atol(value.c_str());
  tk_trace(2, "\tgot mode {}", number);
  if (std::to_string(number) != value || static_cast<unsigned long>(number) > 3)
    print_and_exit("Invalid merge/overwrite mode");
  convertor.set_mode(udb_table_mode_from_number(static_cast<int>(number)));
}

void load_profile(quarto_convertor& convertor, const std::string& value, bool& profile_loaded) {
  const std::u16string path = tk_acp_to_ucs2(value);
  tk_trace(1, "parse_cmd_line - got profile {}", path);
  profile_loaded = convertor.load_profile_file(path);
  // A file that is not a profile is reported, then the options go on alone.
  if (!profile_loaded && !convertor.profile_error().empty())
    error_handler::instance().handle(tk_exception(convertor.profile_error(), tk_level::recoverable), false);
}

void apply_option(quarto_convertor& convertor, const ansi_cmd_line& line, connection_options& connection,
                  bool& profile_loaded) {
  const std::string& value = line.value();
  switch (line.id()) {
    case opt_convert_sql:
      tk_trace(1, "parse_cmd_line - convert SQL is ON");
      convertor.set_convert_sql(true);
      break;
    case opt_dest:
      tk_trace(2, "\tgot dest {}", value);
      convertor.destination = tk_acp_to_ucs2(value);
      break;
    case opt_help:
      print_and_exit(agent_usage_text());
    case opt_host: connection.host = tk_acp_to_ucs2(value); break;
    case opt_logfile:
      tk_trace(1, "parse_cmd_line - got logfile {}", value);
      convertor.set_logfile(value);
      break;
    case opt_mode: set_mode(convertor, value); break;
    case opt_port: connection.port = tk_acp_to_ucs2(value); break;
    case opt_profile: load_profile(convertor, value, profile_loaded); break;
    case opt_pswd: connection.password = tk_acp_to_ucs2(value); break;
    case opt_silent:
      tk_trace(1, "parse_cmd_line - silent mode is ON");
      convertor.set_silent(true);
      error_handler::instance().set_silent(true);
      break;
    case opt_skip_idx:
      tk_trace(2, "\tskip converting indexes");
      convertor.skip_indexes = true;
      break;
    case opt_src:
      convertor.source = tk_acp_to_ucs2(value);
      tk_trace(1, "parse_cmd_line - got src {}", convertor.source);
      break;
    case opt_tab_def:
      tk_trace(2, "\tconvert table definitions only");
      convertor.only_definitions = true;
      break;
    case opt_tab_file:
      tk_trace(2, "\tparse_cmd_line - got tab_file {}", value);
      convertor.process_tab_file(value);
      break;
    case opt_user: connection.user = tk_acp_to_ucs2(value); break;
    default: break;  // unrecognised: kept by the parser
  }
}

// Each argument that is no option, named, and where to find the options.
std::string unknown_options_text(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += "unknown option " + argument + "\n";
  return text + "Run qrtoagent --help for the options.";
}

void check_source(const std::u16string& source) {
  const std::string path = tk_ucs2_to_ansi(source);
  if (port::folder_exists(path))
    print_and_exit("Source file is a folder, not a dump file.\nPlease verify the correct file name was given.");
  if (!port::file_opens(path, false))
    print_and_exit("Source file does not exist.\nPlease verify the correct file name was given.");
}

}  // namespace

bool parse_cmd_line(int argc, char** argv, quarto_convertor& convertor) {
  trace_arguments(argc, argv);
  connection_options connection;
  bool profile_loaded = false;
  ansi_cmd_line line(argc, argv, option_table);
  for (; line.has_more(); line.next()) apply_option(convertor, line, connection, profile_loaded);
  if (!line.unrecognised().empty()) print_and_exit(unknown_options_text(line.unrecognised()));
  if (convertor.destination.empty()) print_and_exit("You should enter destination Oracle database");
  if (convertor.source.empty()) print_and_exit("You should enter Oracle dump file name");
  check_source(convertor.source);
  if (!profile_loaded)
    convertor.store_oracle_settings(connection.host, connection.user, connection.password, connection.port);
  return true;
}
