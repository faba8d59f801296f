// The convertor's settings: the remembered settings of the wizard and the
// settings profiles of both programs.
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "TK/tk_excep.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "UDB/udb_options.h"
#include "UDB/udb_prof.h"
#include "app/qto_conv.h"
#include "app/qto_password.h"
#include "port/sys/files.h"

namespace {

constexpr std::size_t remembered_count =
    std::ranges::count_if(udb_options, [](const udb_option& option) { return option.settings_key != nullptr; });

// The options the wizard remembers, in the order of their settings names:
// a new settings file lists them in that order.
constexpr std::array<const udb_option*, remembered_count> remembered_options = [] {
  std::array<const udb_option*, remembered_count> list{};
  std::size_t n = 0;
  for (const udb_option& option : udb_options)
    if (option.settings_key) list[n++] = &option;
  std::ranges::sort(list, [](const udb_option* a, const udb_option* b) {
    return std::string_view(a->settings_key) < std::string_view(b->settings_key);
  });
  return list;
}();


// The settings file names wide values by wide names; the names are ASCII.
std::u16string wide_name(const char* name) { return std::u16string(name, name + std::strlen(name)); }

}  // namespace

bool quarto_convertor::exchange_option(const udb_option& option, tk_dword& stored_mode, std::u16string& stored_password,
                                       bool store) {
  const char* name = option.settings_key;
  if (option.flag) return exchange(name, &(this->*option.flag), store);
  switch (option.id) {
    case udb_option_id::convert_sql: return exchange(name, &convert_sql, store);
    case udb_option_id::dest: return exchange(wide_name(name).c_str(), &destination, store);
    case udb_option_id::host: return exchange(wide_name(name).c_str(), &host, store);
    case udb_option_id::logfile: return exchange(name, &log_file, store);
    case udb_option_id::mode: return exchange(name, &stored_mode, store);
    case udb_option_id::port: return exchange(wide_name(name).c_str(), &port, store);
    case udb_option_id::pswd: return exchange(wide_name(name).c_str(), &stored_password, store);
    case udb_option_id::src: return exchange(wide_name(name).c_str(), &source, store);
    case udb_option_id::user: return exchange(wide_name(name).c_str(), &user, store);
    default: return true;  // none: every remembered option has its case (agent_options_test asks)
  }
}

bool quarto_convertor::serialize(bool store) {
  tk_trace(1, "serialize( {} )", store ? 1 : 0);
  if (!open()) return false;
  if (!store) {
    convert_sql = true;
    mode = udb_table_mode::merge;
    port = u"1521";
    use_schema = false;
    for (const udb_option& option : udb_options)
      if (option.flag) this->*option.flag = false;
  }
  tk_dword stored_mode = static_cast<tk_dword>(udb_table_mode_number(mode));
  std::u16string stored_password;
  if (store && !password.empty()) stored_password = qto_seal_password(password);
  bool ok = true;
  for (const udb_option* option : remembered_options)
    ok = exchange_option(*option, stored_mode, stored_password, store) && ok;
  ok = exchange("use_schema", &use_schema, store) && ok;  // no option's; last, as it always was
  close();
  if (!store) {
    mode = udb_table_mode_from_number(static_cast<int>(stored_mode));
    opener.reader.m_collect_sql = convert_sql;
    // A password this account cannot open is forgotten, never sent.
    if (!stored_password.empty()) password = qto_unseal_password(stored_password).value_or(u"");
  }
  return ok;
}

bool quarto_convertor::load_profile(udb_profile& profile) {
  // Checked first, so that a refused profile changes no setting.
  profile_password(profile);
  check_profile_port(profile);
  if (!udb_converter::load_profile(profile)) return false;
  if (!oracle_converter_impl::load_profile(profile)) return false;
  if (auto value = udb_profile_value(profile, udb_option_id::convert_sql); !value.empty())
    set_convert_sql(value == u"1");
  return true;
}

bool quarto_convertor::store_profile(udb_profile& profile) {
  for (const auto& table : table_list) selected_tables.emplace(table, u"");
  udb_converter::store_profile(profile);
  if (!oracle_converter_impl::store_profile(profile)) return false;
  udb_set_profile_value(profile, udb_option_id::convert_sql, convert_sql ? u"1" : u"0");
  return true;
}

bool quarto_convertor::load_profile_file(const std::u16string& path) {
  udb_profile profile;
  profile_error_.clear();
  if (!profile.load(path)) {
    profile_error_ = profile.error_text();
    tk_trace(3, "{}", profile_error_);
    return false;
  }
  // Its log would overwrite the profile or the dump: refused before the log
  // is named. (A front end that holds the log checks every file it was
  // given itself, the command line's log file first.)
  const std::string narrow_path = tk_ucs2_to_utf8(path);
  if (logging_is_held()) return load_profile(profile);
  const std::string log = tk_ucs2_to_ansi(udb_profile_value(profile, udb_option_id::logfile));
  const std::string log_key = "The profile's " + tk_ucs2_to_utf8(udb_option_of(udb_option_id::logfile).profile_key) + "=";
  if (port::same_file(log, narrow_path))
    throw tk_exception(log_key + " names the profile itself (" + narrow_path +
                           "): the log would overwrite it. Nothing was changed; give the log another file.",
                       tk_level::ends_operation);
  const std::u16string src = udb_profile_value(profile, udb_option_id::src);
  if (port::same_file(log, tk_ucs2_to_ansi(src.empty() ? source : src)))
    throw tk_exception(log_key + " names the dump file (" + log +
                           "): the log would overwrite it. Nothing was changed; give the log another file.",
                       tk_level::ends_operation);
  return load_profile(profile);
}

bool quarto_convertor::store_profile_file(const std::u16string& path) {
  udb_profile profile;
  profile_error_.clear();
  if (store_profile(profile) && profile.store(path)) return true;
  profile_error_ = profile.error_text();
  return false;
}
