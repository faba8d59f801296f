#pragma once
// The run-time loader of the OCI library and the process's current table of
// OCI entry points.
//
// Exactly one library answers the writer's OCI calls: Oracle's client library
// (libclntsh.so, found through the dynamic loader's path, then
// $ORACLE_HOME/lib) or, when that is absent, the embedded engine
// (libtessaly_engine.so in ../lib/tessaly/ beside the program's bin/ folder).
// The per-user setting `oci_library` (section Software\Morrowgate\Tessaly)
// chooses explicitly: `embedded`, or the path of a library. Libraries once
// loaded stay loaded for the life of the process.
//
// Threads: load_oci, install_oci and reset_oci belong to start-up (or to a
// test) on one thread; afterwards oci() may be called from any thread.

#include "port/oci/oci_api.h"

#include <optional>
#include <string>
#include <vector>

namespace port {

// The settings section and value that name the library.
inline constexpr const char* oci_settings_section = "Software\\Morrowgate\\Tessaly";
inline constexpr const char* oci_settings_name = "oci_library";
// The setting's word for the embedded engine.
inline constexpr const char* oci_embedded_word = "embedded";

// One library to try: a file path, or a bare name for the loader's search.
struct oci_candidate {
  std::string path;
  bool embedded = false;
};

// What answers the OCI calls now.
struct oci_library_info {
  std::string path;       // the library file, or the description of an installed table
  bool embedded = false;  // the embedded engine
};

// The libraries to try, in order, for a setting value (empty or absent: the
// client library first, then the engine). `program_dir` is the folder of the
// running program; `oracle_home` the ORACLE_HOME value or null.
std::vector<oci_candidate> oci_candidates(const std::optional<std::string>& setting, const std::string& program_dir,
                                          const char* oracle_home);

// The folder that holds the running program (from /proc/self/exe).
std::string program_directory();

// Opens one library and resolves every function of the table. On failure
// returns nothing and says why in `error` (the loader's message or the first
// missing function); a library missing a function is closed again.
std::optional<oci_functions> resolve_oci(const std::string& path, std::string& error);

// Loads the library the setting names (or the first of the default order that
// loads) and makes its table current. When a table is current already, returns
// it unchanged. Returns nothing when no candidate loads; `failures` (when
// given) receives one line per candidate tried.
std::optional<oci_library_info> load_oci(std::vector<std::string>* failures = nullptr);

// Makes `table` the current table (tests: a recording fake, or the embedded
// engine linked statically). REQUIRES: every entry of `table` is set.
void install_oci(const oci_functions& table, const std::string& description, bool embedded = false);

// Forgets the current table, so the next load_oci loads again (tests).
void reset_oci();

// The current table and what it came from; null when none is current.
const oci_functions* current_oci();
std::optional<oci_library_info> current_oci_library();

// The current table. REQUIRES: load_oci succeeded or install_oci ran.
const oci_functions& oci();

}  // namespace port
