// oracle_converter_impl: the Oracle side of the convertor: the connection
// settings, the OCI engine and the target database.
//
// Building it builds the ora_engine, which loads the OCI library and creates
// the environment (a level-1 tk_exception when no library loads). The target
// database is made by connect_oracle_server and owned here; a reconnect
// deletes the old one first, so after a failed connect there is none. The
// password is kept in memory only; it reaches a profile sealed and never a
// trace line. Used by one thread at a time (the wizard's connecting, then
// converting worker; the console's main thread).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ORA/ora_engi.h"

class udb_database;
class udb_profile;

class oracle_converter_impl {
 public:
  oracle_converter_impl();
  virtual ~oracle_converter_impl();
  oracle_converter_impl(const oracle_converter_impl&) = delete;
  oracle_converter_impl& operator=(const oracle_converter_impl&) = delete;

  // Deletes the target database, then logs in with the settings and makes
  // the new one. An Oracle error (ora_exception) leaves no target database
  // and service_name unchanged.
  void connect_oracle_server(const std::u16string& service);
  void store_oracle_settings(const std::u16string& host, const std::u16string& user, const std::u16string& password,
                             const std::u16string& port);
  // Reads "Oracle settings": a non-empty host, password, port or user
  // replaces the setting. A sealed password that cannot be opened on this
  // account raises a level-1 tk_exception and changes nothing.
  bool load_profile(udb_profile& profile);
  // Writes the non-empty settings to "Oracle settings", the password sealed.
  bool store_profile(udb_profile& profile);

  // Deletes the target database and ends its session, so that nothing of it
  // is held open (the embedded engine then closes its file whole). A later
  // connect_oracle_server connects again. REQUIRES: no run works.
  void disconnect();
  bool is_connected() const { return database != nullptr; }

  ora_engine engine;
  std::unique_ptr<udb_database> database;  // the target, null until connected
  std::u16string service_name;             // the database name of the last connect
  std::u16string user;
  std::u16string password;
  std::u16string host;
  std::u16string port;

 protected:
  // The profile's password opened, nothing when it holds none.
  // REQUIRES: nothing; raises the level-1 error described at load_profile.
  static std::optional<std::u16string> profile_password(const udb_profile& profile);
  // Raises a level-1 tk_exception naming the profile's port when it is not
  // valid (the --port option's check, udb_options.h).
  static void check_profile_port(const udb_profile& profile);
};
