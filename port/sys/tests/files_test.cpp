#include "port/sys/files.h"
#include "port/sys/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "testsupport/test_env.h"

namespace {

// An existing file that cannot be opened for writing, also by root (a
// read-only sysfs attribute refuses write opens whoever asks).
std::string read_only_file(const std::string& dir) {
  if (::geteuid() == 0) return "/sys/devices/system/cpu/online";
  const std::string path = dir + "/read-only.txt";
  std::ofstream(path) << "x";
  ::chmod(path.c_str(), 0444);
  return path;
}

TEST(files, folder_and_file_checks) {
  const std::string dir = test_env::make_temp_dir("files");
  const std::string file = dir + "/a.txt";
  std::ofstream(file) << "x";
  EXPECT_TRUE(port::folder_exists(dir));
  EXPECT_FALSE(port::folder_exists(file));
  EXPECT_FALSE(port::folder_exists(dir + "/missing"));
  EXPECT_FALSE(port::folder_exists(""));
  EXPECT_TRUE(port::file_opens(file, false));
  EXPECT_TRUE(port::file_opens(file, true));
  EXPECT_FALSE(port::file_opens(dir, false));  // a folder is not a file
  EXPECT_FALSE(port::file_opens(dir + "/missing", false));
  const std::string read_only = read_only_file(dir);
  EXPECT_TRUE(port::file_opens(read_only, false));
  EXPECT_FALSE(port::file_opens(read_only, true));
}

TEST(files, program_path_and_absolute_paths) {
  EXPECT_EQ(port::program_path().substr(port::program_path().rfind('/') + 1), "port_sys_tests");
  EXPECT_EQ(port::absolute_path("/a/b/../c/./d.log"), "/a/c/d.log");
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(port::absolute_path("x.log"), std::string(cwd) + "/x.log");
  EXPECT_EQ(port::absolute_path(""), "");
}

TEST(files, error_texts_are_never_empty) {
  EXPECT_EQ(port::error_text(ENOENT), "No such file or directory");
  EXPECT_FALSE(port::error_text(123456).empty());
}

TEST(exit_now_death_test, flushes_streams_and_ends_with255) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::dup2(2, 1);  // let the death test see standard output
        std::printf("pending line");
        port::exit_now(-1);
      },
      ::testing::ExitedWithCode(255), "pending line");
}

}  // namespace
