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
#include "app/qto_run_files.h"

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

// "logfile=": how a refusal names a file by the profile's key.
std::string key_label(udb_option_id id) { return tk_ucs2_to_utf8(udb_option_of(id).profile_key) + "="; }

// How a refusal names a file a profile gives; the target database is its
// dest= when it is the file that would be overwritten.
std::string described(const qto_named_file& file, bool overwritten) {
  if (file.label == key_label(udb_option_id::dest) && !overwritten) return "the target database";
  return file.label;
}

}  // namespace

void quarto_convertor::check_profile_files(const udb_profile& profile, const std::string& profile_path) const {
  const auto value = [&](udb_option_id id, const std::u16string& current) {
    std::u16string given = udb_profile_value(profile, id);
    return given.empty() ? current : given;
  };
  qto_run_files files;
  files.inputs.push_back({"the profile itself", profile_path, {}});
  const std::u16string src = value(udb_option_id::src, source);
  if (!src.empty()) files.inputs.push_back({"the dump file", tk_ucs2_to_ansi(src), {}});
  for (qto_named_file& user_file : qto_user_files()) files.inputs.push_back(std::move(user_file));
  const std::u16string dest = value(udb_option_id::dest, destination);
  const std::string db = qto_database_file(value(udb_option_id::host, host), value(udb_option_id::port, port), dest);
  if (!db.empty()) files.database = qto_named_file{key_label(udb_option_id::dest), db, tk_ucs2_to_utf8(dest)};
  const std::string log = tk_ucs2_to_ansi(udb_profile_value(profile, udb_option_id::logfile));
  if (!log.empty()) files.log = qto_named_file{key_label(udb_option_id::logfile), log, {}};
  const std::optional<qto_file_clash> clash = qto_find_file_clash(files);
  if (!clash) return;
  const bool by_log = clash->output.label == key_label(udb_option_id::logfile);
  const std::string what = by_log ? "the log" : "the database";
  throw tk_exception("The profile's " + described(clash->output, true) + " names " + described(clash->other, false) +
                         " (" + clash->output.text() + "): " + what +
                         " would overwrite it. Nothing was changed; give " + what + " another file.",
                     tk_level::ends_operation);
}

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
  for (std::u16string_view table : table_list) selected_tables.emplace(table, u"");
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
  // Its log would overwrite a file the run uses: refused before the log is
  // named. (A front end that holds the log checks every file it was given
  // itself, the command line's log file first.)
  if (!logging_is_held()) check_profile_files(profile, tk_ucs2_to_utf8(path));
  return load_profile(profile);
}

bool quarto_convertor::store_profile_file(const std::u16string& path) {
  udb_profile profile;
  profile_error_.clear();
  if (store_profile(profile) && profile.store(path)) return true;
  profile_error_ = profile.error_text();
  return false;
}
