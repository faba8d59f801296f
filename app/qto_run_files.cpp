#include "app/qto_run_files.h"

#include "ORA/ora_engi.h"
#include "TK/tk_utils.h"
#include "port/sys/database_location.h"
#include "port/sys/files.h"
#include "port/sys/seal.h"
#include "port/sys/settings_file.h"

namespace {

// SQLite's files beside a database, where it puts them: beside the resolved
// path, whatever link the destination went through.
constexpr const char* database_suffixes[] = {"", "-wal", "-journal", "-shm"};

std::optional<qto_file_clash> clash_with(const qto_named_file& output, const std::vector<qto_named_file>& others) {
  for (const qto_named_file& other : others)
    if (port::same_file(output.path, other.path)) return qto_file_clash{output, other};
  return std::nullopt;
}

}  // namespace

std::optional<qto_file_clash> qto_find_file_clash(const qto_run_files& files) {
  std::vector<qto_named_file> outputs;
  if (files.database)
    for (const char* suffix : database_suffixes)
      outputs.push_back(
          {files.database->label, files.database->path + suffix, *suffix ? std::string() : files.database->text()});
  if (files.log) {
    if (auto clash = clash_with(*files.log, outputs)) return clash;
    outputs.push_back(*files.log);
  }
  for (const qto_named_file& output : outputs)
    if (auto clash = clash_with(output, files.inputs)) return clash;
  return std::nullopt;
}

std::string qto_database_file(const std::u16string& host, const std::u16string& port,
                              const std::u16string& destination) {
  if (destination.empty()) return {};
  const std::string id = tk_ucs2_to_utf8(ora_engine::make_connect_identifier(host, port, destination));
  const port::database_location location = port::locate_database(id);
  switch (location.what) {
    case port::database_location::kind::file: return port::resolved_path(location.file);
    // A server (a destination "//x/y" alone, read as //host/name): the file
    // its text names as a path is kept apart all the same, so that no log
    // overwrites what may have been meant as the database.
    case port::database_location::kind::remote_host: return port::resolved_path(tk_ucs2_to_utf8(destination));
    case port::database_location::kind::no_name: break;
  }
  return {};
}

std::vector<qto_named_file> qto_user_files() {
  return {{"the settings file", port::settings_path(), {}}, {"the key file", port::secret_key_path(), {}}};
}
