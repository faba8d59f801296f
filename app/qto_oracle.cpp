#include "app/qto_oracle.h"

#include "TK/tk_excep.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "UDB/udb_db.h"
#include "UDB/udb_prof.h"
#include "app/qto_password.h"

namespace {
const std::u16string oracle_section = u"Oracle settings";
}  // namespace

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
  database = engine.open_db(host, user, password, port, service);
  service_name = service;
}

void oracle_converter_impl::store_oracle_settings(const std::u16string& new_host,
                                                  const std::u16string& new_user,
                                                  const std::u16string& new_password,
                                                  const std::u16string& new_port) {
  tk_trace(2, "oracle_converter_impl::store_oracle_settings({},{},{},{})", new_host, new_user, "",
           new_port);
  host = new_host;
  user = new_user;
  password = new_password;
  port = new_port;
}

std::optional<std::u16string> oracle_converter_impl::profile_password(const udb_profile& profile) {
  const std::u16string stored = profile.get_value(oracle_section, u"password");
  if (stored.empty()) return std::nullopt;
  std::optional<std::u16string> opened = qto_unseal_password(stored);
  if (!opened) throw tk_exception(qto_foreign_password_message, tk_level::ends_operation);
  return opened;
}

bool qto_port_is_valid(std::u16string_view port) {
  if (port.empty()) return true;
  if (port.size() > 5 || port[0] == u'0') return false;
  long number = 0;
  for (char16_t c : port) {
    if (c < u'0' || c > u'9') return false;
    number = number * 10 + (c - u'0');
  }
  return number >= 1 && number <= 65535;
}

void oracle_converter_impl::check_profile_port(const udb_profile& profile) {
  const std::u16string port = profile.get_value(oracle_section, u"port");
  if (!qto_port_is_valid(port))
    throw tk_exception("The profile's port=" + tk_ucs2_to_utf8(port) + " is not a valid port (a number from 1 to 65535).",
                       tk_level::ends_operation);
}

bool oracle_converter_impl::load_profile(udb_profile& profile) {
  tk_trace(2, "oracle_converter_impl::load_profile");
  const std::optional<std::u16string> opened = profile_password(profile);
  auto take = [&](const char16_t* key, std::u16string& member) {
    if (auto value = profile.get_value(oracle_section, key); !value.empty()) member = value;
  };
  take(u"host", host);
  if (opened) password = *opened;
  take(u"port", port);
  take(u"user", user);
  return true;
}

bool oracle_converter_impl::store_profile(udb_profile& profile) {
  tk_trace(2, "oracle_converter_impl::store_profile");
  auto put = [&](const char16_t* key, const std::u16string& value) {
    if (!value.empty()) profile.set_value(oracle_section, key, value);
  };
  put(u"host", host);
  if (!password.empty()) put(u"password", qto_seal_password(password));
  put(u"port", port);
  put(u"user", user);
  return true;
}
