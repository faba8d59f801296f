/*
 * Checks how a handled exception becomes a report and what then happens to the running operation.
 * The text gets its context prefix and, for known codes, a fixed wording; the exception's level,
 * the second argument of handle (true at top level, false inside a loop) and the silent flag
 * decide whether the user sees it and whether tk_final_exception is thrown. The front end is not
 * passed to the handler: constructing one is enough for it to receive the calls. Cases that should
 * end the process run in a child through EXPECT_EXIT and expect status 255.
 */
#include "TK/tk_errh.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "TK/tests/tk_test_util.h"
#include "TK/tk_front.h"
#include "TK/tk_log.h"
#include "testsupport/test_env.h"

namespace {

// A wizard-like front end that records every call and answers the level-0
// dialog as told.
class recording_front_end : public tk_front_end {
 public:
  tk_front_rules rules() const override { return tk_front_rules::wizard; }
  void write_log(const std::string&) override {}
  void write_log(const std::u16string&) override {}
  void error(const std::string& m) override { errors.push_back(m); }
  tk_continue_answer ask_continue(const std::string& m) override {
    asked.push_back(m);
    return answer;
  }
  void internal_error(const std::string& m) override { internals.push_back(m); }
  void add_error(const std::string& m) override { list.add(m); }
  void display_help(int) override {}
  void start_timer(int) override {}

  // Holds {go on, do not show again}: {false, true} aborts with the box ticked. Left alone it has
  // to mean go on, since the line feed test passes false to handle and expects no exception.
  tk_continue_answer answer;
  std::vector<std::string> errors, asked, internals;
  tk_error_list list;
};

tk_exception error_of(tk_level level, const std::string& text, int code = 0) {
  tk_exception e(text, level);
  e.code = code;
  return e;
}

// Each test gets a new fixture, so context, silent flag and recorded calls do not carry over.
// Members are built in declaration order: log_file has to come before logger, which takes its
// c_str().
class wizard_rules : public ::testing::Test {
 protected:
  std::string log_file = test_env::make_temp_dir("errh") + "/trace.log";
  tk_logger logger{log_file.c_str(), true, 1, false};
  error_handler handler{ora_error_texts_count, ora_error_texts};
  recording_front_end front;
};

TEST_F(wizard_rules, known_oracle_errors_get_the_fixed_text_after_the_context) {
  handler.set_context(u"EMP");
  handler.handle(error_of(tk_level::recoverable, "ORA-01017: invalid username/password", tk_oracle_code(1017)), true);
  ASSERT_EQ(front.asked.size(), 1u);
  EXPECT_EQ(front.asked[0], "EMP: Invalid user name or password.");
}

TEST_F(wizard_rules, oracle_numbers_above_ffff_do_not_take_another_errors_text) {
  // 66553 & 0xFFFF is 1017: its code must not find "Invalid user name ...".
  handler.handle(error_of(tk_level::recoverable, "ORA-66553: something else", tk_oracle_code(66553)), true);
  ASSERT_EQ(front.asked.size(), 1u);
  EXPECT_EQ(front.asked[0], "ORA-66553: something else");
}

TEST_F(wizard_rules, line_feeds_become_blanks_but_the_trace_keeps_them) {
  handler.set_record_context(u"DEPT", 3);
  EXPECT_EQ(handler.context(), "DEPT, record #3");
  handler.handle(error_of(tk_level::recoverable, "first\nsecond"), false);
  ASSERT_EQ(front.asked.size(), 1u);
  EXPECT_EQ(front.asked[0], "DEPT, record #3: first second");
  EXPECT_EQ(front.list.entries(), std::vector<std::string>{"DEPT, record #3: first second"});
  // The logger is still open here, so the report has to be in the file by the time handle returns.
  EXPECT_NE(tk_read_file(log_file).find("Error:\nDEPT, record #3: first\nsecond\n"), std::string::npos);
}

// The same exception throws with false and returns with true, where no enclosing loop is left to
// stop. Both calls show it through error(), which offers no choice, so nothing is asked.
TEST_F(wizard_rules, level_one_shows_and_ends_the_operation_inside_a_loop) {
  EXPECT_THROW(handler.handle(error_of(tk_level::ends_operation, "cannot open"), false), tk_final_exception);
  EXPECT_NO_THROW(handler.handle(error_of(tk_level::ends_operation, "cannot open"), true));
  EXPECT_EQ(front.errors.size(), 2u);
  EXPECT_TRUE(front.asked.empty());
}

TEST_F(wizard_rules, abort_ends_the_operation_and_ignores_the_check_box) {
  front.answer = {false, true};
  EXPECT_THROW(handler.handle(error_of(tk_level::recoverable, "bad row"), false), tk_final_exception);
  // An aborted operation leaves the flag as it was, though the answer had the box ticked.
  EXPECT_FALSE(handler.silent());
  // At top level the answer does not matter; the check box is kept.
  EXPECT_NO_THROW(handler.handle(error_of(tk_level::recoverable, "bad row"), true));
  EXPECT_TRUE(handler.silent());
}

TEST_F(wizard_rules, do_not_show_again_silences_later_reports_but_not_their_effect) {
  front.answer = {true, true};
  handler.handle(error_of(tk_level::recoverable, "first"), false);
  EXPECT_TRUE(handler.silent());
  handler.handle(error_of(tk_level::recoverable, "second"), false);  // neither asked nor stopped
  EXPECT_EQ(front.asked.size(), 1u);
  EXPECT_THROW(handler.handle(error_of(tk_level::ends_operation, "third"), false), tk_final_exception);
  EXPECT_TRUE(front.errors.empty());  // no box, still the end of the operation
  // All three reports are listed, the two muted ones included, because add_error is called whether
  // or not a box is shown.
  EXPECT_EQ(front.list.entries().size(), 3u);
}

TEST(error_list, keeps_twenty_entries) {
  tk_error_list list;
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(list.add("e" + std::to_string(i)));
  EXPECT_FALSE(list.add("e20"));
  EXPECT_EQ(list.entries().size(), 20u);
  EXPECT_EQ(list.entries().back(), "e19");
}

TEST(error_converter, first_text_wins_and_unknown_codes_give_nothing) {
  const tk_error_entry entries[] = {{5, "five"}, {5, "other five"}, {6, "six"}};
  const tk_error_converter converter(3, entries);
  EXPECT_EQ(converter.convert(5), "five");
  EXPECT_EQ(converter.convert(7), "");
  EXPECT_EQ(ora_error_texts_count, 12);
  try {
    tk_error_converter(1, nullptr);
    // Reached only if a null table with a count of 1 is accepted; FAIL records the failure and
    // returns from the test.
    FAIL();
  } catch (const tk_mail_assertion& e) {
    EXPECT_EQ(e.message, make_err_meggase("tk_errco", 43));
  }
}

TEST(error_handler, silent_may_be_set_from_many_threads) {
  error_handler handler(0, ora_error_texts);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&handler, t] {
      for (int i = 0; i < 1000; ++i) {
        handler.set_silent((i + t) % 2 == 0);
        handler.set_context(u"T" + std::u16string(1, char16_t(u'0' + t)));
        (void)handler.context();
      }
    });
  for (auto& t : threads) t.join();
  // Whichever thread wrote last, the context is "T" plus one digit, hence size 2. The final silent
  // value depends on timing and is not checked.
  EXPECT_EQ(handler.context().size(), 2u);
}

// Death tests: standard output goes to standard error so the text is seen.
void report_to_stderr() { ::dup2(2, 1); }

class error_handler_death_test : public ::testing::Test {
 protected:
  // Other tests of this program start threads; re-run the child from the start.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(error_handler_death_test, internal_errors_end_the_process_with255_even_when_silent) {
  EXPECT_EXIT(
      {
        report_to_stderr();
        error_handler handler(ora_error_texts_count, ora_error_texts);
        tk_console_front_end console;
        handler.set_silent(true);
        handler.handle(tk_mail_assertion("ab", 7), false);
      },
      ::testing::ExitedWithCode(255), "Internal error: Internal error: \ncode=61625c37");
  // The recording front end prints nothing, so the empty pattern matches any output and only the
  // exit status counts. Passing true does not spare the process, unlike a level-one error in the
  // wizard.
  EXPECT_EXIT(
      {
        report_to_stderr();
        error_handler handler(ora_error_texts_count, ora_error_texts);
        recording_front_end wizard;
        handler.handle(tk_mail_assertion("ab", 7), true);
      },
      ::testing::ExitedWithCode(255), "");
}

// Passing true makes no difference here: the wizard gets a normal return for a level-one error at
// top level, but a console run exits.
TEST_F(error_handler_death_test, console_level_one_ends_the_process_after_printing) {
  EXPECT_EXIT(
      {
        report_to_stderr();
        error_handler handler(ora_error_texts_count, ora_error_texts);
        tk_console_front_end console;
        handler.set_context(u"EMP");
        handler.handle(error_of(tk_level::ends_operation, "no\nspace"), true);
      },
      ::testing::ExitedWithCode(255), "Error:\nEMP: no space\n");
}

// An exception leaving a thread function would call std::terminate instead of exiting with 255, so
// handle has to end the process itself. The handler is static so that the lambda can use it
// without a capture.
TEST_F(error_handler_death_test, a_worker_thread_ends_the_process_at_once) {
  EXPECT_EXIT(
      {
        report_to_stderr();
        static error_handler handler(ora_error_texts_count, ora_error_texts);
        std::thread([] { handler.handle(error_of(tk_level::ends_operation, "from a worker"), false); }).join();
      },
      ::testing::ExitedWithCode(255), "Error:\nfrom a worker\n");
}

// With false, an abort in the wizard would throw, but the console asks no question at this level,
// so handle prints and returns.
TEST(error_handler_console, level_zero_prints_and_goes_on) {
  error_handler handler(ora_error_texts_count, ora_error_texts);
  tk_console_front_end console;
  ::testing::internal::CaptureStderr();
  handler.handle(error_of(tk_level::recoverable, "row failed"), false);
  handler.set_silent(true);
  handler.handle(error_of(tk_level::recoverable, "not shown"), false);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error:\nrow failed\n");
  // Each report is counted, a silenced one too.
  EXPECT_EQ(handler.reports(), 2);
  handler.reset_reports();
  EXPECT_EQ(handler.reports(), 0);
}

}  // namespace
