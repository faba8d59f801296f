// The converter base: applying a profile to the settings and back.
#include "UDB/udb_converter.h"

#include "TK/tk_excep.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "UDB/udb_options.h"

bool udb_mode_text_is_valid(std::u16string_view text) { return text.size() == 1 && text[0] >= u'0' && text[0] <= u'3'; }

udb_converter::udb_converter() { tk_trace(1, "udb_converter::ctor"); }

udb_converter::~udb_converter() = default;

void udb_converter::set_mode(udb_table_mode new_mode) {
  tk_trace(1, "udb_converter::set_mode({})", udb_table_mode_number(new_mode));
  mode = new_mode;
}

std::u16string udb_converter::get_current_table() const {
  std::lock_guard lock(current_table_lock);
  return current_table;
}

void udb_converter::set_current_table(const std::u16string& table) {
  std::lock_guard lock(current_table_lock);
  current_table = table;
}

bool udb_converter::load_profile(udb_profile& profile) {
  tk_trace(1, "udb_converter::load_profile");
  // A value the command line would refuse is refused here too, before any
  // setting changes.
  const udb_option& mode_option = udb_option_of(udb_option_id::mode);
  const std::u16string mode_value = udb_profile_value(profile, udb_option_id::mode);
  if (!mode_value.empty() && !mode_option.check(mode_value))
    throw tk_exception("The profile's " + tk_ucs2_to_utf8(mode_option.profile_key) + "=" + tk_ucs2_to_utf8(mode_value) +
                           " is not a valid mode (0 overwrite, 1 merge, 2 skip).",
                       tk_level::ends_operation);
  // The log file goes first: it is the one setting that can be refused, and
  // a refused profile must leave every setting as it was.
  const std::u16string logfile = udb_profile_value(profile, udb_option_id::logfile);
  if (!logfile.empty()) {
    std::string narrow = tk_ucs2_to_ansi(logfile);
    tk_trace(1, "Logfile={}", narrow);
    set_logfile(narrow);
  }
  // A table queued already (by an earlier profile or table file) is not
  // queued twice: merging it twice would append its rows twice. The list's
  // own index keeps the test cheap for profiles of many tables.
  for (const auto& [table, value] : profile.get_selected_tables()) {
    selected_tables.emplace(table, value);
    if (!value.empty()) continue;
    if (table_list.contains(table)) continue;
    tk_trace(1, "Push back table '{}'", table);
    table_list.push_back(table);
  }
  for (const auto& [query_name, text] : profile.get_available_queries()) {
    available_queries.emplace(query_name, text);
  }
  apply_generic_settings(profile);
  return true;
}

void udb_converter::apply_generic_settings(udb_profile& profile) {
  if (auto src = udb_profile_value(profile, udb_option_id::src); !src.empty()) source = src;
  if (auto dest = udb_profile_value(profile, udb_option_id::dest); !dest.empty()) destination = dest;
  if (auto m = udb_profile_value(profile, udb_option_id::mode); m.size() == 1)
    mode = udb_table_mode_from_number(m[0] - u'0');
  for (const udb_option& option : udb_options) {
    if (!option.flag) continue;
    if (auto on = profile.get_value(option.profile_section, option.profile_key); !on.empty())
      this->*option.flag = on != u"0";
  }
}

void udb_converter::store_profile(udb_profile& profile) {
  tk_trace(1, "udb_converter::store_profile");
  for (const auto& [query_name, text] : available_queries) {
    tk_trace(1, "Available Query: ({},{})", query_name, text);
    profile.set_value(u"Available Queries", query_name, text);
  }
  for (const auto& [table, value] : selected_tables) {
    tk_trace(1, "Selected Query: ({},{})", table, value);
    profile.set_value(u"Selected Tables", table, value);
  }
  udb_set_profile_value(profile, udb_option_id::src, source);
  udb_set_profile_value(profile, udb_option_id::dest, destination);
  udb_set_profile_value(profile, udb_option_id::logfile, tk_acp_to_ucs2(log_file));
  for (const udb_option& option : udb_options)
    if (option.flag) profile.set_value(option.profile_section, option.profile_key, this->*option.flag ? u"1" : u"0");
  udb_set_profile_value(profile, udb_option_id::mode,
                        std::u16string(1, static_cast<char16_t>(u'0' + udb_table_mode_number(mode))));
}
