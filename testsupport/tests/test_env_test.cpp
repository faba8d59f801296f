// Each test starts from a settings folder of its own. The two cases below
// each leave a remembered setting behind; run in one process (as the whole
// program runs, and as the "whole_program" CTest entry runs it), the second
// would find the first's line if the folder were the process's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string settings_text() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config == nullptr) return "(no XDG_CONFIG_HOME)";
  std::ifstream in(std::string(config) + "/tessaly/settings.ini", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void starts_fresh_and_remembers(const std::string& line) {
  EXPECT_EQ(settings_text(), "[Software\\Morrowgate\\Tessaly]\noci_library=embedded\n");
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(std::filesystem::path(std::getenv("XDG_CONFIG_HOME")).parent_path(), std::filesystem::path(home));
  std::ofstream(std::string(std::getenv("XDG_CONFIG_HOME")) + "/tessaly/settings.ini", std::ios::app) << line;
}

TEST(test_env, a_test_starts_from_settings_of_its_own) { starts_fresh_and_remembers("src=/first.dmp\n"); }

TEST(test_env, the_next_test_too) { starts_fresh_and_remembers("src=/second.dmp\n"); }

}  // namespace
