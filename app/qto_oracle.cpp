#include "app/qto_oracle.h"

#include "ORA/ora_excep.h"
#include "TK/tk_excep.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "UDB/udb_db.h"
#include "UDB/udb_options.h"
#include "UDB/udb_prof.h"
#include "app/qto_password.h"

oracle_converter_impl::oracle_converter_impl() { tk_trace(2, "oracle_converter_impl::ctor"); }

oracle_converter_impl::~oracle_converter_impl() {
  tk_trace(2, "oracle_converter_impl::dtor");
  database.reset();
}

void oracle_converter_impl::connect_oracle_server(const std::u16string& service) {
  tk_trace(2, "oracle_converter_impl::connect_oracle_server({})", service);
  if (database) {
    tk_trace(2, "Delete previous initialization of ora_base...");
    database.reset();
    tk_trace(2, "done");
  }
  try {
    database = engine.open_db(host, user, password, port, service);
  } catch (const ora_exception& e) {
    // The embedded engine checks no password: its refusal says whose file
    // it is, which the fixed text of ORA-01017 would hide.
    if (!engine.embedded() || e.oracle_error() != 1017) throw;
    throw tk_exception(e.what(), e.level);
  }
  service_name = service;
}

void oracle_converter_impl::disconnect() {
  if (!database) return;
  tk_trace(2, "oracle_converter_impl::disconnect");
  database.reset();  // its tables and statements go before the session
  engine.disconnect();
}

void oracle_converter_impl::store_oracle_settings(const std::u16string& new_host, const std::u16string& new_user,
                                                  const std::u16string& new_password, const std::u16string& new_port) {
  tk_trace(2, "oracle_converter_impl::store_oracle_settings({},{},{},{})", new_host, new_user, "", new_port);
  host = new_host;
  user = new_user;
  password = new_password;
  port = new_port;
}

std::optional<std::u16string> oracle_converter_impl::profile_password(const udb_profile& profile) {
  const std::u16string stored = udb_profile_value(profile, udb_option_id::pswd);
  if (stored.empty()) return std::nullopt;
  std::optional<std::u16string> opened = qto_unseal_password(stored);
  if (!opened) throw tk_exception(qto_foreign_password_message, tk_level::ends_operation);
  return opened;
}

void oracle_converter_impl::check_profile_port(const udb_profile& profile) {
  const udb_option& option = udb_option_of(udb_option_id::port);
  const std::u16string port = udb_profile_value(profile, udb_option_id::port);
  if (!option.check(port))
    throw tk_exception("The profile's " + tk_ucs2_to_utf8(option.profile_key) + "=" + tk_ucs2_to_utf8(port) +
                           " is not a valid port (a number from 1 to 65535).",
                       tk_level::ends_operation);
}

bool oracle_converter_impl::load_profile(udb_profile& profile) {
  tk_trace(2, "oracle_converter_impl::load_profile");
  const std::optional<std::u16string> opened = profile_password(profile);
  auto take = [&](udb_option_id id, std::u16string& member) {
    if (auto value = udb_profile_value(profile, id); !value.empty()) member = value;
  };
  take(udb_option_id::host, host);
  if (opened) password = *opened;
  take(udb_option_id::port, port);
  take(udb_option_id::user, user);
  return true;
}

bool oracle_converter_impl::store_profile(udb_profile& profile) {
  tk_trace(2, "oracle_converter_impl::store_profile");
  auto put = [&](udb_option_id id, const std::u16string& value) {
    if (!value.empty()) udb_set_profile_value(profile, id, value);
  };
  put(udb_option_id::host, host);
  if (!password.empty()) put(udb_option_id::pswd, qto_seal_password(password));
  put(udb_option_id::port, port);
  put(udb_option_id::user, user);
  return true;
}
