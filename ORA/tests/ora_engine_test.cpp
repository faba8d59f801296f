// ora_engine over the recording OCI fake: the calls it makes, the errors it
// raises, and the dictionary helpers.
#include "ORA/ora_engi.h"

#include <gtest/gtest.h>

#include "ORA/ora_excep.h"
#include "ORA/tests/ora_fixture.h"
#include "TK/tk_log.h"
#include "port/sys/settings_file.h"
#include "testsupport/test_env.h"

#include <fstream>
#include <sstream>

namespace {

using port::fake_oci;

// Drives ora_engine against the recording OCI fake and checks both sides: the OCI calls it makes
// and the values or exceptions it hands back. Tests of construction install the fake themselves
// and reset it at the end, while the TEST_F cases start from the fixture's engine, already
// connected and with its call list cleared. The fake's state is global, so a scripted answer or
// failure has to be set before the call that meets it. The count of live objects is the leak
// check: an engine holds four handles, and a finished or failed statement must bring the count
// back to that.
TEST(ora_engine_start, creates_a_utf16_environment_that_keeps_national_literals_and_its_handles) {
  fake_oci::install();
  {
    // The inner scope ends the engine before the counts below it are read, so its destructor's
    // calls are covered too.
    ora_engine engine;
    const auto env = fake_oci::calls_of("OCIEnvNlsCreate");
    ASSERT_EQ(env.size(), 1u);
    EXPECT_EQ(env[0].mode, OCI_NCHAR_LITERAL_REPLACE_ON);
    EXPECT_EQ(env[0].kind, OCI_UTF16ID);
    std::vector<ub4> types;
    for (const auto& c : fake_oci::calls_of("OCIHandleAlloc")) types.push_back(c.kind);
    EXPECT_EQ(types, (std::vector<ub4>{OCI_HTYPE_ERROR, OCI_HTYPE_SERVER, OCI_HTYPE_SESSION, OCI_HTYPE_SVCCTX}));
    // Four is the number of handles listed above; the environment itself is not part of this
    // count. The tests of statements further down rely on the same figure.
    EXPECT_EQ(fake_oci::live_objects(), 4);
    // A second engine is an internal error; the first stays.
    EXPECT_THROW(ora_engine(), tk_mail_assertion);
  }
  EXPECT_EQ(fake_oci::live_objects(), 0);
  EXPECT_EQ(fake_oci::stale_calls(), 0);
  port::reset_oci();
}

TEST(ora_engine_start, the_trace_log_names_the_library_and_never_the_password) {
  const std::string log = test_env::make_temp_dir("ora_log") + "/trace.log";
  {
    // Declared before the engine, the logger is destroyed after it, so lines written while the
    // engine shuts down still have a logger. Both are gone before the file is read.
    tk_logger logger(log.c_str(), true, 1, false);
    fake_oci::install();
    ora_engine engine;
    engine.connect(u"XE", u"scott", u"s3cret-pw");
  }
  port::reset_oci();
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("OCI library loaded: recording OCI fake"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("Connecting to Oracle data source 'XE'"), std::string::npos);
  // The connect above was given this exact password, so finding it anywhere in the log, in any
  // message, fails the test.
  EXPECT_EQ(text.str().find("s3cret-pw"), std::string::npos);
}

TEST(ora_engine_start, no_library_is_the_level_one_start_up_error) {
  port::settings_file settings;
  settings.load();
  settings.set("Software\\Morrowgate\\Tessaly", "oci_library", "/nonexistent/libclntsh.so");
  settings.save();
  // The setting has to be saved before this reset, and the reset has to precede the constructor,
  // which must then go by the path that does not exist instead of the fake.
  port::reset_oci();
  try {
    ora_engine engine;
    // FAIL returns from the test at once, so an engine that does get built is reported here and
    // never reaches the checks after the try block.
    FAIL() << "built without a library";
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.level, tk_level::ends_operation);
    EXPECT_EQ(std::string(e.what()), ora_client_missing_message);
    // A reverse search that starts at position 0 can match nowhere but at the beginning, so a
    // result of 0 means the message starts with this text.
    EXPECT_EQ(std::string(e.what()).rfind("The Oracle client and networking components were not "
                                          "found.\nThese components",
                                          0),
              0u);
  }
  EXPECT_FALSE(ora_engine::exists());
  // The path was written to the saved settings, which outlive this test, so the value is put back
  // for the tests that run later.
  settings.set("Software\\Morrowgate\\Tessaly", "oci_library", "embedded");
  settings.save();
}

TEST(ora_engine_start, a_failed_handle_leaves_nothing_allocated) {
  fake_oci::install();
  // The error handle is the first one the constructor allocates, so this failure strikes before
  // there is any handle to read error details from. It must still surface as an ora_exception, and
  // the half-built engine must not count as the existing one.
  fake_oci::fail_next("OCIHandleAlloc", 1019, "ORA-01019: unable to allocate memory");
  EXPECT_THROW(ora_engine(), ora_exception);
  EXPECT_FALSE(ora_engine::exists());
  EXPECT_EQ(fake_oci::live_objects(), 0);
  port::reset_oci();
}

// With neither host nor port the service stands alone, as a name for Oracle to resolve. As soon as
// one of them is given the full form is built and the other gets its default: an empty host with
// port 1522 becomes //localhost:1522/orcl, and srv without a port gets 1521. The port is passed on
// as text and not checked to be a number, as abc shows.
TEST(ora_connect_identifier, from_host_port_and_service) {
  struct Case {
    std::u16string host, port, service, identifier;
  } cases[] = {
      {u"", u"", u"XE", u"XE"},
      {u"", u"1521", u"XE", u"//localhost:1521/XE"},
      {u"srv", u"", u"orcl", u"//srv:1521/orcl"},
      {u"", u"1522", u"orcl", u"//localhost:1522/orcl"},
      {u"db.example", u"abc", u"x", u"//db.example:abc/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(ora_engine::make_connect_identifier(c.host, c.port, c.service), c.identifier);
}

TEST_F(ora_fake_test, connect_attaches_logs_in_and_reconnect_detaches_first) {
  // The fixture has connected already, so this is a reconnect and the detach comes first in the
  // recorded order.
  engine->connect(u"XE", u"scott", u"tiger");
  std::vector<std::string> order;
  for (const auto& c : fake_oci::calls()) order.push_back(c.function);
  EXPECT_EQ(order, (std::vector<std::string>{"OCIServerDetach", "OCIServerAttach", "OCIAttrSet", "OCIAttrSet",
                                             "OCIAttrSet", "OCISessionBegin", "OCIAttrSet"}));
  EXPECT_EQ(fake_oci::calls_of("OCIServerAttach")[0].text, "XE");
  // Read together with the order above: the server, user name and password are set before
  // OCISessionBegin, which needs them, and the session is set on the service context once it has
  // begun.
  const auto attrs = fake_oci::calls_of("OCIAttrSet");
  EXPECT_EQ(attrs[0].kind, OCI_ATTR_SERVER);
  EXPECT_EQ(attrs[1].kind, OCI_ATTR_USERNAME);
  EXPECT_EQ(attrs[1].text, "scott");
  EXPECT_EQ(attrs[2].kind, OCI_ATTR_PASSWORD);
  EXPECT_EQ(attrs[3].kind, OCI_ATTR_SESSION);
  EXPECT_EQ(fake_oci::calls_of("OCISessionBegin")[0].kind, OCI_CRED_RDBMS);
  EXPECT_TRUE(engine->server_attached);
}

TEST_F(ora_fake_test, wrong_password_is_an_oracle_error_of_level_zero) {
  fake_oci::fail_next("OCISessionBegin", 1017, "ORA-01017: invalid username/password; logon denied");
  try {
    engine->connect(u"XE", u"scott", u"wrong");
    FAIL();
  } catch (const ora_exception& e) {
    // The code is 0x100000 plus the Oracle number: 1017 is 0x3F9, which gives 0x1003F9.
    EXPECT_EQ(e.code, 0x1003F9);
    EXPECT_EQ(e.level, tk_level::recoverable);
    EXPECT_EQ(e.oracle_error(), 1017);
    EXPECT_STREQ(e.what(), "ORA-01017: invalid username/password; logon denied");
  }
  // The attach got through, so the next connection detaches first.
  EXPECT_TRUE(engine->server_attached);
}

TEST(ora_exception, code_carries_the_whole_error_number) {
  const ora_exception low(955, std::string("ORA-00955: name is already used by an existing object"));
  EXPECT_EQ(low.code, 0x1003BB);
  // 66491 is 955 plus 65536, so the two numbers agree in their low 16 bits. A code that kept just
  // those bits would make this error pass for ORA-00955.
  const ora_exception high(65536 + 955, std::u16string(u"ORA-66491: x"));
  EXPECT_NE(high.code, low.code);
  EXPECT_EQ(high.oracle_error(), 65536 + 955);
  EXPECT_TRUE(is_oracle_error(low, 955));
  EXPECT_FALSE(is_oracle_error(high, 955));
  // A plain tk_exception carries no Oracle number, so it matches none, whatever its text says.
  EXPECT_FALSE(is_oracle_error(tk_exception(std::string("x"), tk_level::recoverable), 955));
  EXPECT_STREQ(ora_exception(1, std::string()).what(), "Unknown exception");
}

TEST_F(ora_fake_test, invalid_handle_is_only_traced) {
  // None of these three results may throw. OCI_NO_DATA in particular is how a fetch reports the
  // end of the rows, so callers have to test for it themselves.
  EXPECT_NO_THROW(engine->check_err(OCI_INVALID_HANDLE));
  EXPECT_NO_THROW(engine->check_err(OCI_SUCCESS_WITH_INFO));
  EXPECT_NO_THROW(engine->check_err(OCI_NO_DATA));
}

// The version packs the first three parts of the dotted number into one byte each: 11.2.0 gives
// 0x0B, 0x02, 0x00, hence 0xB0200. Digits such as those in 11g or Oracle7 are passed over, and a
// number with just two parts, like 12.1, yields 0.
TEST_F(ora_fake_test, version_from_the_first_banner_line) {
  struct Case {
    const char* banner;
    int version;
  } cases[] = {
      {"Oracle Database 11g Enterprise Edition Release 11.2.0.1.0 - 64bit Production", 0xB0200},
      {"Oracle Database 19c  Enterprise Edition Release 19.0.0.0.0 - Production", 0x130000},
      {"Oracle7 Server Release 7.3.4.0.0 - Production", 0x70304},
      {"Personal Oracle 8.1.7 ", 0x80107},
      {"Oracle Database 12c 12.1", 0},
      {"no number at all", 0},
  };
  for (const auto& c : cases) {
    fake_oci::on_query("select * from v$version", {{{"BANNER", SQLT_CHR, 80}}, {{c.banner}}});
    EXPECT_EQ(engine->get_version(), c.version) << c.banner;
  }
  const auto executions = fake_oci::calls_of("OCIStmtExecute");
  // A count of 1 makes the execution itself deliver the first row, which is why the banner's
  // buffer is defined beforehand and no separate fetch is needed.
  EXPECT_EQ(executions.back().count, 1u);
  EXPECT_EQ(fake_oci::calls_of("OCIStmtPrepare").back().kind, OCI_NTV_SYNTAX);
  EXPECT_EQ(fake_oci::calls_of("OCIDefineByPos").back().kind, SQLT_STR);
}

TEST_F(ora_fake_test, version_without_a_row_is_an_internal_error) {
  // The answer has a column but no rows, a state get_version treats as an internal error and not
  // as version 0.
  fake_oci::on_query("select * from v$version", {{{"BANNER", SQLT_CHR, 80}}, {}});
  try {
    engine->get_version();
    FAIL();
  } catch (const tk_mail_assertion& e) {
    EXPECT_STREQ(e.what(), make_err_meggase("ora_engi", 210).c_str());
  }
}

TEST_F(ora_fake_test, record_count_of_a_table_or_a_query) {
  // A table name goes through quoting, where the single quote stays as it is; with true as second
  // argument the text is a query and is wrapped in parentheses instead.
  fake_oci::on_query("SELECT COUNT(*) FROM \"Emp's\"", {{{"COUNT(*)", SQLT_NUM}}, {{"42"}}});
  EXPECT_EQ(engine->get_records_cnt(u"Emp's", false), 42);
  fake_oci::on_query("SELECT COUNT(*) FROM (select 1 from dual)", {{{"COUNT(*)", SQLT_NUM}}, {{"1"}}});
  EXPECT_EQ(engine->get_records_cnt(u"select 1 from dual", true), 1);
  // The column is a NUMBER, but it is defined as an integer, so OCI converts the count while
  // fetching.
  EXPECT_EQ(fake_oci::calls_of("OCIDefineByPos")[0].kind, SQLT_INT);
  // Every statement's handle is freed again.
  EXPECT_EQ(fake_oci::live_objects(), 4);
}

TEST_F(ora_fake_test, missing_object_error_reaches_the_caller) {
  fake_oci::fail_statement("SELECT COUNT(*) FROM \"T\"", 942, "ORA-00942: table or view does not exist");
  try {
    engine->get_records_cnt(u"T", false);
    FAIL();
  } catch (const ora_exception& e) {
    EXPECT_EQ(e.oracle_error(), 942);
  }
  // The statement handle must be freed on the way out of the exception as well, leaving the
  // engine's own four.
  EXPECT_EQ(fake_oci::live_objects(), 4);
}

// Quoting keeps the case of a name, which Oracle would otherwise fold to upper case. Oracle has no
// way to escape a double quote inside a quoted name, so such a name is refused with a recoverable
// error.
TEST(ora_names, safe_name_quotes_and_refuses_a_double_quote) {
  EXPECT_EQ(ora_engine::get_safe_name(u"MixedCase Name"), u"\"MixedCase Name\"");
  EXPECT_EQ(ora_engine::get_safe_name(u"O'Brien"), u"\"O'Brien\"");
  try {
    ora_engine::get_safe_name(u"A\"B");
    FAIL();
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.level, tk_level::recoverable);
    EXPECT_NE(std::string(e.what()).find("double quote"), std::string::npos) << e.what();
  }
}

// A name with a single quote used to end the literal of the table filter.
TEST(ora_names, table_filter_doubles_single_quotes) {
  EXPECT_EQ(ora_engine::get_table_filter(u"EMP"), u"table_name = 'EMP'");
  // The five quotes of the input become ten, and the outer pair delimits the literal, so the whole
  // text stays one value and the OR never becomes a condition.
  EXPECT_EQ(ora_engine::get_table_filter(u"O'Brien' OR 'x'='x"), u"table_name = 'O''Brien'' OR ''x''=''x'");
  EXPECT_EQ(ora_engine::get_tab_columns_view(), u"USER_TAB_COLUMNS");
}

// Lookup is by exact spelling, including case and the number in parentheses: TIMESTAMP(6) is in
// the set while TIMESTAMP(9) is not. Callers have to bring a name into that form first.
TEST(ora_names, native_types_compare_exactly) {
  const auto& types = ora_engine::ora_native_types();
  EXPECT_EQ(types.size(), 24u);
  for (const char16_t* name : {u"TIMESTAMP(6)", u"LONG RAW", u"XMLTYPE", u"NVARCHAR2", u"BYTE"})
    EXPECT_TRUE(types.count(name));
  for (const char16_t* name : {u"varchar2", u"TIMESTAMP(9)", u"INTERVAL DAY(2) TO SECOND(6)"})
    EXPECT_FALSE(types.count(name));
}

}  // namespace
