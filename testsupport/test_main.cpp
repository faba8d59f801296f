// The main of every test program: a private settings folder naming the
// embedded engine, then GoogleTest.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "testsupport/test_env.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path config = fs::path(test_env::temp_root()) / "config";
  fs::create_directories(config / "tessaly");
  {
    std::ofstream settings(config / "tessaly" / "settings.ini");
    settings << "[Software\\Morrowgate\\Tessaly]\noci_library=embedded\n";
  }
  fs::permissions(config / "tessaly" / "settings.ini", fs::perms::owner_read | fs::perms::owner_write,
                  fs::perm_options::replace);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  ::setenv("HOME", test_env::temp_root().c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
