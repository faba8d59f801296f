/*
 * Finds an OCI library at run time, resolves its functions into one process-wide table and hands
 * that table to callers. load_oci tries the candidates in order and keeps the first that exports
 * the whole list, while install_oci puts a ready-made table in the same place. Both write under
 * the mutex, and oci() reads the current pointer without locking. A load or an install has to come
 * before oci(), which throws otherwise.
 */
#include "port/oci/oci_loader.h"

#include "port/sys/settings_file.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>

namespace port {
namespace {

constexpr const char* client_library_name = "libclntsh.so";
constexpr const char* engine_relative_path = "../lib/tessaly/libtessaly_engine.so";

// `current` is either null or the address of `table` in this same object; null means that nothing
// is loaded, whatever `table` and `info` still hold.
struct current_state {
  std::mutex mutex;
  oci_functions table;
  oci_library_info info;
  std::atomic<const oci_functions*> current{nullptr};
};

current_state& state() {
  static current_state s;
  return s;
}

// For example, "/usr/bin" gives "/usr/lib/tessaly/libtessaly_engine.so". The ".." is folded as
// text, without looking at the disk.
std::string engine_path(const std::string& program_dir) {
  std::filesystem::path p = std::filesystem::path(program_dir) / engine_relative_path;
  return p.lexically_normal().string();
}

bool table_complete(const oci_functions& table) {
  // The struct can be walked as an array because its members are all function pointers, made from
  // the same list and in the same order as oci_function_names.
  const auto* entries = reinterpret_cast<void* const*>(&table);
  for (size_t i = 0; i < std::size(oci_function_names); ++i)
    if (entries[i] == nullptr) return false;
  return true;
}

// A settings file that cannot be read counts as no setting; the failure is
// reported among the load failures.
std::optional<std::string> read_setting(std::vector<std::string>* failures) {
  try {
    return settings_get(oci_settings_section, oci_settings_name);
  } catch (const settings_error& e) {
    if (failures) failures->push_back(std::string("settings: ") + e.what());
    return std::nullopt;
  }
}

// The caller holds the mutex. The pointer is stored last, so a reader that sees it change from
// null finds the table filled.
void make_current(const oci_functions& table, oci_library_info info) {
  auto& s = state();
  s.table = table;
  s.info = std::move(info);
  s.current.store(&s.table);
}

}  // namespace

std::vector<oci_candidate> oci_candidates(const std::optional<std::string>& setting, const std::string& program_dir,
                                          const char* oracle_home) {
  const oci_candidate engine{engine_path(program_dir), true};
  if (setting && *setting == oci_embedded_word) return {engine};
  // An explicit path is the sole candidate, so if it fails to load there is no fallback to the
  // engine.
  if (setting && !setting->empty()) return {{*setting, false}};
  std::vector<oci_candidate> out{{client_library_name, false}};
  if (oracle_home && *oracle_home)
    out.push_back({(std::filesystem::path(oracle_home) / "lib" / client_library_name).string(), false});
  out.push_back(engine);
  return out;
}

std::string program_directory() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return exe.parent_path().string();
}

std::optional<oci_functions> resolve_oci(const std::string& path, std::string& error) {
  // Clears any earlier error, so that the text read after a failed dlopen belongs to this call.
  dlerror();
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = dlerror();
    error = why ? why : ("cannot load " + path);
    return std::nullopt;
  }
  oci_functions table;
  auto* entries = reinterpret_cast<void**>(&table);
  for (size_t i = 0; i < std::size(oci_function_names); ++i) {
    entries[i] = dlsym(lib, oci_function_names[i]);
    if (!entries[i]) {
      error = path + " does not export " + oci_function_names[i];
      dlclose(lib);
      return std::nullopt;
    }
  }
  // The library stays open on success, since the table's pointers lead into it.
  return table;
}

std::optional<oci_library_info> load_oci(std::vector<std::string>* failures) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.current.load()) return s.info;
  const auto setting = read_setting(failures);
  for (const auto& candidate : oci_candidates(setting, program_directory(), std::getenv("ORACLE_HOME"))) {
    std::string error;
    if (auto table = resolve_oci(candidate.path, error)) {
      make_current(*table, {candidate.path, candidate.embedded});
      return s.info;
    }
    if (failures) failures->push_back(candidate.path + ": " + error);
  }
  return std::nullopt;
}

void install_oci(const oci_functions& table, const std::string& description, bool embedded) {
  if (!table_complete(table)) throw std::invalid_argument("incomplete OCI function table");
  auto& s = state();
  std::lock_guard lock(s.mutex);
  make_current(table, {description, embedded});
}

void reset_oci() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.current.store(nullptr);
}

const oci_functions* current_oci() { return state().current.load(); }

std::optional<oci_library_info> current_oci_library() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.current.load()) return std::nullopt;
  return s.info;
}

const oci_functions& oci() {
  const oci_functions* table = current_oci();
  if (!table) throw std::logic_error("no OCI library is loaded");
  return *table;
}

}  // namespace port
