#include "TK/tk_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <thread>
#include <vector>

#include "TK/tests/tk_test_util.h"
#include "TK/tk_threa.h"
#include "testsupport/test_env.h"

namespace {

// A logger as both programs build it, and a converter to name the file.
class trace_log : public ::testing::Test {
 protected:
  tk_logger logger{nullptr, false, 3, false};
  tk_converter converter;
  std::string dir = test_env::make_temp_dir("log");
  std::string file = dir + "/trace.log";

  void name_file(const std::string& path) { converter.set_logfile(path); }
};

TEST_F(trace_log, nothing_is_written_before_a_file_is_named) {
  tk_trace(3, "early line");
  EXPECT_FALSE(logger.enabled());
  EXPECT_FALSE(logger.truncated());
}

TEST_F(trace_log, the_first_call_empties_the_file_whatever_its_level) {
  std::ofstream(file) << "old content";
  name_file(file);
  EXPECT_EQ(tk_read_file(file), "old content");  // set_logfile's own line comes first
  tk_trace(1, "below the threshold {}", 1);
  EXPECT_EQ(tk_read_file(file), "");
  tk_trace(2, "still below");
  tk_trace(3, "table {} has {} rows", "EMP", 14);
  EXPECT_EQ(tk_read_file(file), "table EMP has 14 rows\n");
}

// The check at each call site follows the logger: switched off, on again,
// and gone.
TEST_F(trace_log, call_sites_follow_the_logger_off_on_and_gone) {
  name_file(file);
  EXPECT_TRUE(tk_log_wants(3));
  EXPECT_FALSE(tk_log_wants(2));
  logger.set_enabled(false);
  EXPECT_FALSE(tk_log_wants(3));
  tk_trace(3, "dropped");
  logger.set_enabled(true);
  tk_trace(3, "kept");
  EXPECT_EQ(tk_read_file(file), "kept\n");
  // A second logger is refused and leaves the first one's calls alone.
  EXPECT_THROW(tk_logger(nullptr, false, 1, false), tk_mail_assertion);
  EXPECT_TRUE(tk_log_wants(3));
  EXPECT_FALSE(tk_log_wants(1));
}

TEST(trace_log_path, no_line_after_the_logger_is_gone) {
  const std::string file = test_env::make_temp_dir("log") + "/gone.log";
  {
    tk_logger logger(file.c_str(), true, 1, false);
    EXPECT_TRUE(tk_log_wants(1));
  }
  EXPECT_FALSE(tk_log_wants(3));
  tk_trace(3, "dropped");
  EXPECT_EQ(tk_read_file(file), "");
}

// Regression: the log mixed CR LF and LF line ends (a format ending in a line
// feed gave LF CR LF). Every line now ends in one LF, whatever its format.
// A line the file does not take (a full disk) is counted with the first
// failure's errno, so that the run can say the log is not complete.
TEST(trace_log_losses, lines_a_full_device_refuses_are_counted_once_each) {
  tk_logger logger{"/dev/full", true, 3, false};
  tk_trace(3, "first");
  tk_trace(3, "second");
  tk_trace(1, "below the threshold: never written, never lost");
  const tk_logger::write_losses losses = logger.take_write_losses();
  EXPECT_EQ(losses.lines, 2);
  EXPECT_EQ(losses.error_number, ENOSPC);
  EXPECT_EQ(logger.take_write_losses().lines, 0);  // taken
}

TEST_F(trace_log, a_file_that_takes_every_line_loses_none) {
  name_file(file);
  tk_trace(3, "kept");
  EXPECT_EQ(tk_read_file(file), "kept\n");
  EXPECT_EQ(logger.take_write_losses().lines, 0);
}

TEST_F(trace_log, one_line_end_throughout_and_wide_text) {
  name_file(file);
  const std::u16string table = u"\u00c4rger";
  tk_trace(3, "Conversion started {:02d}/{:02d}\n", 5, 7);
  tk_wtrace(3, u"Tabelle {} \u20ac", table);
  tk_trace(3, "narrow format, wide argument: {}{}", table, u'!');
  EXPECT_EQ(tk_read_file(file),
            "Conversion started 05/07\n"
            "Tabelle \xC3\x84rger \xE2\x82\xAC\n"
            "narrow format, wide argument: \xC3\x84rger!\n");
}

TEST_F(trace_log, a_wide_line_of_any_length_is_written_whole) {
  name_file(file);
  const std::u16string long_text(20000, u'\u00e9');  // 40000 bytes of UTF-8
  tk_wtrace(3, u"{}", long_text);
  const std::string written = tk_read_file(file);
  ASSERT_EQ(written.size(), 40001u);
  EXPECT_EQ(written.substr(0, 2), "\xC3\xA9");
  EXPECT_EQ(written.substr(40000), "\n");
}

// While the front end checks the files it was given, a named log file is
// only recorded: nothing is opened, emptied or written before it is released.
TEST_F(trace_log, a_held_log_file_is_recorded_but_left_untouched) {
  std::ofstream(file) << "old content";
  converter.hold_logging(true);
  name_file(file);
  EXPECT_EQ(converter.log_file, file);
  tk_trace(3, "not yet");
  EXPECT_EQ(tk_read_file(file), "old content");
  converter.hold_logging(false);
  name_file(file);
  tk_trace(3, "now");
  EXPECT_EQ(tk_read_file(file), "now\n");
}

TEST_F(trace_log, a_bad_wide_format_is_written_as_it_stands) {
  name_file(file);
  tk_wtrace(3, u"unclosed {", 1);
  EXPECT_EQ(tk_read_file(file), "unclosed {\n");
}

TEST_F(trace_log, a_second_file_is_appended_to_and_an_empty_name_keeps_the_first) {
  name_file(file);
  tk_trace(3, "one");
  const std::string second = dir + "/second.log";
  std::ofstream(second) << "kept\n";
  name_file(second);
  tk_trace(3, "two");
  EXPECT_EQ(tk_read_file(second), "kept\ntwo\n");
  name_file("");
  EXPECT_EQ(converter.log_file, "");
  tk_trace(3, "three");
  EXPECT_EQ(tk_read_file(second), "kept\ntwo\nthree\n");
  EXPECT_EQ(tk_read_file(file), "one\n");
}

TEST_F(trace_log, bad_file_names_are_refused_and_the_logger_stays_as_it_was) {
  struct Case {
    std::string path, message;
  } cases[] = {
      {tk_read_only_file(dir), "Logfile name specifies an existing read-only file."},
      {dir + "/no/such/folder/x.log", "Logfile path does not exist.\nPlease verify the correct path was given."},
  };
  for (const auto& c : cases) {
    try {
      name_file(c.path);
      ADD_FAILURE() << c.path;
    } catch (const tk_exception& e) {
      EXPECT_EQ(e.message, c.message);
      EXPECT_EQ(e.level, tk_level::ends_operation);
    }
  }
  EXPECT_FALSE(logger.enabled());
  EXPECT_EQ(converter.log_file, "");
}

TEST(trace_log_file, is_private_and_time_stamps_precede_the_text) {
  const std::string file = test_env::make_temp_dir("log") + "/stamped.log";
  tk_logger logger(file.c_str(), true, 1, true);
  tk_trace(1, "stamped");
  const std::string written = tk_read_file(file);
  ASSERT_EQ(written.size(), 9u + 7u + 1u);
  EXPECT_EQ(written[2], ':');
  EXPECT_EQ(written[5], ':');
  EXPECT_EQ(written.substr(8), " stamped\n");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(trace_log, lines_from_many_threads_never_interleave) {
  name_file(file);
  const std::string payload(300, 'x');
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) tk_wtrace(3, u"{} {} {}", t, i, payload);
    });
  for (auto& t : threads) t.join();
  std::istringstream in(tk_read_file(file));
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    ASSERT_TRUE(line.ends_with(payload)) << line;
    ASSERT_EQ(line.find('x'), line.find(payload));
  }
  EXPECT_EQ(lines, 2000);
}

TEST(trace_log_path, defaults_to_the_program_path_with_log_extension) {
  tk_logger logger(nullptr, false, 3, false);
  EXPECT_EQ(logger.path(), test_env::binary_path("bin/tk_tests.log"));
  EXPECT_THROW(logger.set_file_name(nullptr), tk_mail_assertion);
}

TEST(trace_log_path, no_logger_means_no_line) {
  ASSERT_FALSE(tk_logger::exists());
  tk_trace(3, "dropped {}", 1);
  tk_wtrace(3, u"dropped");
}

}  // namespace
