/*
 * Checks the registry-style settings layer against a real settings file in a temporary folder.
 * tk_serializer moves single values between variables and the file, and the last argument of
 * exchange chooses the direction: true stores, false loads. tk_reg_key is the lower layer, which
 * returns error numbers and keeps a text for the last failure. Both need an open key before values
 * can move. Several tests read the file back by another route to see what was really stored.
 */
#include "TK/tk_reg.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TK/tests/tk_test_util.h"
#include "TK/tk_excep.h"
#include "port/sys/settings_file.h"
#include "testsupport/test_env.h"

namespace {

const char* const key_path = "Software\\Morrowgate\\Tessaly";

// Each test gets its own settings folder.
class registry_settings : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::getenv("XDG_CONFIG_HOME");
    ::setenv("XDG_CONFIG_HOME", test_env::make_temp_dir("reg").c_str(), 1);
  }
  void TearDown() override { ::setenv("XDG_CONFIG_HOME", saved_.c_str(), 1); }
  void write_settings(const std::string& text) {
    // The parent folder has to exist first, because an ofstream creates a file but no folders.
    std::filesystem::create_directories(std::filesystem::path(port::settings_path()).parent_path());
    std::ofstream(port::settings_path()) << text;
  }
  std::string saved_;
};

TEST_F(registry_settings, flags_are_normalised_and_numbers_must_be_numbers) {
  // 4294967296 is 2 to the power of 32, one more than a 32-bit value can hold.
  write_settings("[Software\\Morrowgate\\Tessaly]\nconv_sql=5\nport=abc\nbig=4294967296\n");
  tk_serializer s(key_path);
  ASSERT_TRUE(s.open());
  bool flag = false;
  EXPECT_TRUE(s.exchange("conv_sql", &flag, false));
  EXPECT_TRUE(flag);
  tk_dword port = 1521;
  EXPECT_FALSE(s.exchange("port", &port, false));  // not a number: the default stays
  EXPECT_EQ(port, 1521u);
  EXPECT_FALSE(s.exchange("big", &port, false));  // beyond 32 bits
  EXPECT_FALSE(s.exchange("missing", &port, false));
  EXPECT_EQ(port, 1521u);
  // Loading turned 5 into true, so storing the flag writes the normal form 1 in its place.
  EXPECT_TRUE(s.exchange("conv_sql", &flag, true));
  s.close();
  port::settings_file file;
  file.load();
  EXPECT_EQ(file.get(key_path, "conv_sql"), "1");
}

TEST_F(registry_settings, texts_round_trip_and_other_values_survive) {
  write_settings("[Software\\Morrowgate\\Tessaly]\noci_library=embedded\n");
  tk_serializer s(key_path);
  ASSERT_TRUE(s.open());
  std::string user = "scott";
  std::u16string source = u"/d\u00fcmps/exp.dmp";
  tk_dword mode = 2;
  EXPECT_TRUE(s.exchange("oracleu", &user, true));
  EXPECT_TRUE(s.exchange(u"src", &source, true));
  EXPECT_TRUE(s.exchange("mode", &mode, true));
  // The variables are emptied so that the values checked below can only come from the file.
  user.clear();
  source.clear();
  mode = 0;
  EXPECT_TRUE(s.exchange("oracleu", &user, false));
  EXPECT_TRUE(s.exchange(u"src", &source, false));
  EXPECT_TRUE(s.exchange("mode", &mode, false));
  EXPECT_EQ(user, "scott");
  EXPECT_EQ(source, u"/d\u00fcmps/exp.dmp");
  EXPECT_EQ(mode, 2u);
  EXPECT_EQ(port::settings_get(key_path, "oci_library"), "embedded");
  struct stat st {};
  ASSERT_EQ(::stat(port::settings_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(registry_settings, loading_without_a_file_keeps_defaults_and_creates_nothing) {
  tk_serializer s(key_path);
  ASSERT_TRUE(s.open());
  std::string dest = "orcl";
  EXPECT_FALSE(s.exchange("dest", &dest, false));
  EXPECT_EQ(dest, "orcl");
  s.close();
  EXPECT_FALSE(std::filesystem::exists(port::settings_path()));
  std::string nothing;
  // After close the load reports failure instead of raising an error, unlike tk_reg_key, which
  // throws when it is used closed.
  EXPECT_FALSE(s.exchange("dest", &nothing, false));  // no key held
}

TEST_F(registry_settings, unreadable_or_unwritable_files_name_the_file) {
  // A folder cannot be read as a file even by root, so this fails whoever runs the test.
  std::filesystem::create_directories(port::settings_path());  // a folder in its place
  tk_reg_key key;
  EXPECT_NE(key.create(key_path), 0);
  EXPECT_NE(key.last_error().find(port::settings_path()), std::string::npos) << key.last_error();
  tk_serializer s(key_path);
  EXPECT_FALSE(s.open());
}

TEST_F(registry_settings, a_failed_write_keeps_the_old_file) {
  write_settings("[Software\\Morrowgate\\Tessaly]\ndest=orcl\n");
  tk_reg_key key;
  ASSERT_EQ(key.create(key_path), 0);
  // A file size limit makes the write fail, for root too.
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // The default action of SIGXFSZ ends the process. Ignored, the signal lets the write return an
  // error that set_value can report.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = saved;
  // 16 bytes do not even hold the section line, so no complete file can be written. Only the soft
  // limit drops, which lets the process raise it again afterwards.
  tiny.rlim_cur = 16;
  ::setrlimit(RLIMIT_FSIZE, &tiny);
  const int rc = key.set_value("a much longer destination name", "dest");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  // Limit and handler are restored before the expectations, so that a failure report or a later
  // test can write files normally.
  std::signal(SIGXFSZ, old_handler);
  EXPECT_NE(rc, 0);
  EXPECT_NE(key.last_error().find(port::settings_path()), std::string::npos);
  EXPECT_EQ(tk_read_file(port::settings_path()), "[Software\\Morrowgate\\Tessaly]\ndest=orcl\n");
}

TEST_F(registry_settings, raw_reads_report_sizes_and_short_buffers) {
  write_settings("[Software\\Morrowgate\\Tessaly]\nname=abc\n");
  tk_reg_key key;
  ASSERT_EQ(key.create(key_path), 0);
  tk_dword size = 0;
  // A null buffer asks only for the size, which counts the terminator: abc needs 4 bytes.
  EXPECT_EQ(key.get_value(static_cast<char*>(nullptr), "name", &size), 0);
  EXPECT_EQ(size, 4u);
  char small[2];
  size = sizeof small;
  EXPECT_EQ(key.get_value(small, "name", &size), ERANGE);
  char room[8];
  size = sizeof room;
  EXPECT_EQ(key.get_value(room, "name", &size), 0);
  EXPECT_STREQ(room, "abc");
  char16_t wide[8];
  size = sizeof wide;
  EXPECT_EQ(key.get_value(wide, u"name", &size), 0);
  // Sizes are in bytes for wide text too: three characters and the terminator, at 2 bytes each,
  // make 8.
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(std::u16string(wide), u"abc");
  EXPECT_THROW(key.get_value(room, "name", nullptr), tk_mail_assertion);
  key.close();
  EXPECT_THROW(key.set_value(tk_dword(1), "x"), tk_mail_assertion);
}

}  // namespace
