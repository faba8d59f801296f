// The console program's options: one table, and every place that names an
// option reads it from here. Each entry gives the option as typed, where a
// profile keeps its setting, the remembered setting's name (the wizard's
// settings file), its line of the usage text, and how it acts:
//
// - `flag`: a plain on/off setting of the conversion. The option alone
//   turns it on; given a value it reads 1, yes or true as on and 0, no or
//   false as off (any letter case, udb_switch_value); profiles keep it as "1" or "0" (any value but "0" reads as on; an
//   empty one changes nothing), the remembered settings as a bool. Such an
//   option needs nothing else: the command line, the usage text, profiles
//   and the remembered settings all take it from its entry.
// - `check`: the values the option and its profile key accept; a value it
//   refuses is named and ends the command line or the profile.
// - Every other option does more than set a flag (a file to read, the
//   connection, the log) and is handled by its `udb_option_id` where it acts.
//
// The spellings are what users' profiles, settings files and scripts hold:
// never change one. The table's order is the order the command line tries
// the options (the first name an argument begins with wins) and the usage
// text lists them; it is also the order of `udb_option_id`.
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "UDB/udb_converter.h"

enum class udb_option_id : int {
  convert_sql,
  dest,
  help,
  host,
  logfile,
  mode,
  port,
  profile,
  pswd,
  silent,
  skip_idx,
  src,
  tab_def,
  tab_file,
  user,
  version,
};

// The profile sections the options are kept in.
inline constexpr const char16_t* udb_generic_settings = u"Generic settings";
inline constexpr const char16_t* udb_oracle_settings = u"Oracle settings";

// A port as the command line and profiles give it: empty (the default 1521)
// or a decimal number 1 to 65535 without sign or blanks.
bool udb_port_text_is_valid(std::u16string_view text);

struct udb_option {
  udb_option_id id;
  // As typed; a name that ends in '=' takes the rest of the argument as its value.
  const char* name;
  // A short spelling the command line also takes, exactly as typed ("-h");
  // null when there is none.
  const char* alias = nullptr;
  // Where a profile keeps the setting; both null when profiles do not.
  const char16_t* profile_section = nullptr;
  const char16_t* profile_key = nullptr;
  // The remembered setting's name; null when the wizard does not remember it.
  const char* settings_key = nullptr;
  // The usage text's description; each '\n' starts an indented line.
  std::string_view help;
  // The on/off setting the option turns on; null when it does more.
  bool udb_converter::*flag = nullptr;
  // The values the option and its profile key accept; null: any.
  bool (*check)(std::u16string_view value) = nullptr;
};

inline constexpr udb_option udb_options[] = {
    {.id = udb_option_id::convert_sql,
     .name = "--convert_sql",
     .profile_section = udb_generic_settings,
     .profile_key = u"convert sql",
     .settings_key = "conv_sql",
     .help = "Import all SQL statements found in the dump file"},
    {.id = udb_option_id::dest,
     .name = "--dest=",
     .profile_section = udb_generic_settings,
     .profile_key = u"dest",
     .settings_key = "dest",
     .help =
         "Oracle database name, or without Oracle the database file\n(the embedded engine creates it when missing)"},
    {.id = udb_option_id::help, .name = "--help", .alias = "-h", .help = "display this help message and exit"},
    {.id = udb_option_id::host,
     .name = "--host=",
     .profile_section = udb_oracle_settings,
     .profile_key = u"host",
     .settings_key = "oracleh",
     .help = "Oracle server IP address or network name"},
    {.id = udb_option_id::logfile,
     .name = "--logfile=",
     .profile_section = udb_generic_settings,
     .profile_key = u"logfile",
     .settings_key = "log_file",
     .help = "path to the file where execution trace will be written"},
    {.id = udb_option_id::mode,
     .name = "--mode=",
     .profile_section = udb_generic_settings,
     .profile_key = u"mode",
     .settings_key = "mode",
     .help = "how to process tables that already exist in Oracle database\n(0 - overwrite, 1 - merge, 2 - skip)",
     .check = udb_mode_text_is_valid},
    {.id = udb_option_id::port,
     .name = "--port=",
     .profile_section = udb_oracle_settings,
     .profile_key = u"port",
     .settings_key = "port",
     .help = "Oracle port",
     .check = udb_port_text_is_valid},
    {.id = udb_option_id::profile, .name = "--profile=", .help = "path to the file to load conversion settings from"},
    {.id = udb_option_id::pswd,
     .name = "--pswd=",
     .profile_section = udb_oracle_settings,
     .profile_key = u"password",
     .settings_key = "oraclep",
     .help = "Oracle user password"},
    {.id = udb_option_id::silent, .name = "--silent", .help = "disable program output"},
    {.id = udb_option_id::skip_idx,
     .name = "--skip_idx",
     .profile_section = udb_generic_settings,
     .profile_key = u"skip indexes",
     .settings_key = "skip_idx",
     .help = "skip converting indexes",
     .flag = &udb_converter::skip_indexes},
    {.id = udb_option_id::src,
     .name = "--src=",
     .profile_section = udb_generic_settings,
     .profile_key = u"src",
     .settings_key = "src",
     .help = "Oracle dump file name"},
    {.id = udb_option_id::tab_def,
     .name = "--tab_def",
     .profile_section = udb_generic_settings,
     .profile_key = u"only definitions",
     .settings_key = "tab_def",
     .help = "convert table definitions only",
     .flag = &udb_converter::only_definitions},
    {.id = udb_option_id::tab_file,
     .name = "--tab_file=",
     .help = "file containing the list of tables to convert\n(one table name per line)"},
    {.id = udb_option_id::user,
     .name = "--user=",
     .profile_section = udb_oracle_settings,
     .profile_key = u"user",
     .settings_key = "oracleu",
     .help = "Oracle user name"},
    {.id = udb_option_id::version, .name = "--version", .help = "display the program's version and exit"},
};

inline constexpr std::size_t udb_option_count = std::size(udb_options);

// An on/off option's value as typed after "=": 1, yes, true (on) or 0, no,
// false (off), in any letter case; nothing for any other text.
std::optional<bool> udb_switch_value(std::string_view text);
// The values a switch takes, as messages name them.
inline constexpr std::string_view udb_switch_values = "1, yes or true to turn it on, 0, no or false to turn it off";

// The entry of an option.
constexpr const udb_option& udb_option_of(udb_option_id id) { return udb_options[static_cast<std::size_t>(id)]; }

// The option's value in a profile, empty when the profile has none.
// REQUIRES: the option has a profile key.
std::u16string udb_profile_value(const udb_profile& profile, udb_option_id id);
// Sets the option's profile key (the first value stays, see udb_profile).
// REQUIRES: the option has a profile key.
void udb_set_profile_value(udb_profile& profile, udb_option_id id, const std::u16string& value);

// The option as messages name it: its name without the '=' ("--src").
constexpr std::string_view udb_option_label(const udb_option& option) {
  std::string_view name = option.name;
  if (name.ends_with('=')) name.remove_suffix(1);
  return name;
}

namespace udb_options_detail {
constexpr bool in_id_order() {
  for (std::size_t i = 0; i < udb_option_count; ++i)
    if (static_cast<std::size_t>(udb_options[i].id) != i) return false;
  return true;
}
// An on/off option takes no value and is kept in profiles and the settings.
constexpr bool flags_are_plain() {
  for (const udb_option& option : udb_options)
    if (option.flag && (std::string_view(option.name).ends_with('=') || !option.profile_key || !option.settings_key))
      return false;
  return true;
}
}  // namespace udb_options_detail
static_assert(udb_options_detail::in_id_order(), "udb_options must list the options in udb_option_id order");
static_assert(udb_options_detail::flags_are_plain(),
              "an on/off option takes no value and has a profile and a settings key");
