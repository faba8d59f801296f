#include "port/sys/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "testsupport/test_env.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

mode_t mode_of(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(settings_file, the_test_main_names_the_embedded_engine) {
  EXPECT_EQ(port::settings_path(), std::string(std::getenv("XDG_CONFIG_HOME")) + "/tessaly/settings.ini");
  EXPECT_EQ(port::settings_get("Software\\Morrowgate\\Tessaly", "oci_library"), "embedded");
  EXPECT_EQ(port::settings_get("Software\\Morrowgate\\Tessaly", "missing"), std::nullopt);
  EXPECT_EQ(port::settings_get("No\\Such\\Key", "oci_library"), std::nullopt);
}

TEST(settings_file, loading_a_missing_file_never_creates_it) {
  const std::string path = test_env::make_temp_dir("settings") + "/sub/settings.ini";
  port::settings_file file(path);
  file.load();
  EXPECT_FALSE(file.has_section("Software\\Morrowgate\\Tessaly"));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path).parent_path()));
}

TEST(settings_file, saves_atomically_private_and_keeps_other_lines) {
  const std::string dir = test_env::make_temp_dir("settings") + "/tessaly";
  const std::string path = dir + "/settings.ini";
  port::settings_file file(path);
  file.set("Software\\Morrowgate\\Tessaly", "mode", "2");
  file.save();
  EXPECT_EQ(mode_of(path), 0600u);
  EXPECT_EQ(mode_of(dir), 0700u);

  std::ofstream(path, std::ios::app) << "; a comment\r\n[Other]\r\nx=a=b\r\n";
  port::settings_file again(path);
  again.load();
  EXPECT_EQ(again.get("Other", "x"), "a=b");
  again.set("Software\\Morrowgate\\Tessaly", "mode", "3");
  again.save();
  EXPECT_EQ(read_file(path), "[Software\\Morrowgate\\Tessaly]\nmode=3\n; a comment\n[Other]\nx=a=b\n");
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename(), "settings.ini");  // no temporary file left
}

TEST(settings_file, unreadable_and_unwritable_files_are_named_in_the_error) {
  const std::string dir = test_env::make_temp_dir("settings");
  std::filesystem::create_directories(dir + "/settings.ini");  // a folder where the file belongs
  port::settings_file file(dir + "/settings.ini");
  try {
    file.load();
    FAIL() << "a folder loaded as settings";
  } catch (const port::settings_error& e) {
    EXPECT_NE(std::string(e.what()).find(dir + "/settings.ini"), std::string::npos) << e.what();
  }
  file.set("K", "a", "1");
  try {
    file.save();
    FAIL() << "saved over a folder";
  } catch (const port::settings_error& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot write the settings file " + dir), std::string::npos);
  }
}

TEST(settings_file, line_breaks_in_values_are_refused) {
  port::settings_file file(test_env::make_temp_dir("settings") + "/s.ini");
  EXPECT_THROW(file.set("K", "a", "x\ny"), port::settings_error);
  EXPECT_THROW(file.set("K", "a=b", "x"), port::settings_error);
  EXPECT_THROW(file.set("K\n[X]", "a", "x"), port::settings_error);
}

}  // namespace
