// The convertor's settings: the remembered settings of the wizard and the
// settings profiles of both programs.
#include <algorithm>

#include "TK/tk_excep.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "UDB/udb_prof.h"
#include "app/qto_conv.h"
#include "app/qto_password.h"
#include "port/sys/files.h"

namespace {
const std::u16string generic = u"Generic settings";
}  // namespace

bool quarto_convertor::serialize(bool store) {
  tk_trace(1, "serialize( {} )", store ? 1 : 0);
  if (!open()) return false;
  if (!store) {
    convert_sql = true;
    mode = udb_table_mode::merge;
    port = u"1521";
    skip_indexes = only_definitions = use_schema = false;
  }
  tk_dword stored_mode = static_cast<tk_dword>(udb_table_mode_number(mode));
  std::u16string stored_password;
  if (store && !password.empty()) stored_password = qto_seal_password(password);
  bool ok = exchange("conv_sql", &convert_sql, store);
  ok = exchange(u"dest", &destination, store) && ok;
  ok = exchange("log_file", &log_file, store) && ok;
  ok = exchange("mode", &stored_mode, store) && ok;
  ok = exchange(u"oracleh", &host, store) && ok;
  ok = exchange(u"oraclep", &stored_password, store) && ok;
  ok = exchange(u"oracleu", &user, store) && ok;
  ok = exchange(u"port", &port, store) && ok;
  ok = exchange("skip_idx", &skip_indexes, store) && ok;
  ok = exchange(u"src", &source, store) && ok;
  ok = exchange("tab_def", &only_definitions, store) && ok;
  ok = exchange("use_schema", &use_schema, store) && ok;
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
  if (auto value = profile.get_value(generic, u"convert sql"); !value.empty())
    set_convert_sql(value == u"1");
  return true;
}

bool quarto_convertor::store_profile(udb_profile& profile) {
  for (const auto& table : table_list) selected_tables.emplace(table, u"");
  udb_converter::store_profile(profile);
  if (!oracle_converter_impl::store_profile(profile)) return false;
  profile.set_value(generic, u"convert sql", convert_sql ? u"1" : u"0");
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
  const std::string log = tk_ucs2_to_ansi(profile.get_value(generic, u"logfile"));
  if (port::same_file(log, narrow_path))
    throw tk_exception("The profile's logfile= names the profile itself (" + narrow_path +
                           "): the log would overwrite it. Nothing was changed; give the log another file.",
                       tk_level::ends_operation);
  const std::u16string src = profile.get_value(generic, u"src");
  if (port::same_file(log, tk_ucs2_to_ansi(src.empty() ? source : src)))
    throw tk_exception("The profile's logfile= names the dump file (" + log +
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
