#include "app/agent/agent_cmdline.h"

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TK/tk_cmdli.h"
#include "TK/tk_errh.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "UDB/udb_options.h"
#include "app/agent/agent_report.h"
#include "app/qto_conv.h"
#include "app/qto_inputs.h"
#include "app/qto_run_files.h"
#include "port/sys/files.h"

namespace {

// The parser's table: the options of udb_options in their order, each by
// its index (its udb_option_id), then their short spellings ("-h"), ended
// by the entry that takes the rest.
constexpr std::size_t alias_count = [] {
  std::size_t count = 0;
  for (const udb_option& option : udb_options) count += option.alias != nullptr;
  return count;
}();
constexpr std::array<tk_cmd_option, udb_option_count + alias_count + 1> option_table = [] {
  std::array<tk_cmd_option, udb_option_count + alias_count + 1> table{};
  std::size_t at = 0;
  for (std::size_t i = 0; i < udb_option_count; ++i) table[at++] = {static_cast<int>(i), udb_options[i].name};
  for (std::size_t i = 0; i < udb_option_count; ++i)
    if (udb_options[i].alias) table[at++] = {static_cast<int>(i), udb_options[i].alias};
  table[at] = {0, ""};
  return table;
}();

std::string label(udb_option_id id) { return std::string(udb_option_label(udb_option_of(id))); }

// A message ending in "." names the file it is about: "...: --tab_file=t.txt.".
std::string naming_file(std::string text, const std::string& naming) {
  if (text.ends_with('.')) text.pop_back();
  return text + ": " + naming + ".";
}

// The level-1 error `e` again, naming the file it is about.
tk_exception naming_file(const tk_exception& e, const std::string& naming) {
  tk_exception named(naming_file(e.what(), naming), e.level);
  named.code = e.code;
  return named;
}

// The connection options take effect after the whole line: over a
// profile's settings those the line gives, without a profile all of them.
struct connection_options {
  std::optional<std::u16string> host, user, password, port;
};

// A file the run was given, with the option (or profile key) that named it.
struct named_file {
  std::string option;
  std::string path;
};

// What the whole line named, checked together before anything is written.
struct named_files {
  std::vector<named_file> inputs;  // profiles and table lists; the dump is added at the end
  std::optional<named_file> command_line_log;
  std::optional<named_file> profile_log;
  std::string src_option = label(udb_option_id::src);
  std::string dest_option = label(udb_option_id::dest);
};

struct parse_state {
  connection_options connection;
  named_files files;
  bool profile_loaded = false;
};

void trace_arguments(int argc, char** argv) {
  tk_trace(2, "parse_cmd_line");
  const std::string hidden = udb_option_of(udb_option_id::pswd).name;
  for (int i = 0; i < argc; ++i) {
    const std::string argument = argv[i];
    tk_trace(1, "parameter #{}: {}", i, argument.starts_with(hidden) ? hidden : argument);
  }
}

// A mode is one digit, 0 to 3 (the option's check). The check sees the
// value's bytes as they are: decoding them first would refuse bytes the
// code page lacks with another message, and no such byte is a digit.
void set_mode(quarto_convertor& convertor, const udb_option& option, const std::string& value) {
  tk_trace(2, "\tgot mode {}", std::atol(value.c_str()));
  std::u16string bytes;
  for (const unsigned char byte : value) bytes.push_back(byte);
  if (!option.check(bytes))
    print_and_exit("Invalid merge/overwrite mode: " + std::string(option.name) + value +
                   " (the modes are 0 overwrite, 1 merge, 2 skip, and 3, which merges as 1 does)");
  convertor.set_mode(udb_table_mode_from_number(value[0] - '0'));
}

// A FIFO, device or folder named as a file to read is refused before it is
// opened: a FIFO would block the open for ever, a device never end.
void check_input_option(const std::string& option, const std::string& path) {
  port::input_status status;
  int error_number;
  const int fd = port::open_input_file(path, status, error_number);
  if (fd >= 0) ::close(fd);
  if (status == port::input_status::ok || status == port::input_status::missing) return;  // missing: the reader says so
  print_and_exit(agent_input_refusal(option, path, status, error_number));
}

// The table list's and the profile's own refusals of a missing file, naming
// the path they were given.
template <class Load>
void load_naming_file(const std::string& option, const std::string& path, Load load) {
  try {
    load();
  } catch (const tk_exception& e) {
    if (port::check_input_file(path) != port::input_status::missing) throw;
    throw naming_file(e, agent_named_path(option, path));
  }
}

// How a message names a file a profile gave: "logfile= of profile p.qrto".
std::string from_profile(udb_option_id id, const std::string& profile) {
  return tk_ucs2_to_utf8(udb_option_of(id).profile_key) + "= of profile " + profile;
}

// A log file whose folder is missing is refused naming the path.
void set_logfile(quarto_convertor& convertor, const std::string& option, const std::string& path) {
  try {
    convertor.set_logfile(path);
  } catch (const tk_exception& e) {
    if (std::string_view(e.what()).find(path) != std::string_view::npos) throw;  // it names the file already
    throw naming_file(e, agent_named_path(option, path));
  }
}

void load_profile(quarto_convertor& convertor, const std::string& value, parse_state& state) {
  const std::u16string path = tk_acp_to_ucs2(value);
  tk_trace(1, "parse_cmd_line - got profile {}", path);
  const std::string option = label(udb_option_id::profile);
  check_input_option(option, value);
  state.files.inputs.push_back({option, value});
  const std::string log_before = convertor.log_file;
  const std::u16string source_before = convertor.source, destination_before = convertor.destination;
  bool& profile_loaded = state.profile_loaded;
  load_naming_file(option, value, [&] { profile_loaded = convertor.load_profile_file(path); });
  if (convertor.log_file != log_before)
    state.files.profile_log = named_file{from_profile(udb_option_id::logfile, value), convertor.log_file};
  if (convertor.source != source_before) state.files.src_option = from_profile(udb_option_id::src, value);
  if (convertor.destination != destination_before) state.files.dest_option = from_profile(udb_option_id::dest, value);
  // A file that is not a profile is reported, then the options go on alone.
  if (!profile_loaded && !convertor.profile_error().empty())
    error_handler::instance().handle(tk_exception(convertor.profile_error(), tk_level::recoverable), false);
}

// What an on/off option's argument says: on when it is the name alone, else
// the value after "="; a value it cannot read ends the program naming the
// option and the values it takes. (The parser gives only "" or "=...": any
// other rest is an unknown option.)
bool switch_setting(const udb_option& option, const std::string& value) {
  if (value.empty()) return true;
  const std::optional<bool> on = udb_switch_value(std::string_view(value).substr(1));
  if (!on)
    print_and_exit("Invalid value " + std::string(option.name) + value + ": " + option.name + " takes no value, or " +
                   std::string(udb_switch_values) + " (in any letter case)");
  return *on;
}

void apply_option(quarto_convertor& convertor, const udb_option& option, const std::string& value, parse_state& state) {
  if (option.flag) {
    const bool on = switch_setting(option, value);
    tk_trace(2, "\t{}: {}", option.help, on ? "on" : "off");
    convertor.*option.flag = on;
    return;
  }
  connection_options& connection = state.connection;
  switch (option.id) {
    case udb_option_id::convert_sql: {
      const bool on = switch_setting(option, value);
      tk_trace(1, "parse_cmd_line - convert SQL is {}", on ? "ON" : "OFF");
      convertor.set_convert_sql(on);
      break;
    }
    case udb_option_id::dest:
      tk_trace(2, "\tgot dest {}", value);
      convertor.destination = tk_acp_to_ucs2(value);
      state.files.dest_option = label(option.id);
      break;
    case udb_option_id::help: print_and_leave(agent_usage_text());
    case udb_option_id::version: print_and_leave(agent_version_text());
    case udb_option_id::host: connection.host = tk_acp_to_ucs2(value); break;
    case udb_option_id::logfile:
      tk_trace(1, "parse_cmd_line - got logfile {}", value);
      // Checked now, written only after the whole line: the command line's
      // log file wins over a profile's, whatever their order.
      set_logfile(convertor, label(option.id), value);
      state.files.command_line_log = named_file{label(option.id), value};
      break;
    case udb_option_id::mode: set_mode(convertor, option, value); break;
    case udb_option_id::port:
      connection.port = tk_acp_to_ucs2(value);
      if (!option.check(*connection.port))
        print_and_exit("Invalid port: " + std::string(option.name) + value + " (a number from 1 to 65535)");
      break;
    case udb_option_id::profile: load_profile(convertor, value, state); break;
    case udb_option_id::pswd: connection.password = tk_acp_to_ucs2(value); break;
    case udb_option_id::silent: {
      const bool on = switch_setting(option, value);
      tk_trace(1, "parse_cmd_line - silent mode is {}", on ? "ON" : "OFF");
      convertor.set_silent(on);
      error_handler::instance().set_silent(on);
      break;
    }
    case udb_option_id::src:
      convertor.source = tk_acp_to_ucs2(value);
      state.files.src_option = label(option.id);
      tk_trace(1, "parse_cmd_line - got src {}", convertor.source);
      break;
    case udb_option_id::tab_file:
      tk_trace(2, "\tparse_cmd_line - got tab_file {}", value);
      check_input_option(label(option.id), value);
      state.files.inputs.push_back({label(option.id), value});
      load_naming_file(label(option.id), value, [&] { convertor.process_tab_file(value); });
      break;
    case udb_option_id::user: connection.user = tk_acp_to_ucs2(value); break;
    default: break;  // the on/off options are set above
  }
}

// Whether `argument`, which begins with the option's name (or is its
// alias), is that option: an option without "=" is its name alone or, an
// on/off one, its name and "=value" ("--silently" is no option); the help
// and the version take no value at all.
bool takes_rest(const udb_option& option, const std::string& argument, const std::string& rest) {
  if (std::string_view(option.name).ends_with('=')) return true;
  if (option.alias && argument == option.alias) return true;
  if (rest.empty()) return true;
  const bool is_switch = option.id != udb_option_id::help && option.id != udb_option_id::version;
  return is_switch && rest.starts_with('=') && argument.starts_with(option.name);
}

// The option that takes a value whose name `argument` is without its "="
// ("--src" for "--src="); null for any other argument.
const udb_option* value_option_without_equals(const std::string& argument) {
  for (const udb_option& option : udb_options)
    if (std::string_view(option.name).ends_with('=') && argument == udb_option_label(option)) return &option;
  return nullptr;
}

// Each argument that is no option, named, and where to find the options.
// "--src x.dmp" is named as a value given without "=", and x.dmp with it.
std::string unknown_options_text(const std::vector<std::string>& arguments) {
  std::string text;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const udb_option* option = value_option_without_equals(arguments[i]);
    if (!option) {
      text += "unknown option " + arguments[i] + "\n";
      continue;
    }
    const std::string& name = arguments[i];
    const bool value_follows = i + 1 < arguments.size() && !arguments[i + 1].starts_with("-");
    const std::string value = value_follows ? arguments[++i] : "...";
    text += name + " takes its value after \"=\": write " + option->name + value + " as one argument\n";
  }
  return text + "Run qrtoagent " + udb_option_of(udb_option_id::help).name + " for the options.";
}

void check_source(const std::u16string& source, const std::string& option) {
  const std::string path = tk_ucs2_to_ansi(source);
  int error_number;
  const port::input_status status = qto_check_source(path, error_number);
  if (status != port::input_status::ok)
    print_and_exit(agent_source_refusal(status, error_number, agent_named_path(option, path)));
}

// What the destination is, for the message that asks for it.
std::string destination_request(const quarto_convertor& convertor) {
  const std::string option = udb_option_of(udb_option_id::dest).name;
  if (convertor.engine.embedded())
    return "You should enter destination Oracle database: with the embedded engine, " + option +
           "FILE names the database file (created when missing).";
  return "You should enter destination Oracle database: " + option + "NAME (the Oracle service name).";
}

// No file the run writes (the log, the database and its journal files) may
// be a file it reads or writes for another purpose (qto_run_files.h),
// checked before anything is opened for writing.
void check_outputs(const quarto_convertor& convertor, const named_files& files, const std::optional<named_file>& log) {
  qto_run_files run;
  for (const named_file& input : files.inputs) run.inputs.push_back({input.option, input.path, {}});
  run.inputs.push_back({files.src_option, tk_ucs2_to_ansi(convertor.source), {}});
  for (qto_named_file& user_file : qto_user_files()) run.inputs.push_back(std::move(user_file));
  const std::string db = qto_database_file(convertor.host, convertor.port, convertor.destination);
  if (!db.empty()) run.database = qto_named_file{files.dest_option, db, tk_ucs2_to_utf8(convertor.destination)};
  if (log) {
    const port::input_status status = port::check_input_file(log->path);
    if (status == port::input_status::folder || status == port::input_status::not_regular)
      print_and_exit(agent_input_refusal(log->option, log->path, status, 0));
    run.log = qto_named_file{log->option, log->path, {}};
  }
  if (const auto clash = qto_find_file_clash(run))
    print_and_exit(agent_same_file_refusal(clash->output.label, clash->other.label, clash->output.text()));
}

}  // namespace

std::string agent_input_refusal(const std::string& option, const std::string& path, port::input_status status,
                                int error_number) {
  const std::string named = option + "=" + path;
  switch (status) {
    case port::input_status::ok: return {};
    case port::input_status::missing: return named + ": the file does not exist.";
    case port::input_status::unreadable:
      return named + ": the file cannot be read" + (error_number ? " (" + port::error_text(error_number) + ")" : "") +
             ".";
    case port::input_status::folder: return named + ": this is a folder, not a file.";
    case port::input_status::not_regular:
      return named + ": this is not a regular file (a FIFO, socket or device); name the file itself.";
  }
  return {};
}

std::string agent_source_refusal(port::input_status status, int error_number, const std::string& naming) {
  if (status == port::input_status::ok) return {};
  return qto_source_refusal(status, error_number) + "\nPlease verify the correct file name was given: " + naming + ".";
}

std::string agent_named_path(const std::string& option, const std::string& path) {
  std::string text = option + "=" + path;
  // A profile's key: "src= of profile p.qrto" names the path after "src=".
  if (const std::size_t equals = option.find("= "); equals != std::string::npos)
    text = option.substr(0, equals + 1) + path + option.substr(equals + 1);
  if (!path.empty() && !path.starts_with('/')) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (!error) text += " (" + absolute.lexically_normal().string() + ")";
  }
  return text;
}

std::string agent_same_file_refusal(const std::string& output_option, const std::string& other_option,
                                    const std::string& path) {
  return output_option + " and " + other_option + " name the same file (" + path +
         "): the run would overwrite it. Nothing was changed; give " + output_option + " another file.";
}

bool parse_cmd_line(int argc, char** argv, quarto_convertor& convertor) {
  trace_arguments(argc, argv);
  parse_state state;
  // Nothing is written to a log until every file of the line is checked.
  convertor.hold_logging(true);
  ansi_cmd_line line(argc, argv, option_table.data());
  std::vector<std::string> unknown;
  for (; line.has_more(); line.next()) {
    const udb_option* option = line.id() >= 0 ? &udb_options[line.id()] : nullptr;
    if (option && !takes_rest(*option, line.argument(), line.value())) option = nullptr;
    if (option) apply_option(convertor, *option, line.value(), state);
    else unknown.emplace_back(line.argument());
  }
  if (!unknown.empty()) print_and_exit(unknown_options_text(unknown));
  if (convertor.destination.empty()) print_and_exit(destination_request(convertor));
  if (convertor.source.empty())
    print_and_exit("You should enter Oracle dump file name: " + std::string(udb_option_of(udb_option_id::src).name) +
                   "FILE.");
  check_source(convertor.source, state.files.src_option);
  const std::optional<named_file>& log =
      state.files.command_line_log ? state.files.command_line_log : state.files.profile_log;
  // The connection settings first: they say which file the destination is.
  const connection_options& connection = state.connection;
  if (!state.profile_loaded) {
    convertor.store_oracle_settings(connection.host.value_or(u""), connection.user.value_or(u""),
                                    connection.password.value_or(u""), connection.port.value_or(u"1521"));
  } else {
    // The line wins over the profile for what it gives, as for --logfile.
    if (connection.host) convertor.host = *connection.host;
    if (connection.user) convertor.user = *connection.user;
    if (connection.password) convertor.password = *connection.password;
    if (connection.port) convertor.port = *connection.port;
  }
  check_outputs(convertor, state.files, log);
  convertor.hold_logging(false);
  if (log) set_logfile(convertor, log->option, log->path);
  return true;
}
