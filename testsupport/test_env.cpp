/*
 * Gives a test process one temporary root and numbered folders below it, and points the
 * environment at one of them. The root is made by the first call that needs it and removed at
 * normal exit, unless TESSALY_KEEP_TEST_FILES is set. Since use_fresh_settings goes through
 * make_temp_dir and that through temp_root, they need no set-up call.
 */
#include "testsupport/test_env.h"

#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace test_env {

namespace {

std::string create_root() {
  std::string tmpl = (fs::temp_directory_path() / "tessaly-test-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

struct root_holder {
  std::string path = create_root();
  ~root_holder() {
    // The error code keeps remove_all from throwing on a failed removal, which inside a destructor
    // would end the program.
    std::error_code ec;
    if (std::getenv("TESSALY_KEEP_TEST_FILES") == nullptr) fs::remove_all(path, ec);
  }
};

}  // namespace

const std::string& temp_root() {
  static root_holder holder;
  return holder.path;
}

std::string make_temp_dir(const std::string& hint) {
  // Shared by all hints, so a repeated hint still gets a new folder: home-0, then home-1.
  static std::atomic<int> counter{0};
  fs::path p = fs::path(temp_root()) / (hint + "-" + std::to_string(counter++));
  fs::create_directories(p);
  return p.string();
}

std::string use_fresh_settings() {
  const fs::path home = make_temp_dir("home");
  const fs::path settings = home / "config" / "tessaly" / "settings.ini";
  fs::create_directories(settings.parent_path());
  {
    std::ofstream out(settings);
    out << "[Software\\Morrowgate\\Tessaly]\noci_library=embedded\n";
  }
  fs::permissions(settings, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  ::setenv("HOME", home.c_str(), 1);
  return home.string();
}

std::string source_path(const std::string& rel) { return std::string(TESSALY_SOURCE_DIR) + "/" + rel; }
std::string binary_path(const std::string& rel) { return std::string(TESSALY_BINARY_DIR) + "/" + rel; }
std::string real_dump_path(const std::string& file_name) { return source_path("test/realdumps/" + file_name); }

}  // namespace test_env
