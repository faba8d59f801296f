#include "port/sys/files.h"
#include "port/sys/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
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

// Every input of a run must be a regular file: a FIFO blocked the open for
// ever, /dev/zero never ended. Failed opens are told apart by errno, so
// that a file that cannot be read is not called missing (tests run as
// root, who reads everything: the mapping is tested by errno).
TEST(files, inputs_are_regular_files_and_each_refusal_has_its_reason) {
  const std::string dir = test_env::make_temp_dir("inputs");
  const std::string file = dir + "/dump.dmp", fifo = dir + "/fifo";
  std::ofstream(file) << "x";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(port::check_input_file(file), port::input_status::ok);
  EXPECT_EQ(port::check_input_file(fifo), port::input_status::not_regular);  // returns at once
  EXPECT_EQ(port::check_input_file("/dev/zero"), port::input_status::not_regular);
  EXPECT_EQ(port::check_input_file(dir), port::input_status::folder);
  EXPECT_EQ(port::check_input_file(dir + "/missing"), port::input_status::missing);
  EXPECT_EQ(port::check_input_file(file + "/below"), port::input_status::missing);
  EXPECT_EQ(port::check_input_file(""), port::input_status::missing);
  EXPECT_EQ(port::input_status_from_errno(EACCES), port::input_status::unreadable);
  EXPECT_EQ(port::input_status_from_errno(EPERM), port::input_status::unreadable);
  EXPECT_EQ(port::input_status_from_errno(ENOENT), port::input_status::missing);
  EXPECT_EQ(port::input_status_from_errno(EISDIR), port::input_status::folder);
  // The descriptor of a regular file reads in blocking mode.
  port::input_status status;
  int error_number = -1;
  const int fd = port::open_input_file(file, status, error_number);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(status, port::input_status::ok);
  EXPECT_EQ(error_number, 0);
  EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  ::close(fd);
  EXPECT_EQ(port::open_input_file(dir + "/missing", status, error_number), -1);
  EXPECT_EQ(error_number, ENOENT);
  // A FIFO is not opened for writing or reading by the plain check either.
  EXPECT_TRUE(port::file_opens(fifo, false));
}

TEST(files, same_file_by_inode_or_by_resolved_path) {
  const std::string dir = test_env::make_temp_dir("same");
  const std::string a = dir + "/a.dmp", hard = dir + "/hard.dmp", other = dir + "/b.dmp";
  std::ofstream(a) << "x";
  std::ofstream(other) << "x";
  ASSERT_EQ(::link(a.c_str(), hard.c_str()), 0);
  ASSERT_EQ(::symlink(dir.c_str(), (dir + "/via").c_str()), 0);
  EXPECT_TRUE(port::same_file(a, hard));
  EXPECT_TRUE(port::same_file(a, dir + "/via/../" + dir.substr(dir.rfind('/') + 1) + "/a.dmp"));
  EXPECT_TRUE(port::same_file(a, dir + "/via/a.dmp"));
  EXPECT_FALSE(port::same_file(a, other));
  // Files not yet created: the same when their resolved paths are.
  EXPECT_TRUE(port::same_file(dir + "/new.log", dir + "/via/new.log"));
  EXPECT_TRUE(port::same_file(dir + "/./new.log", dir + "/new.log"));
  EXPECT_FALSE(port::same_file(dir + "/new.log", dir + "/new2.log"));
  EXPECT_FALSE(port::same_file(dir + "/new.log", a));
  EXPECT_FALSE(port::same_file("", ""));
}

// Regression: "//home/me/v.db" was read as host "home" and a relative path
// by the checks while SQLite opened /home/me/v.db; a link to a database not
// yet created was checked under the link's name while SQLite put its
// journals beside the file the link names.
TEST(files, resolved_path_is_the_one_spelling_of_a_file) {
  const std::string dir = test_env::make_temp_dir("resolved");
  ASSERT_EQ(::mkdir((dir + "/real").c_str(), 0700), 0);
  std::ofstream(dir + "/real/t.db") << "x";
  ASSERT_EQ(::symlink((dir + "/real").c_str(), (dir + "/via").c_str()), 0);
  ASSERT_EQ(::symlink("real/t.db", (dir + "/link.db").c_str()), 0);
  ASSERT_EQ(::symlink("real/new.db", (dir + "/dangling.db").c_str()), 0);
  ASSERT_EQ(::symlink("dangling.db", (dir + "/chain.db").c_str()), 0);
  ASSERT_EQ(::symlink("loop.db", (dir + "/loop.db").c_str()), 0);
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  const struct {
    std::string path, resolved;
  } cases[] = {
      {"/" + dir + "/real/t.db", dir + "/real/t.db"},
      {"/" + dir + "//real///new.db", dir + "/real/new.db"},
      {dir + "/via/../real/./t.db", dir + "/real/t.db"},
      {dir + "/via/new.db", dir + "/real/new.db"},
      {dir + "/link.db", dir + "/real/t.db"},
      {dir + "/dangling.db", dir + "/real/new.db"},
      {dir + "/chain.db", dir + "/real/new.db"},
      {dir + "/loop.db", dir + "/loop.db"},
      {"x.db", std::string(cwd) + "/x.db"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(port::resolved_path(c.path), c.resolved) << c.path;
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

// The first SIGTERM is only recorded (the run polls it and ends cleanly); a
// second one ends the process at once.
TEST(stop_signals_death_test, the_first_signal_is_recorded_and_a_second_ends_the_process) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        port::catch_stop_signals();
        ::raise(SIGTERM);
        if (port::stop_signal_caught() != SIGTERM) ::_exit(3);
        std::fprintf(stderr, "recorded %s\n", port::stop_signal_name(port::stop_signal_caught()));
        ::raise(SIGTERM);
        ::_exit(4);
      },
      ::testing::KilledBySignal(SIGTERM), "recorded SIGTERM");
}

}  // namespace
